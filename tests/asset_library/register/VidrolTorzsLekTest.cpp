// The asset list: its columns, the marking of terminated and derecognised
// assets, the two buttons and their keys, and the removal of a row whose
// asset lost its last counted item.

#include "ViewsFixture.h"

#include "asset_library/grid_editor/Toltx.h"
#include "asset_library/register/VidrolTorzsLek.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/trusol/uctlTrusol.h"

#include <QLabel>

using namespace viewstest;

namespace {

// What the register form was asked to show.
struct Megmutatas {
    // Arguments of one Megmutat call.
    QString mn, leltsz, id;
    qint16 smodal = 0;
};
// A function-local static, so its calls outlive each form and each test; tests clear it before
// relying on it.
QList<Megmutatas>& megmutatasok()
{
    static QList<Megmutatas> l;
    return l;
}

// Stands in for the register form: records the list's call.
class NyilvantartoProba : public LibForm {
    Q_OBJECT
public:
    // Records the arguments and unloads itself at once, so no window is left open; smodal is 1
    // unless given.
    Q_INVOKABLE void Megmutat(const QString& mn, const QString& leltsz, const QString& id, qint16 smodal = 1)
    {
        megmutatasok().append({mn, leltsz, id, smodal});
        unload();
    }
};

// The nine columns of the list's recordset, in the order the grid shows them.
const QList<ado::FieldInfo> kMezok = {
    field("leltsz", ado::adVarChar, 15),   field("nev", ado::adVarChar, 50),      field("meret", ado::adVarChar, 50),
    field("fsz", ado::adVarChar, 8),       field("aktdat", ado::adVarChar, 10),   field("beszdat", ado::adVarChar, 10),
    field("kivez_dat", ado::adVarChar, 10), field("megszun", ado::adVarChar, 10), field("id", ado::adInteger, 4),
};

// Only the dates in kivez and megsz and the id vary; sor("A-1", "", "", 11) gives a row whose
// ninth column shows "11".
QVariantList sor(const QString& leltsz, const QString& kivez, const QString& megsz, const QVariant& id)
{
    return {leltsz, "Eszköz " + leltsz, "kicsi", "131", "2024.01.10", "2024.01.05", kivez, megsz, id};
}

class VidrolTorzsLekTest : public ViewsTest {
protected:
    // The T_Vidrollek call is served from the rows given, then the list is built and activated; g
    // stays null if no grid named Grd1 exists.
    void lista(const QList<QVariantList>& sorok)
    {
        standIns->set("T_Vidrollek", [sorok](const ado::Params&) {
            return QList<ado::Recordset>{ado::Recordset(kMezok, sorok)};
        });
        form = new VidrolTorzsLek;
        form->aktivalas();
        g = form->findChild<flexgrid::FlexGrid*>("Grd1");
    }
    // Bold and colour of every cell of a row, or "-" when they differ.
    QString jeloles(int r)
    {
        // Row 0's first cell sets the reference, and any cell that differs in bold or colour turns
        // the result into "-".
        const bool bold = g->cellFontBold(r, 0);
        const quint32 fore = g->cellForeColor(r, 0);
        for (int c = 1; c < g->Cols(); ++c)
            if (g->cellFontBold(r, c) != bold || g->cellForeColor(r, c) != fore)
                return "-";
        if (!bold)
            return fore == g->ForeColor() ? "" : "colour without bold";
        return fore == flexgrid::rgb(255, 0, 0) ? "red" : fore == flexgrid::rgb(0, 0, 255) ? "blue" : "other";
    }
    QPointer<VidrolTorzsLek> form;
    flexgrid::FlexGrid* g = nullptr;
};

TEST_P(VidrolTorzsLekTest, ColumnsHeadersAndWidths)
{
    lista({sor("A-1", "", "", 11)});
    EXPECT_EQ(form->windowTitle(), "Vidrol eszközök lekérdezései");
    const QStringList fejlecek = {"Lelt.szám", "Megnevezés", "Méret", "Fők.szám", "Aktiválva",
                                  "Beszerezve", "Kivezetve", "Megszüntetve", "Azonosító"};
    const QList<int> szelessegek = {1920, 3720, 3120, 1080, 1320, 1320, 1320, 1320, 1320};
    ASSERT_EQ(g->Cols(), 9);
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(g->TextMatrix(0, c), fejlecek[c]) << c;
        EXPECT_EQ(g->ColWidth(c), szelessegek[c]) << c;
        // Only the id column is right-aligned.
        EXPECT_EQ(g->ColAlignment(c), c == 8 ? flexgrid::flexAlignRightCenter : flexgrid::flexAlignLeftCenter) << c;
    }
    EXPECT_EQ(g->TextMatrix(1, 0), "A-1");
    EXPECT_EQ(g->TextMatrix(1, 8), "11");
    EXPECT_EQ(g->Row(), 1);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << texts().join("\n").toStdString();
}

TEST_P(VidrolTorzsLekTest, TerminatedRedDerecognisedBlue)
{
    QList<qint64> ids;
    for (int i = 1; i <= 5; ++i)
        ids << reg->addAsset(QStringLiteral("A-%1").arg(i), QDate(2024, 1, 10), {{"brutto", 1000}});
    lista({sor("A-1", "2024.03.01", "2024.04.01", ids[0]), sor("A-2", "", "2024.04.01", ids[1]),
           sor("A-3", "2024.03.01", "", ids[2]), sor("A-4", "   ", "  ", ids[3]), sor("A-5", "", "", ids[4])});
    const QStringList vart = {"red", "red", "blue", "", ""};
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(jeloles(r), vart[r - 1]) << g->TextMatrix(r, 0).toStdString();
    // Marked again at every activation, never taken off.
    form->aktivalas();
    for (int r = 1; r <= 5; ++r)
        EXPECT_EQ(jeloles(r), vart[r - 1]) << r;
}

TEST_P(VidrolTorzsLekTest, NoAssetsOneBlankRowAndTheButtonsDoNothing)
{
    lista({});
    // With no assets, the grid keeps its header row plus one blank data row.
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->TextMatrix(1, 8), "");
    form->karton();
    form->adatok();
    form->aktivalas();
    EXPECT_EQ(vidrol::loadedForms().size(), 1);
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // Only the list query ran: on a blank row neither button opened anything or queried.
    EXPECT_TRUE(standIns->calls.size() == 1);
}

TEST_P(VidrolTorzsLekTest, AFailingListIsShown)
{
    // The stub throws, and the error text is shown with the "Hiba!" title.
    standIns->set("T_Vidrollek", [](const ado::Params&) -> QList<ado::Recordset> {
        throw ado::Error("A lista nem olvasható.", "T_Vidrollek", 1);
    });
    form = new VidrolTorzsLek;
    form->aktivalas();
    EXPECT_EQ(texts(), QStringList{"Hiba! | A lista nem olvasható."});
}

TEST_P(VidrolTorzsLekTest, KartonFillsTheCardsLabelsAndShowsItModally)
{
    // The card query returns no rows; the card still opens, filled from the selected row.
    standIns->set("t_vidrol_karton", [](const ado::Params&) {
        return QList<ado::Recordset>{ado::Recordset({field("idd", ado::adInteger, 4)}, {})};
    });
    const qint64 id = reg->addAsset("A-1", QDate(2024, 1, 10), {{"brutto", 1000}});
    lista({sor("A-1", "", "", id)});
    QStringList latott;
    whileShown([&](QWidget* card) {
        latott << card->objectName();
        for (const char* n : {"Lb_Id", "Lb_Leltsz", "Lb_Nev", "Lb_Meret"})
            latott << card->findChild<QLabel*>(n)->text();
    });
    // Alt+K works as the karton button's key.
    QTest::keyClick(g, Qt::Key_K, Qt::AltModifier);
    EXPECT_EQ(latott, (QStringList{"Dalvkarton", QString::number(id), "A-1", "Eszköz A-1", "kicsi"}));
    // The asset still has its item: the row stays.
    EXPECT_EQ(g->TextMatrix(1, 0), "A-1");
    EXPECT_TRUE(boxes.boxes().isEmpty()) << texts().join("\n").toStdString();

    // Alt with Ctrl is no button's key.
    QTest::keyClick(g, Qt::Key_K, Qt::AltModifier | Qt::ControlModifier);
    QTest::keyClick(g, Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(vidrol::loadedForms().size(), 1);
    // Escape closes the list; afterwards it is either deleted or no longer loaded.
    QTest::keyClick(g, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(form.isNull() || !vidrol::loadedForms().contains(form.data()));
}

TEST_P(VidrolTorzsLekTest, AdatokOpensTheRegisterWithTheFirstCurrentDataChangeCode)
{
    vidrol::registerForm("VidrolTorzs", [] { return new NyilvantartoProba; });
    megmutatasok().clear();
    cn().execute("delete from t_mozgas where btip='7'");
    // '70' has ervdatig in the past, so only '71' and '72' are candidates; '71' is expected
    // although '72' was inserted first.
    cn().execute("insert into t_mozgas (mn, mnev, btip, bto_elojel, ervdatig) values ('70', 'Régi', '7', 0, '2020-01-01')");
    cn().execute("insert into t_mozgas (mn, mnev, btip, bto_elojel) values ('72', 'Adatmódosítás', '7', 0)");
    cn().execute("insert into t_mozgas (mn, mnev, btip, bto_elojel) values ('71', 'Adatmódosítás', '7', 0)");
    lista({sor("A-1", "", "", 41), sor("A-2", "", "", 42)});
    // Row 2 is current, so the leltsz and id must come from A-2.
    g->setRow(2);
    QTest::keyClick(g, Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(megmutatasok().size(), 1);
    EXPECT_EQ(megmutatasok()[0].mn, "71");
    EXPECT_EQ(megmutatasok()[0].leltsz, "A-2");
    EXPECT_EQ(megmutatasok()[0].id, "42");
    EXPECT_EQ(megmutatasok()[0].smodal, 1);

    // No data-change code: nothing opens, nothing is said.
    cn().execute("delete from t_mozgas where btip='7'");
    form->adatok();
    EXPECT_EQ(megmutatasok().size(), 1);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << texts().join("\n").toStdString();
}

TEST_P(VidrolTorzsLekTest, ARowWhoseAssetLostItsLastItemIsRemovedOnReturn)
{
    const qint64 a = reg->addAsset("A-1", QDate(2024, 1, 10), {{"brutto", 1000}});
    const qint64 b = reg->addAsset("A-2", QDate(2024, 1, 10), {{"brutto", 1000}});
    const qint64 c = reg->addAsset("A-3", QDate(2024, 1, 10), {{"brutto", 1000}});
    lista({sor("A-1", "", "2024.05.01", a), sor("A-2", "2024.05.01", "", b), sor("A-3", "", "", c)});

    // The current row's asset keeps its item: nothing changes.
    g->setRow(2);
    form->aktivalas();
    EXPECT_EQ(g->Rows(), 4);

    // Zeroing stno for A-2's items leaves the current row's asset with no counted item, so the
    // next activation drops that row; the remaining rows keep their marks, with A-1 still red.
    cn().execute("update t_forgalom set stno=0 where torzs_id=?", ado::positional({b}));
    form->aktivalas();
    ASSERT_EQ(g->Rows(), 3);
    EXPECT_EQ(g->TextMatrix(1, 0), "A-1");
    EXPECT_EQ(g->TextMatrix(2, 0), "A-3");
    EXPECT_EQ(jeloles(1), "red");
    EXPECT_EQ(jeloles(2), "");

    // The only data row cannot go: it stays, blanked; a row with no id is skipped.
    cn().execute("update t_forgalom set stno=0");
    g->setRow(1);
    form->aktivalas();
    ASSERT_EQ(g->Rows(), 2);
    form->aktivalas();
    ASSERT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->TextMatrix(1, 0), "");
    EXPECT_EQ(g->TextMatrix(1, 8), "");
    EXPECT_TRUE(boxes.boxes().isEmpty()) << texts().join("\n").toStdString();
}

VIDROL_ENGINES(VidrolTorzsLekTest);

} // namespace

#include "VidrolTorzsLekTest.moc"
