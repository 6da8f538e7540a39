// The common-dialog class over a scripted set of dialogs.

#include "main_program/tools/CdlgEx.h"
#include "main_program/tools/modprinter.h"
#include "main_program/ProcessState.h"
#include "platform/ui/Messages.h"

#include <gtest/gtest.h>

using tools::CdlgEx;

namespace {

// One recorded dialog call: its kind, the file request for open and save, the flags passed, and a
// text joining the other arguments.
struct Hivas {
    QString mi;
    tools::CdlgFajlKeres fajl;
    qint32 flags = 0;
    QString szoveg;
};

// Records every dialog shown; answers with what the test set, or cancels.
class Felulet : public tools::CdlgFelulet {
public:
    // Holds a reference to the fixture's list, which is declared before d and so outlives this
    // object once d owns it.
    explicit Felulet(QList<Hivas>& h) : h_(h) {}
    // An empty optional makes the matching dialog answer as cancelled; mappaValasz cancels by
    // staying empty.
    std::optional<QString> fajlValasz;
    std::optional<quint32> szinValasz;
    std::optional<tools::CdlgBetu> betuValasz;
    std::optional<tools::CdlgNyomtatoValasz> nyomtatoValasz;
    QString mappaValasz;

    std::optional<QString> fajl(QWidget*, const tools::CdlgFajlKeres& k) override
    {
        h_ << Hivas{k.mentes ? QStringLiteral("save") : QStringLiteral("open"), k, k.flags, {}};
        return fajlValasz;
    }
    std::optional<quint32> szin(QWidget*, quint32 kezdo, qint32 flags) override
    {
        // The start colour is recorded in hex, so 0x0000FF is stored as "ff".
        h_ << Hivas{QStringLiteral("color"), {}, flags, QString::number(kezdo, 16)};
        return szinValasz;
    }
    std::optional<tools::CdlgBetu> betu(QWidget*, const tools::CdlgBetu& k, qint32 flags) override
    {
        h_ << Hivas{QStringLiteral("font"), {}, flags, k.nev};
        return betuValasz;
    }
    std::optional<tools::CdlgNyomtatoValasz> nyomtato(QWidget*, const QString& n, qint32 flags) override
    {
        h_ << Hivas{QStringLiteral("print"), {}, flags, n};
        return nyomtatoValasz;
    }
    void nyomtatoTulajdonsag(QWidget*, const QString& n) override { h_ << Hivas{QStringLiteral("printerprops"), {}, 0, n}; }
    QString mappa(QWidget*, const QString& gyoker, const QString& cim, qint32 flags) override
    {
        h_ << Hivas{QStringLiteral("folder"), {}, flags, gyoker + u'|' + cim};
        return mappaValasz;
    }
    void sugo(QWidget*, const QString& f, qint32 p, qint32 k) override
    {
        // The help command is recorded in the flags slot, and the file and key in the text.
        h_ << Hivas{QStringLiteral("help"), {}, p, f + u'|' + QString::number(k)};
    }
    void nevjegy(QWidget*, const QString& program, const QString& szoveg, const QIcon&) override
    {
        h_ << Hivas{QStringLiteral("about"), {}, 0, program + u'|' + szoveg};
    }

private:
    QList<Hivas>& h_;
};

class CdlgExTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer is taken before ownership moves into CdlgEx, so tests can still set the
        // answers.
        auto f = std::make_unique<Felulet>(hivasok);
        felulet = f.get();
        d = std::make_unique<CdlgEx>(std::move(f));
        // Two printers, with Iroda as the default. Clearing the program printer means each test
        // starts without a choice stored by an earlier one.
        tools::setNyomtatoForras({[] { return QStringList{QStringLiteral("Iroda"), QStringLiteral("Raktar")}; },
                                  [] { return QStringLiteral("Iroda"); }});
        tools::programNyomtatoTorles();
    }
    void TearDown() override
    {
        tools::setNyomtatoForras({});
        tools::programNyomtatoTorles();
    }
    QStringList mik() const
    {
        QStringList out;
        for (const Hivas& h : hivasok)
            out << h.mi;
        return out;
    }
    QList<Hivas> hivasok;
    Felulet* felulet = nullptr;
    std::unique_ptr<CdlgEx> d;
    ui::ScriptedResponder boxes;
};

// Actions 1 to 8 open one dialog each; 9, 10, 12, 13 and 14 only show a not-available box; 11, 0,
// 15 and -1 do nothing at all.
TEST_F(CdlgExTest, ActionRunsItsMethod)
{
    const struct {
        int action;
        const char* mi;   // "" = nothing shown; "box" = says it is not available
    } cases[] = {
        {1, "open"},  {2, "save"},  {3, "color"}, {4, "font"}, {5, "print"}, {6, "help"},  {7, "about"},
        {8, "folder"}, {9, "box"},  {10, "box"},  {11, ""},    {12, "box"},  {13, "box"},  {14, "box"},
        {0, ""},      {15, ""},     {-1, ""},
    };
    for (const auto& c : cases) {
        hivasok.clear();
        boxes.clear();
        d->setAction(c.action);
        const QString mi = QString::fromLatin1(c.mi);
        if (mi == QLatin1String("box")) {
            EXPECT_TRUE(hivasok.isEmpty()) << c.action;
            ASSERT_EQ(boxes.boxes().size(), 1) << c.action;
            EXPECT_TRUE(boxes.boxes()[0].text.contains(QString::fromUtf8("nem érhető el"))) << c.action;
        } else if (mi.isEmpty()) {
            EXPECT_TRUE(hivasok.isEmpty()) << c.action;
            EXPECT_TRUE(boxes.boxes().isEmpty()) << c.action;
        } else {
            EXPECT_EQ(mik(), QStringList{mi}) << c.action;
            EXPECT_TRUE(boxes.boxes().isEmpty()) << c.action;
        }
    }
}

// storedIconSize stays 0 until IconSize is read, which stores 32. setIconSize keeps only 16 or 32
// and stores 32 for anything else, for example 20 or 64.
TEST_F(CdlgExTest, IconSizeRule)
{
    EXPECT_EQ(d->storedIconSize(), 0);
    EXPECT_EQ(d->IconSize(), 32);
    EXPECT_EQ(d->storedIconSize(), 32);
    for (const auto& [be, ki] : {std::pair{16, 16}, {32, 32}, {20, 32}, {0, 32}, {-16, 32}, {64, 32}}) {
        d->setIconSize(be);
        EXPECT_EQ(d->storedIconSize(), ki) << be;
        EXPECT_EQ(d->IconSize(), ki) << be;
    }
    // A fresh instance starts at 0 again, so the stored size belongs to each object.
    CdlgEx friss(std::make_unique<Felulet>(hivasok));
    EXPECT_EQ(friss.storedIconSize(), 0);
}

TEST_F(CdlgExTest, OpenAndSaveDescription)
{
    Vidrol::setProgramMappa(QStringLiteral("/opt/vidrol"));
    // Each name|pattern pair becomes "name (patterns)" with ';' turned into a space, so
    // "Szöveg|*.txt;*.doc" gives "Szöveg (*.txt *.doc)". A name that already ends in its pattern
    // gets it a second time.
    d->Filter = QStringLiteral("Szöveg|*.txt;*.doc|Minden fájl (*.*)|*.*");
    d->FilterIndex = 2;
    // Of these bits only 0x1000, 0x2 and 0x4 reach the file request; 0x20, 0x40 and 0x80 are
    // dropped.
    d->flags = 0x1000 | 0x2 | 0x20 | 0x40 | 0x80 | 0x4;
    d->DialogTitle = QStringLiteral("Megnyitás");
    d->DefaultExt = QStringLiteral("txt");
    d->FileName = QStringLiteral("a.txt");
    felulet->fajlValasz = QStringLiteral("/tmp/mappa/b.txt");
    d->ShowOpen();
    ASSERT_EQ(hivasok.size(), 1);
    const tools::CdlgFajlKeres& k = hivasok[0].fajl;
    EXPECT_FALSE(k.mentes);
    EXPECT_EQ(k.flags, 0x1000 | 0x2 | 0x4);
    EXPECT_EQ(k.szurok, (QStringList{QStringLiteral("Szöveg (*.txt *.doc)"), QStringLiteral("Minden fájl (*.*) (*.*)")}));
    EXPECT_EQ(k.szuroIndex, 2);
    EXPECT_EQ(k.mappa, QStringLiteral("/opt/vidrol")) << "InitDir empty: the program's folder";
    EXPECT_EQ(k.cim, QStringLiteral("Megnyitás"));
    EXPECT_EQ(k.kiterjesztes, QStringLiteral("txt"));
    EXPECT_EQ(k.fajlNev, QStringLiteral("a.txt"));
    // On success FileName takes the full answer and FileTitle its last part, while InitDir stays
    // empty and FilterIndex keeps 2.
    EXPECT_EQ(d->FileName, QStringLiteral("/tmp/mappa/b.txt"));
    EXPECT_EQ(d->FileTitle, QStringLiteral("b.txt"));
    EXPECT_EQ(d->InitDir, QString());
    EXPECT_EQ(d->FilterIndex, 2);
    Vidrol::setProgramMappa(QString());

    EXPECT_EQ(CdlgEx::szurok(QString()), QStringList());
    EXPECT_EQ(CdlgEx::szurok(QStringLiteral("Képek|*.png")), QStringList{QStringLiteral("Képek (*.png)")});

    // A 256-character name makes ShowSave raise error 5 before any dialog, which is why the call
    // count stays at one.
    d->FileName = QString(256, u'x');
    EXPECT_THROW(
        {
            try {
                d->ShowSave();
            } catch (const tools::CdlgHiba& e) {
                EXPECT_EQ(e.szam(), 5);
                throw;
            }
        },
        tools::CdlgHiba);
    EXPECT_EQ(hivasok.size(), 1);
}

// With no answers set, every dialog cancels and leaves the properties alone. Once CancelError is
// set, the open, save, colour, font and printer dialogs raise error 0 with an empty description;
// the folder dialog does not.
TEST_F(CdlgExTest, CancelLeavesEverythingAndRaisesOnlyWhenAsked)
{
    d->FileName = QStringLiteral("a.txt");
    d->RGBResult = 0x123456;
    d->FontName = QStringLiteral("Arial");
    d->InitDir = QStringLiteral("/tmp");
    // Member pointers run every Show method against the same unset answers.
    for (void (CdlgEx::*m)() : {&CdlgEx::ShowOpen, &CdlgEx::ShowSave, &CdlgEx::ShowColor, &CdlgEx::ShowFont,
                                &CdlgEx::ShowPrinter, &CdlgEx::ShowFolder})
        EXPECT_NO_THROW((d.get()->*m)());
    EXPECT_EQ(d->FileName, QStringLiteral("a.txt"));
    EXPECT_EQ(d->RGBResult, 0x123456u);
    EXPECT_EQ(d->FontName, QStringLiteral("Arial"));
    EXPECT_EQ(d->InitDir, QStringLiteral("/tmp"));

    d->CancelError = true;
    for (void (CdlgEx::*m)() : {&CdlgEx::ShowOpen, &CdlgEx::ShowSave, &CdlgEx::ShowColor, &CdlgEx::ShowFont,
                                &CdlgEx::ShowPrinter}) {
        try {
            (d.get()->*m)();
            ADD_FAILURE() << "no cancel error";
        } catch (const tools::CdlgHiba& e) {
            EXPECT_EQ(e.szam(), 0);
            EXPECT_EQ(e.leiras(), QString());
        }
    }
    // The folder dialog never raises.
    EXPECT_NO_THROW(d->ShowFolder());
    EXPECT_EQ(d->InitDir, QStringLiteral("/tmp"));
}

TEST_F(CdlgExTest, ColourFontFolderFlagsAndResults)
{
    // With every bit set, the colour dialog receives only 0xF, and its answer replaces RGBResult.
    d->flags = 0x7FFFFFFF;
    d->RGBResult = 0x0000FF;
    felulet->szinValasz = 0x00FF00u;
    d->ShowColor();
    EXPECT_EQ(hivasok.last().flags, 0xF);
    EXPECT_EQ(d->RGBResult, 0x00FF00u);

    tools::CdlgBetu b;
    b.nev = QStringLiteral("DejaVu Sans");
    b.pontosMeret = 10.5;
    b.felkover = true;
    b.dolt = true;
    b.szin = 0xFF;
    felulet->betuValasz = b;
    d->ShowFont();
    // The same all-set flags reach the font dialog as 0x141.
    EXPECT_EQ(hivasok.last().flags, 0x141);
    // A point size of 10.5 comes back as FontSize 10, and the font's colour also replaces
    // RGBResult.
    EXPECT_EQ(d->FontSize, 10);
    EXPECT_TRUE(d->Bold);
    EXPECT_TRUE(d->Italic);
    EXPECT_FALSE(d->Underline);
    EXPECT_EQ(d->FontName, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(d->RGBResult, 0xFFu);
    // A 32-character font name makes ShowFont raise.
    d->FontName = QString(32, u'F');
    EXPECT_THROW(d->ShowFont(), tools::CdlgHiba);

    const struct {
        qint32 flags;
        qint32 vart;
    } mappa[] = {{0, 1}, {0x7FFFFFFF, 0x7001}, {0x0001, 1}, {0x1000, 0x1000}, {0x2001, 0x2001}, {0x0FFF, 1}};
    for (const auto& c : mappa)
        EXPECT_EQ(CdlgEx::mappaFlags(c.flags), c.vart) << c.flags;
    d->flags = 0;
    // InitDir is the picker's root and DialogPrompt its caption; the chosen folder becomes the new
    // InitDir.
    d->InitDir = QStringLiteral("/srv");
    d->DialogPrompt = QStringLiteral("Mappa:");
    felulet->mappaValasz = QStringLiteral("/srv/adat");
    d->ShowFolder();
    EXPECT_EQ(hivasok.last().szoveg, QStringLiteral("/srv|Mappa:"));
    EXPECT_EQ(hivasok.last().flags, 1);
    EXPECT_EQ(d->InitDir, QStringLiteral("/srv/adat"));

    EXPECT_EQ(CdlgEx::nyomtatoFlags(0x7FFFFFFF), 0xFFF | 0x40000 | 0x80000 | 0x100000);
    // 0x300 yields kind 3; below, ShowObjectProp opens printer properties only for 0x100 among the
    // values tried.
    EXPECT_EQ(CdlgEx::objektumFajta(0x300), 3);
}

TEST_F(CdlgExTest, PrinterAboutHelpAndObjectProperties)
{
    tools::CdlgNyomtatoValasz v;
    v.nyomtato = QStringLiteral("raktar");
    felulet->nyomtatoValasz = v;
    // The dialog is offered the default printer, and the answer "raktar" is stored as the listed
    // "Raktar", so the match ignores case.
    d->ShowPrinter();
    EXPECT_EQ(hivasok.last().szoveg, QStringLiteral("Iroda"));
    EXPECT_EQ(tools::programNyomtato(), QStringLiteral("Raktar"));

    // With no printers, ShowPrinter shows no dialog but one Warning box, and it does not raise
    // even with CancelError set.
    tools::setNyomtatoForras({[] { return QStringList(); }, [] { return QString(); }});
    tools::programNyomtatoTorles();
    hivasok.clear();
    d->CancelError = true;
    EXPECT_NO_THROW(d->ShowPrinter());
    EXPECT_TRUE(hivasok.isEmpty());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Printer Error"));
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Warning);

    d->ShowAbout();
    EXPECT_EQ(d->AppName, QString(QChar(0)));
    d->HelpFile = QStringLiteral("sugo.pdf");
    d->HelpCommand = 3;
    d->HelpKey = 7;
    // HelpFile and HelpKey reach the help call, recorded as file|key.
    d->ShowHelp();
    EXPECT_EQ(hivasok.last().szoveg, QStringLiteral("sugo.pdf|7"));

    boxes.clear();
    hivasok.clear();
    d->flags = 0x100;
    d->ShowObjectProp(QStringLiteral("Iroda"), QString());
    EXPECT_EQ(mik(), QStringList{QStringLiteral("printerprops")});
    // Each of these other values gives one box and no dialog.
    for (qint32 f : {0x000, 0x200, 0x300, 0x900, 0xF00}) {
        boxes.clear();
        hivasok.clear();
        d->flags = f;
        d->ShowObjectProp(QStringLiteral("x"), QString());
        EXPECT_TRUE(hivasok.isEmpty()) << f;
        EXPECT_EQ(boxes.boxes().size(), 1) << f;
    }
    // ShowFormat returns 0 for these arguments.
    EXPECT_EQ(d->ShowFormat(0, 0, 0), 0);
}

} // namespace
