// The three views over the server's own procedures: the list from the
// journal, the card's opening and summed rows, the reversal of an asset's
// only item removing its list row, and the allocation stored or refused.

#include "ViewsFixture.h"

#include "asset_library/grid_editor/Toltx.h"
#include "asset_library/register/Dalvkarton.h"
#include "asset_library/register/Ktgoszt.h"
#include "asset_library/register/VidrolTorzsLek.h"
#include "platform/flexgrid/FlexGrid.h"

#include <QCheckBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

using namespace viewstest;

namespace {

class SzerverrelTest : public ViewsTest {
protected:
    // Each test runs under the Hungarian default locale with open year 2024. The locale characters
    // are computed only after setDefault, and TearDown repeats the pair for the C locale, so later
    // tests do not inherit the Hungarian ones.
    void SetUp() override
    {
        ViewsTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        ModVidroldll::computeLocaleCharacters();
        reg->setParams(2024, QDate());
    }
    void TearDown() override
    {
        QLocale::setDefault(QLocale::c());
        ModVidroldll::computeLocaleCharacters();
        ViewsTest::TearDown();
    }
    // Gives the colour class of a list row from its first cell. A row that is not bold gives "",
    // bold pure red gives "red", bold pure blue gives "blue", and any other bold colour gives
    // "other".
    QString sorSzin(flexgrid::FlexGrid* g, int r)
    {
        if (!g->cellFontBold(r, 0))
            return "";
        const quint32 c = g->cellForeColor(r, 0);
        return c == flexgrid::rgb(255, 0, 0) ? "red" : c == flexgrid::rgb(0, 0, 255) ? "blue" : "other";
    }
};

TEST_P(SzerverrelTest, TheListFromTheJournal)
{
    // Four assets are set up. B-2 stays active and B-1 is withdrawn on 31 May. A-9 gets both a
    // withdrawal and a cessation date written straight into the table. C-1 has every journal item
    // marked reversed (stno=0).
    reg->addAsset("B-2", QDate(2024, 1, 10), {{"brutto", 1000}});
    const qint64 kivezetett = reg->addAsset("B-1", QDate(2024, 1, 10), {{"brutto", 1000}});
    reg->withdraw(kivezetett, QDate(2024, 5, 31));
    const qint64 megszunt = reg->addAsset("A-9", QDate(2024, 1, 10), {{"brutto", 1000}});
    cn().execute("update t_vidrol set kivez_dat='2024-05-01', megszun='2024-06-01' where id=?", ado::positional({megszunt}));
    const qint64 sztornozott = reg->addAsset("C-1", QDate(2024, 1, 10), {{"brutto", 1000}});
    cn().execute("update t_forgalom set stno=0 where torzs_id=?", ado::positional({sztornozott}));

    auto* form = new VidrolTorzsLek;
    form->aktivalas();
    auto* g = form->findChild<flexgrid::FlexGrid*>("Grd1");
    // The grid holds the header plus three rows. C-1, whose items are all reversed, is left out,
    // and the rest come sorted by inventory number.
    ASSERT_EQ(g->Rows(), 4);
    const QStringList leltsz = {g->TextMatrix(1, 0), g->TextMatrix(2, 0), g->TextMatrix(3, 0)};
    EXPECT_EQ(leltsz, (QStringList{"A-9", "B-1", "B-2"}));
    // Column 7 holds the cessation date and column 6 the withdrawal date, which is empty for the
    // active B-2. Column 8 holds the asset id. Dates are in the Hungarian dotted form.
    EXPECT_EQ(g->TextMatrix(1, 7), "2024.06.01");
    EXPECT_EQ(g->TextMatrix(2, 6), "2024.05.31");
    EXPECT_EQ(g->TextMatrix(3, 6), "");
    EXPECT_EQ(g->TextMatrix(2, 8), QString::number(kivezetett));
    // The ceased row is red, the withdrawn row is blue, and the active row is not bold.
    EXPECT_EQ((QStringList{sorSzin(g, 1), sorSzin(g, 2), sorSzin(g, 3)}), (QStringList{"red", "blue", ""}));
    EXPECT_TRUE(boxes.boxes().isEmpty()) << texts().join("\n").toStdString();
}

TEST_P(SzerverrelTest, ReversingTheOnlyItemOnTheCardRemovesTheListRow)
{
    const qint64 a = reg->addAsset("A-1", QDate(2024, 1, 10), {{"brutto", 1000}});
    reg->addAsset("A-2", QDate(2024, 1, 10), {{"brutto", 1000}});
    auto* form = new VidrolTorzsLek;
    form->aktivalas();
    auto* g = form->findChild<flexgrid::FlexGrid*>("Grd1");
    ASSERT_EQ(g->Rows(), 3);
    // The confirmation of the reversal is answered Yes in advance.
    boxes.answer(QMessageBox::Yes);
    bool latszott = false;
    // The callback runs while the card opened by karton() is shown. It waits up to five seconds
    // for the card's grid to fill, selects its last row and reverses it with Ctrl+Delete.
    whileShown([&](QWidget* card) {
        auto* kg = card->findChild<flexgrid::FlexGrid*>("Grd1");
        ASSERT_TRUE(QTest::qWaitFor([&] { return kg->TextMatrix(1, 0) != ""; }, 5000));
        latszott = true;
        kg->setRow(kg->Rows() - 1);
        QTest::keyClick(kg, Qt::Key_Delete, Qt::ControlModifier);
    });
    form->karton();
    EXPECT_TRUE(latszott);
    EXPECT_EQ(texts(), QStringList{"Megerősítés | Biztos, hogy stornírozni akarja az utolsó állomány változást?"});
    // The reversal marks the asset's single item stno=0 and records the operator. Once the card
    // closes, the list has lost A-1 and keeps only the header and A-2.
    const ado::Recordset t = cn().execute("select stno, storno_kezelo_id from t_forgalom where torzs_id=?", ado::positional({a}));
    EXPECT_EQ(t.value(0).toInt(), 0);
    EXPECT_EQ(t.value(1).toInt(), kezelo);
    ASSERT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->TextMatrix(1, 0), "A-2");
}

TEST_P(SzerverrelTest, TheCardsOpeningAndSummedRows)
{
    // The asset and its two depreciation items are posted in 2023. The open year then becomes
    // 2024, with 31 Dec 2023 passed as the second parameter.
    reg->setParams(2023, QDate());
    const qint64 a = reg->addAsset("A-1", QDate(2023, 1, 10), {{"brutto", 120000}, {"ecskulcs", 10}});
    reg->post(a, "99", QDate(2023, 6, 30), {{"ecs", 5700}, {"menny", 0}});
    reg->post(a, "99", QDate(2023, 12, 31), {{"ecs", 6000}, {"menny", 0}});
    reg->setParams(2024, QDate(2023, 12, 31));
    auto* card = new Dalvkarton;
    card->findChild<QLabel*>("Lb_Id")->setText(QString::number(a));
    card->findChild<QLabel*>("Lb_Leltsz")->setText("A-1");
    auto* g = card->findChild<flexgrid::FlexGrid*>("Grd1");
    card->betoltes();
    // With the card's default filters the grid has the header and three rows.
    ASSERT_EQ(g->Rows(), 4);
    // Column index of "idd" in the grid editor. A negative value means no such column, hence the
    // guard before it is used.
    const qint16 idd = card->gx()->OszKereso("idd");
    ASSERT_GE(idd, 0);

    // Only the open year: the opening row stays last, and is no item.
    card->findChild<QCheckBox*>("Ch1_1")->click();
    ASSERT_EQ(g->Rows(), 2);
    EXPECT_EQ(g->TextMatrix(1, idd), "0");
    g->setRow(1);
    // Ctrl+Delete on the opening row reverses nothing and shows no box; the row count stays 2.
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g->Rows(), 2);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << texts().join("\n").toStdString();

    // Consolidated: the latest depreciation item stands alone and is the
    // run's to reverse.
    card->findChild<QCheckBox*>("Ch1_1")->click();
    card->findChild<QCheckBox*>("Ch1_0")->click();
    ASSERT_GE(g->Rows(), 3);
    EXPECT_NE(g->TextMatrix(g->Rows() - 1, idd), "0");
    boxes.answer(QMessageBox::Yes);
    g->setRow(g->Rows() - 1);
    const int sorok = g->Rows();
    // The confirmation is accepted, yet a second box refuses the reversal. The row count stays,
    // and all three items (the activation and both "99" posts) remain with stno=1.
    QTest::keyClick(g, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(g->Rows(), sorok);
    EXPECT_EQ(texts(), (QStringList{"Megerősítés | Biztos, hogy stornírozni akarja az utolsó állomány változást?",
                                    "Hiba! | Az Écs elszámolás tételét az Utolsó Écs elszámolás Storno vonja vissza!"}));
    EXPECT_EQ(cn().execute("select count(*) from t_forgalom where stno=1").value(0).toInt(), 3);
}

TEST_P(SzerverrelTest, AllocationStoredOrRefusedByTheServer)
{
    // A ledger account and an organisation for the allocation rows to refer to.
    cn().execute("insert into f_tukor (szam, megn, fokiv) values ('571', 'Értékcsökkenés', 0)");
    cn().execute("insert into x_szerv (szerv, megn) values ('MUH01', 'Műhely')");
    const qint64 a = reg->addAsset("A-1", QDate(2024, 1, 10), {{"brutto", 1000}, {"ecskulcs", 10}});
    auto* form = new Ktgoszt;
    form->aktivalas();
    auto* g2 = form->findChild<flexgrid::FlexGrid*>("Grd2");
    auto* gomb = form->findChild<QPushButton*>("Command1");
    // The grid starts with the header and one empty row. Three rows of 50 %, 30 % and 20 % are
    // then filled with decimal commas, as the Hungarian locale expects. Each row gets account 571
    // in column 3 and the organisation in column 5.
    ASSERT_EQ(g2->Rows(), 2);
    const QStringList aranyok = {"50,00", "30,00", "20,00"};
    g2->setRows(5);
    for (int r = 1; r <= 3; ++r) {
        g2->setTextMatrix(r, 0, aranyok[r - 1]);
        g2->setTextMatrix(r, 1, QStringLiteral("Sor %1").arg(r));
        g2->setTextMatrix(r, 3, "571");
        g2->setTextMatrix(r, 5, "MUH01");
    }
    // Command1 stores the allocation through the server, which keeps three rows for the asset,
    // each with the operator and the organisation.
    gomb->click();
    EXPECT_TRUE(boxes.boxes().isEmpty()) << texts().join("\n").toStdString();
    const ado::Recordset t = cn().execute("select arany, kezelo_id, szervezet from t_feloszt where torzs_id=? order by arany desc",
                                          ado::positional({a}));
    ASSERT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.at(0, 1).toInt(), kezelo);
    EXPECT_EQ(t.at(2, 2).toString(), "MUH01");

    // A code the form would refuse, put past it: the server refuses, nothing changes.
    g2->setTextMatrix(2, 5, "NINCS");
    bool mehet = true;
    // The change signal is emitted by hand with mehet left true and its result ignored. This
    // carries the unknown code past the form's own cell check into the storing call.
    emit form->gx2()->TextMatrixValtozott(2, 5, "MUH01", "NINCS", mehet);
    gomb->click();
    // The server's refusal shows exactly one error box naming the code. The button stays bold, and
    // the three stored MUH01 rows are untouched.
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, "Hiba!");
    EXPECT_TRUE(boxes.boxes()[0].text.contains("NINCS")) << boxes.boxes()[0].text.toStdString();
    EXPECT_TRUE(gomb->font().bold());
    EXPECT_EQ(cn().execute("select count(*) from t_feloszt where szervezet='MUH01'").value(0).toInt(), 3);
}

VIDROL_ENGINES(SzerverrelTest);

} // namespace
