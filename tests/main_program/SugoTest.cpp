// The help command and the shipped help document.

#include "Scripted.h"

#include "main_program/Inditas.h"
#include "main_program/Sugo.h"
#include "platform/ui/Messages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "TestDb.h"

namespace {

// The program folder is a temporary folder with a Doksi subfolder. The opener is replaced by
// functions that record the file, the program, its arguments and both later-failure callbacks, and
// that return the success flags a test sets, so no real program starts unless a test sets its own
// opener.
class SugoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scripted::reset();
        // The help file's path follows from this folder; the first test expects
        // dir/Doksi/WinVidrol.Doc.
        Vidrol::setProgramMappa(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("Doksi"));
        Vidrol::SugoMegnyito m;
        // Records the file and the later-failure callback it was given, and answers with
        // asztaliSiker.
        m.asztali = [this](const QString& f, Vidrol::KesobbiHiba k) {
            asztaliFajl = f;
            asztaliKesobb = k;
            return asztaliSiker;
        };
        m.szovegszerkeszto = [this] { return szerkeszto; };
        // Records the start and, when it fails, fills hiba only if the caller passed a place for
        // it.
        m.indit = [this](const QString& p, const QStringList& a, QString* hiba, Vidrol::KesobbiHiba k) {
            inditott = p;
            argumentumok = a;
            inditKesobb = k;
            if (!inditasSiker && hiba)
                *hiba = QStringLiteral("A program nem indult el.");
            return inditasSiker;
        };
        Vidrol::setSugoMegnyito(m);
    }
    void TearDown() override
    {
        // Puts the default opener back, so later tests do not call lambdas that capture this
        // fixture.
        Vidrol::setSugoMegnyito({});
        scripted::reset();
    }
    // Writes a minimal RTF document at the help file's path. Its folder must already exist; an
    // assertion failure here returns only from this helper.
    void dokumentum()
    {
        QFile f(Vidrol::sugoFajl());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1 }");
    }

    QTemporaryDir dir;
    // Collects the boxes shown while the fixture lives; the tests read each box's title, text and
    // icon from it.
    ui::ScriptedResponder boxes;
    bool asztaliSiker = true;
    bool inditasSiker = true;
    QString szerkeszto;
    QString asztaliFajl;
    QString inditott;
    QStringList argumentumok;
    Vidrol::KesobbiHiba asztaliKesobb;
    Vidrol::KesobbiHiba inditKesobb;
};

// Without the document, exactly one Information box names the full path, and the desktop opener is
// never called.
TEST_F(SugoTest, MissingDocumentIsNamed)
{
    Vidrol::sugo(nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba történt!"));
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Nem található a súgó fájl:") + dir.filePath(QStringLiteral("Doksi/WinVidrol.Doc")));
    EXPECT_EQ(boxes.boxes()[0].icon, QMessageBox::Information);
    EXPECT_TRUE(asztaliFajl.isEmpty());
}

// When the desktop opener succeeds, no word processor is started and no box appears.
TEST_F(SugoTest, DesktopProgramOpensTheDocument)
{
    dokumentum();
    Vidrol::sugo(nullptr);
    EXPECT_EQ(asztaliFajl, Vidrol::sugoFajl());
    EXPECT_TRUE(inditott.isEmpty());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(SugoTest, WordProcessorGetsThePathAsOneArgument)
{
    // A folder with a blank: the path stays one argument, no shell involved.
    Vidrol::setProgramMappa(dir.filePath(QStringLiteral("a b")));
    // The Doksi folder is made under the new program folder, where sugoFajl now points.
    QDir(dir.path()).mkpath(QStringLiteral("a b/Doksi"));
    dokumentum();
    // The desktop opener fails here, so sugo falls back to the word processor, with the file path
    // as its only argument.
    asztaliSiker = false;
    szerkeszto = QStringLiteral("/usr/bin/libreoffice");
    Vidrol::sugo(nullptr);
    EXPECT_EQ(inditott, szerkeszto);
    EXPECT_EQ(argumentumok, QStringList{Vidrol::sugoFajl()});
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

// szerkeszto stays empty in the first half: with the desktop opener failing and no word processor,
// one error box appears. In the second half the start itself fails, and the box text is the
// failure line followed by the start's error text.
TEST_F(SugoTest, NothingToOpenItWith)
{
    dokumentum();
    asztaliSiker = false;
    Vidrol::sugo(nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba történt!"));
    EXPECT_TRUE(boxes.boxes()[0].text.startsWith(QStringLiteral("Az indítás sikertelen volt!\n")));

    // Cleared so that the second half counts only its own box.
    boxes.clear();
    szerkeszto = QStringLiteral("/usr/bin/abiword");
    inditasSiker = false;
    Vidrol::sugo(nullptr);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Az indítás sikertelen volt!\nA program nem indult el."));
}

// What was started may still fail at once: the desktop's program then
// hands over to the word processor, and the word processor's failure is
// told to the operator.
TEST_F(SugoTest, AProgramThatFailsAtOnceIsNotLeftSilent)
{
    // The desktop opener succeeds here, so nothing else starts until its later-failure callback is
    // called by hand below.
    dokumentum();
    szerkeszto = QStringLiteral("/usr/bin/lowriter");
    Vidrol::sugo(nullptr);
    EXPECT_TRUE(inditott.isEmpty());
    ASSERT_TRUE(asztaliKesobb);
    asztaliKesobb(QStringLiteral("A(z) xdg-open program hibával leállt (kilépési kód: 3)."));
    EXPECT_EQ(inditott, szerkeszto);
    EXPECT_EQ(argumentumok, QStringList{Vidrol::sugoFajl()});
    EXPECT_TRUE(boxes.boxes().isEmpty());
    ASSERT_TRUE(inditKesobb);
    // Only the word processor's later failure reaches the operator; the desktop program's failure
    // produced no box.
    inditKesobb(QStringLiteral("A(z) lowriter program hibával leállt (kilépési kód: 1)."));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba történt!"));
    EXPECT_EQ(boxes.boxes()[0].text,
              QStringLiteral("Az indítás sikertelen volt!\nA(z) lowriter program hibával leállt (kilépési kód: 1)."));
}

// The real start: a word processor that exits at once with an error.
TEST_F(SugoTest, RealStartOfAFailingProgramIsReported)
{
    dokumentum();
    asztaliSiker = false;
    szerkeszto = QStringLiteral("/bin/false");
    Vidrol::SugoMegnyito m;
    m.asztali = [](const QString&, Vidrol::KesobbiHiba) { return false; };
    m.szovegszerkeszto = [this] { return szerkeszto; };
    // indit is left empty in this opener, so sugo uses the real start and runs /bin/false.
    Vidrol::setSugoMegnyito(m);   // the real start
    Vidrol::sugo(nullptr);
    // The failure arrives later from the event loop, so events are processed until a box appears
    // or 20 seconds pass.
    for (QDeadlineTimer t(20000); boxes.boxes().isEmpty() && !t.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text,
              QStringLiteral("Az indítás sikertelen volt!\nA(z) false program hibával leállt (kilépési kód: 1)."));
}

// indit wraps inditFigyelve with a callback that counts its calls, sets kesz and keeps the error
// text. vegeig processes events until that callback has run or 20 seconds pass, then returns the
// kept text.
class InditasTest : public ::testing::Test {
protected:
    // Runs events until the watch is over.
    QString vegeig(const Vidrol::Inditas& e)
    {
        EXPECT_TRUE(e.elindult) << e.hiba.toStdString();
        for (QDeadlineTimer t(20000); !kesz && !t.hasExpired();)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_TRUE(kesz);
        return hiba;
    }
    Vidrol::Inditas indit(const QString& program, const QStringList& args, int ms = 5000)
    {
        // ms is the length of the watch; the default is 5000.
        return Vidrol::inditFigyelve(program, args, ms, [this](const QString& h) {
            ++hivasok;
            kesz = true;
            hiba = h;
        });
    }
    bool kesz = false;
    int hivasok = 0;
    QString hiba;
};

TEST_F(InditasTest, HowTheFirstMomentsEnded)
{
    // Each start must call the callback exactly once, with an empty text for a clean exit and
    // otherwise the exit code or the signal.
    const struct {
        const char* program;
        QStringList args;
        const char* vart;   // "" when nothing is wrong
    } esetek[] = {
        {"true", {}, ""},
        {"false", {}, "A(z) false program hibával leállt (kilépési kód: 1)."},
        {"sh", {QStringLiteral("-c"), QStringLiteral("exit 3")}, "A(z) sh program hibával leállt (kilépési kód: 3)."},
        {"sh", {QStringLiteral("-c"), QStringLiteral("kill -9 $$")}, "A(z) sh program váratlanul leállt (9. jelzés)."},
    };
    for (const auto& e : esetek) {
        // The fixture is shared by every case in the loop, so its flags are reset before each
        // start.
        kesz = false;
        hivasok = 0;
        EXPECT_EQ(vegeig(indit(QString::fromLatin1(e.program), e.args)), QString::fromUtf8(e.vart)) << e.program;
        EXPECT_EQ(hivasok, 1);
    }
}

// A program that cannot start returns elindult false with the reason in hiba. The callback is
// never called, which is checked after processEvents so that a queued call would have been seen.
TEST_F(InditasTest, WhatCannotStartIsToldAtOnce)
{
    QTemporaryDir dir;
    const QString nemFuttathato = dir.filePath(QStringLiteral("szoveg.txt"));
    QFile f(nemFuttathato);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("nem program\n");
    f.close();
    const struct {
        QString program;
        const char* resz;
    } esetek[] = {
        {QStringLiteral("nincs-ilyen-program-x1"), "nem található"},
        {dir.filePath(QStringLiteral("nincs")), "nem található"},
        {nemFuttathato, "nem futtatható"},
    };
    for (const auto& e : esetek) {
        const Vidrol::Inditas i = indit(e.program, {});
        EXPECT_FALSE(i.elindult) << e.program.toStdString();
        EXPECT_TRUE(i.hiba.contains(QString::fromUtf8(e.resz))) << i.hiba.toStdString();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(hivasok, 0);
}

// The program is not ours: another session, not our child, and it keeps
// running after the watch is over.
TEST_F(InditasTest, TheStartedProgramRunsOnItsOwn)
{
    // The watch lasts only 100 ms, so it ends with an empty report while sleep 30 is still
    // running.
    const Vidrol::Inditas e = indit(QStringLiteral("sleep"), {QStringLiteral("30")}, 100);
    ASSERT_TRUE(e.elindult);
    ASSERT_GT(e.pid, 0);
    const pid_t pid = pid_t(e.pid);
    EXPECT_EQ(vegeig(e), QString());
    // Signal 0 only checks that the process exists.
    EXPECT_EQ(::kill(pid, 0), 0) << "still running";
    EXPECT_NE(::getsid(pid), ::getsid(0)) << "a session of its own";
    int st = 0;
    // waitpid with WNOHANG fails with ECHILD because the process is not a child of this one.
    EXPECT_EQ(::waitpid(pid, &st, WNOHANG), -1) << "not a child of this process";
    EXPECT_EQ(errno, ECHILD);
    ::kill(pid, SIGTERM);
}

// The shipped guide is RTF (Writer and Word open it) and covers the menus.
TEST(SugoDokumentumTest, ShippedGuideIsAWholeRtfDocument)
{
    QFile f(testdb::sourceDir() + QStringLiteral("/Doksi/WinVidrol.Doc"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    int melyseg = 0;
    bool nullaElott = false;
    for (int i = 0; i < rtf.size(); ++i) {
        if (rtf[i] == '\\') {
            ++i;
            continue;
        }
        if (rtf[i] == '{')
            ++melyseg;
        // The comparison uses the trimmed size; this matches a byte index only because the
        // document has already been checked to start with "{\rtf1", so it has no leading blanks.
        if (rtf[i] == '}' && --melyseg == 0 && i != rtf.trimmed().size() - 1)
            nullaElott = true;
    }
    EXPECT_EQ(melyseg, 0);
    EXPECT_FALSE(nullaElott);
    // Plain ASCII: every accent is an escape.
    for (char c : rtf)
        ASSERT_LT(static_cast<unsigned char>(c), 128);
    // Unicode escapes, each followed by its Central European code page byte.
    for (const char* cim : {"Minden adat t\\u246\\'f6rl\\u233\\'e9se", "Ment\\u233\\'e9s/visszat\\u246\\'f6lt\\u233\\'e9s",
                            "Bejelentkez\\u233\\'e9s", "Kezel\\u246\\'f6i jogosults\\u225\\'e1gok"})
        EXPECT_TRUE(rtf.contains(cim)) << cim;
    // A size floor that a near-empty document would not reach.
    EXPECT_GT(rtf.size(), 8000);
}

} // namespace
