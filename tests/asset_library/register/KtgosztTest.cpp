// The cost allocation: the lines of the master row, the 100 % rule, the
// line fill from the master, the range and code checks, and storing
// through the work table, all or nothing.

#include "ViewsFixture.h"

#include "asset_library/grid_editor/Toltx.h"
#include "asset_library/register/Ktgoszt.h"
#include "platform/components/Components.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/server/WorkTable.h"
#include "platform/trusol/uctlTrusol.h"

#include <QLocale>
#include <QPushButton>

using namespace viewstest;

namespace {

// Columns of the master result that t_felosztando returns when called without parameters; Bruttó
// and Halm_Écs are the two amounts that a line's percentage scales.
const QList<ado::FieldInfo> kFo = {
    field("Id", ado::adInteger, 4),         field("Lelt.szám", ado::adVarChar, 15), field("Megnevezés", ado::adVarChar, 50),
    field("Écs", ado::adDouble, 8),         field("Ktg_Fsz", ado::adVarChar, 8),    field("Ktg_Nem", ado::adVarChar, 8),
    field("Szervezet", ado::adVarChar, 5),  field("Munkaszám", ado::adVarChar, 11), field("Bruttó", ado::adNumeric, 19),
    field("Halm_Écs", ado::adNumeric, 19),
};
// Columns of a line result in grid column order: Arány is column 0, Szervezet column 5, Bruttó 7
// and Halm_Écs 8, so the tests write percentages to column 0 and the unit code to column 5.
const QList<ado::FieldInfo> kSor = {
    field("Arány", ado::adNumeric, 9),      field("Megnevezés", ado::adVarChar, 50), field("Écs", ado::adDouble, 8),
    field("Ktg_Fsz", ado::adVarChar, 8),    field("Ktg_Nem", ado::adVarChar, 8),     field("Szervezet", ado::adVarChar, 5),
    field("Munkaszám", ado::adVarChar, 11), field("Bruttó", ado::adNumeric, 19),     field("Halm_Écs", ado::adNumeric, 19),
    field("Id", ado::adInteger, 4),
};

// What the browse dialog was given, in the order it was given.
struct Tallozas {
    // Names of the setters and of Megjelenit in call order; the browse test expects the same
    // nine-step sequence for every dialog.
    QStringList sorrend;
    QString felirat, eljaras, kulcsmezo, kezdo, e;
    QVariant rendezo;
    qint32 kezeloid = 0;
    // The four flags and e as Megjelenit received them.
    bool a = false, b = false, c = false, d = false;
};

// Records every setter into one Tallozas and appends that record to the shared log only when
// Valasztott is read, so a dialog whose choice is never asked for leaves nothing in the log.
class ProbaTallozo : public components::Tallozo {
public:
    ProbaTallozo(QList<Tallozas>& naplo, QString valasz) : naplo_(naplo), valasz_(std::move(valasz)) {}
    void setConnection(ado::Connection*) override { t_.sorrend << "Connection"; }
    void setNyelv(const QString&) override { t_.sorrend << "Nyelv"; }
    void setKezeloid(qint32 id) override { t_.sorrend << "Kezeloid"; t_.kezeloid = id; }
    void setFelirat(const QString& s) override { t_.sorrend << "Felirat"; t_.felirat = s; }
    void setTallozoEljaras(const QString& s) override { t_.sorrend << "TallozoEljaras"; t_.eljaras = s; }
    void setRendezoOszlop(const QVariant& v) override { t_.sorrend << "RendezoOszlop"; t_.rendezo = v; }
    void setKulcsmezo(const QString& s) override { t_.sorrend << "Kulcsmezo"; t_.kulcsmezo = s; }
    void setKezdoErtek(const QString& s) override { t_.sorrend << "KezdoErtek"; t_.kezdo = s; }
    // d and e are references but are only read here, so the record holds what the form passed in.
    void Megjelenit(bool a, bool b, bool c, bool& d, QString& e) override
    {
        t_.sorrend << "Megjelenit";
        t_.a = a, t_.b = b, t_.c = c, t_.d = d, t_.e = e;
    }
    // Each call appends a copy of the record so far; the answer given at construction is what the
    // form receives, and an empty answer means nothing was picked.
    QString Valasztott() const override
    {
        naplo_ << t_;
        return valasz_;
    }

private:
    QList<Tallozas>& naplo_;
    QString valasz_;
    // mutable because Valasztott, which puts it into the log, is const.
    mutable Tallozas t_;
};

class KtgosztTest : public ViewsTest {
protected:
    // The locale is switched to Hungarian before the form is built, so numbers are read and shown
    // with a decimal comma, as in "14,5" and "250,00"; the locale characters are recomputed after
    // each switch, here and in TearDown.
    void SetUp() override
    {
        ViewsTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::Hungarian, QLocale::Hungary));
        ModVidroldll::computeLocaleCharacters();
        // Three master rows: asset 1 with lines, asset 2 with none, and a row with a null id that
        // names no asset.
        fo = {{1, "A-1", "Eszterga", 14.5, "571", "", "SZ123", "M-1", 1000, 401},
              {2, "A-2", "Fúrógép", 10.0, "572", "", "SZ2", "", 5000, 0},
              {QVariant(), "", "", 0.0, "", "", "", "", 0, 0}};
        // Asset 1 is split 60/40, with the master's 1000 and 401 scaled: 600 and 240.6, then 400
        // and 160.4.
        sorokPerId[1] = {{60, "Eszterga műhely", 14.5, "571", "", "SZ123", "M-1", 600, 240.6, 1},
                         {40, "Eszterga iroda", 14.5, "573", "", "SZ2", "", 400, 160.4, 1}};
        // With no parameters the handler returns the master list; with an id it returns that
        // asset's lines, and QMap::value gives an empty list for an id it does not hold, such as 2
        // or -1.
        standIns->set("t_felosztando", [this](const ado::Params& p) {
            if (p.isEmpty())
                return QList<ado::Recordset>{ado::Recordset(kFo, fo)};
            return QList<ado::Recordset>{ado::Recordset(kSor, sorokPerId.value(p[0].value.toLongLong()))};
        });
        {
            // Copies the work table named by the first parameter, in row order, into tarolt before
            // it decides whether to fail, so tarolt shows what the form wrote.
            standIns->set("T_feloszt_felir", [this](const ado::Params& p) -> QList<ado::Recordset> {
                const QString table = p[0].value.toString();
                tarolt = testdb::rowsOf(cn().execute("select ARANY, SZERVEZET, BRUTTO from " + table + " order by idmezo___"));
                // A non-empty tarolasHiba makes the store raise a server error that carries that
                // text.
                if (!tarolasHiba.isEmpty())
                    throw ado::Error(tarolasHiba, "T_feloszt_felir", 50000);
                return {};
            });
        }
        // The browse dialog picks nothing unless a test says otherwise.
        components::factories().tallozo = [this] { return std::make_unique<ProbaTallozo>(tallozasok, QString()); };
        // aktivalas loads the master list and the first row's lines; the grids and the store
        // button are then found by their object names.
        form = new Ktgoszt;
        form->aktivalas();
        g1 = form->findChild<flexgrid::FlexGrid*>("Grd1");
        g2 = form->findChild<flexgrid::FlexGrid*>("Grd2");
        gomb = form->findChild<QPushButton*>("Command1");
    }
    void TearDown() override
    {
        // Restores the default dialog factory, so no test's double outlives its test, then puts
        // the C locale back.
        components::resetFactories();
        QLocale::setDefault(QLocale::c());
        ModVidroldll::computeLocaleCharacters();
        ViewsTest::TearDown();
    }
    // Calls without parameters fetch the master list and are left out; what remains is one entry
    // per line load, holding the asked id.
    QList<QVariantList> detailCalls()
    {
        QList<QVariantList> out;
        for (const auto& c : standIns->calls)
            if (c.first == "t_felosztando" && !c.second.isEmpty())
                out << c.second;
        return out;
    }
    // Raises the grid's check signal with jo set to true; the form's handler sets it false to
    // refuse the value, so a handler that leaves it alone counts as accepting it.
    bool ellenoriz(int oszlop, const QString& ertek)
    {
        bool jo = true;
        emit form->gx2()->Ellenorzes(qint16(oszlop), ertek, 0, jo);
        return jo;
    }
    // Lines of percentages only, then the spare row.
    void sorok(const QStringList& aranyok)
    {
        // One header row, one row per percentage and one spare row: three percentages give five
        // rows.
        g2->setRows(int(aranyok.size()) + 2);
        // Every cell from row 1 down is blanked first, so no text from asset 1's loaded lines
        // stays in the grid.
        for (int r = 1; r < g2->Rows(); ++r)
            for (int c = 0; c < g2->Cols(); ++c)
                g2->setTextMatrix(r, c, QString());
        for (int i = 0; i < aranyok.size(); ++i) {
            g2->setTextMatrix(i + 1, 0, aranyok[i]);
            // Each line gets the unit code SZ2, which the stored rows carry as SZERVEZET.
            g2->setTextMatrix(i + 1, 5, "SZ2");
        }
    }
    // The store button is bold while there are unsaved edits, and plain again after a store or a
    // reload.
    bool felkover() const { return gomb->font().bold(); }

    QList<Tallozas> tallozasok;
    QList<QVariantList> fo;
    QMap<qlonglong, QList<QVariantList>> sorokPerId;
    QList<QVariantList> tarolt;
    QString tarolasHiba;
    QPointer<Ktgoszt> form;
    flexgrid::FlexGrid* g1 = nullptr;
    flexgrid::FlexGrid* g2 = nullptr;
    QPushButton* gomb = nullptr;
};

TEST_P(KtgosztTest, TheLinesOfTheMasterRowWithASpareRow)
{
    EXPECT_EQ(form->windowTitle(), "Költségfelosztás");
    EXPECT_EQ(gomb->text(), "Rendben, adatok tárolása");
    // The header and the three rows of fo.
    EXPECT_EQ(g1->Rows(), 4);
    // Only the first master row's lines are loaded on activation, asked for with its id 1.
    ASSERT_EQ(detailCalls(), (QList<QVariantList>{{1}}));
    // The header, asset 1's two lines and the spare row.
    ASSERT_EQ(g2->Rows(), 4);
    EXPECT_EQ(g2->TextMatrix(1, 1), "Eszterga műhely");
    EXPECT_EQ(g2->TextMatrix(3, 0), "");
    const QList<int> widths = {840, 4320, 720, 1080, 1080, 720, 1440};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(g2->ColWidth(c), widths[c]) << c;
        // The second entry of each column descriptor is -1 for the seven shown columns and 0 for
        // column 7.
        EXPECT_EQ(form->gx2()->oszlopLeirok()[c][1].toInt(), -1) << c;
        // Only the percentage and Écs columns, both numbers, are aligned to the right.
        EXPECT_EQ(g2->ColAlignment(c), c == 0 || c == 2 ? flexgrid::flexAlignRightCenter : flexgrid::flexAlignLeftCenter) << c;
    }
    EXPECT_EQ(form->gx2()->oszlopLeirok()[7][1].toInt(), 0);
    EXPECT_EQ(form->gx2()->UtsoEngOsz, 6);
    EXPECT_EQ(form->gx2()->ElsoEditoszlop, 0);
    EXPECT_TRUE(form->gx2()->LehetUjsor && form->gx2()->Modosithato && form->gx2()->LehetTorolniSort);
    EXPECT_FALSE(felkover());

    // Another asset: its lines, none here, so one blank row; an edit is dropped.
    g2->setTextMatrix(1, 0, "10");
    bool mehet = true;
    // Reporting a change marks the lines as unsaved, which turns the button bold.
    emit form->gx2()->TextMatrixValtozott(1, 0, "60", "10", mehet);
    EXPECT_TRUE(felkover());
    // Moving to asset 2 reloads the lines without a prompt: no box is raised, as checked at the
    // end, and the edit is lost.
    QTest::keyClick(g1, Qt::Key_Down);
    EXPECT_EQ(detailCalls().last(), QVariantList{2});
    // Asset 2 has no lines, so only the header and one blank row remain.
    EXPECT_EQ(g2->Rows(), 2);
    EXPECT_FALSE(felkover());
    // A master row without an id asks for no asset.
    QTest::keyClick(g1, Qt::Key_Down);
    // The row with a null id asks with -1, which the handler answers with no lines.
    EXPECT_EQ(detailCalls().last(), QVariantList{-1});
    QTest::keyClick(g1, Qt::Key_Up);
    QTest::keyClick(g1, Qt::Key_Up);
    EXPECT_EQ(detailCalls().last(), QVariantList{1});
    // Reloading asset 1 shows its 60 again, not the dropped 10.
    EXPECT_EQ(g2->TextMatrix(1, 0), "60");
    EXPECT_TRUE(boxes.boxes().isEmpty()) << texts().join("\n").toStdString();
}

TEST_P(KtgosztTest, PercentagesMustAddUpToAHundred)
{
    struct Case {
        QStringList aranyok;
        QString osszeg;   // "" when it stores
    };
    // 16,40 + 47,80 + 35,80 comes to exactly 100; the blank percentage of the third case counts as
    // zero and its line is stored all the same; 3 × 33,33 = 99,99 and 100,01 are off by a
    // hundredth either way and are refused.
    const QList<Case> cases = {
        {{"50,00", "30,00", "20,00"}, ""},
        {{"16,40", "47,80", "35,80"}, ""},
        {{"", "100,00"}, ""},
        {{"33,33", "33,33", "33,33"}, "99,99"},
        {{"100,01"}, "100,01"},
    };
    for (const Case& c : cases) {
        const std::string what = c.aranyok.join("+").toStdString();
        boxes.clear();
        tarolt.clear();
        sorok(c.aranyok);
        bool mehet = true;
        // Marks the lines changed, so the refused cases can show the button staying bold.
        emit form->gx2()->TextMatrixValtozott(1, 0, "", "1", mehet);
        gomb->click();
        if (c.osszeg.isEmpty()) {
            EXPECT_TRUE(boxes.boxes().isEmpty()) << what << texts().join("\n").toStdString();
            // One stored row per percentage line, the blank one included; the spare row is not
            // stored.
            EXPECT_EQ(tarolt.size(), c.aranyok.size()) << what;
            EXPECT_FALSE(felkover()) << what;
        } else {
            // The message quotes the sum with a decimal comma and two decimals.
            EXPECT_EQ(texts(), QStringList{"Üzenet | Az összes százaléknak 100-nak kell lennie, az adatok csak akkor "
                                           "tárolhatók!\r\nJelenleg ez az érték " + c.osszeg}) << what;
            // A refused sum never reaches the store procedure.
            EXPECT_TRUE(tarolt.isEmpty()) << what;
            EXPECT_TRUE(felkover()) << what;
        }
    }
}

TEST_P(KtgosztTest, AFilledLastRowGetsASpareRowBeforeStoring)
{
    sorok({"50,00", "50,00"});
    // Dropping the spare row leaves the last percentage line as the grid's last row.
    g2->setRows(3);   // no spare row
    gomb->click();
    // The store puts the spare row back first: header, two lines and spare make four.
    EXPECT_EQ(g2->Rows(), 4);
    EXPECT_EQ(tarolt.size(), 2);
    ASSERT_FALSE(tarolt.isEmpty());
    // SZERVEZET, the second selected column, comes from the SZ2 that sorok wrote.
    EXPECT_EQ(tarolt[0][1].toString(), "SZ2");
}

TEST_P(KtgosztTest, APercentageFillsTheLineFromTheMasterRow)
{
    // The spare row is the last one; a percentage typed there starts a new line.
    const int spare = g2->Rows() - 1;
    g2->setRow(spare);
    EXPECT_TRUE(ellenoriz(0, "25"));
    // Every column but the percentage comes from the selected master row: the master's name
    // Eszterga, not a line's, and 25 % of 1000 and of 401, that is 250,00 and 100,25.
    const QStringList vart = {"", "Eszterga", "14,5", "571", "", "SZ123", "M-1", "250,00", "100,25"};
    for (int c = 1; c < 9; ++c)
        EXPECT_EQ(g2->TextMatrix(spare, c), vart[c]) << c;

    // A changed percentage of a filled line recomputes the amounts only.
    g2->setRow(1);
    // Row 1 already holds a line; its account is changed by hand to show that the new percentage
    // keeps it.
    g2->setTextMatrix(1, 3, "579");
    EXPECT_TRUE(ellenoriz(0, "12,5"));
    EXPECT_EQ(g2->TextMatrix(1, 1), "Eszterga műhely");
    EXPECT_EQ(g2->TextMatrix(1, 3), "579");
    // 12,5 % of 1000 is 125,00, and 12,5 % of 401 is 50,125, shown rounded to 50,13.
    EXPECT_EQ(g2->TextMatrix(1, 7), "125,00");
    EXPECT_EQ(g2->TextMatrix(1, 8), "50,13");
}

TEST_P(KtgosztTest, RangeAndCodeChecks)
{
    // 571 has fokiv 0 and 57 has fokiv 1; only 571 is expected to pass.
    cn().execute("insert into f_tukor (szam, megn, fokiv) values ('571', 'Értékcsökkenés', 0), ('57', 'Gyűjtő', 1)");
    // 579 has ervdatig set, and is refused.
    cn().execute("insert into f_tukor (szam, megn, fokiv, ervdatig) values ('579', 'Lejárt', 0, '2020-01-01')");
    cn().execute("insert into x_szerv (szerv, megn) values ('SZ123', 'Műhely')");
    cn().execute("insert into x_msz (mszam, megn) values ('M-1', 'Munka')");
    struct Case {
        int oszlop;
        QString ertek;
        bool jo;
    };
    // Columns 0 and 2 take 0 to 100 with both ends included; columns 3 and 4 take an empty or
    // blank code and 571; columns 5 and 6 take only a code that exists exactly, so a prefix or a
    // trailing space fails; column 1 takes anything.
    const QList<Case> cases = {
        {0, "100,01", false}, {0, "-1", false}, {0, "0", true},      {0, "100", true},   {2, "100,1", false},
        {2, "-0,1", false},   {2, "0", true},   {2, "100", true},    {3, "", true},      {3, "  ", true},
        {3, "571", true},     {4, "571", true}, {3, "57", false},    {3, "579", false},  {4, "999", false},
        {3, "571 ", false},   {5, "SZ123", true}, {5, "SZ12", false}, {6, "M-1", true},  {6, "M-2", false},
        {1, "bármi", true},
    };
    for (const Case& c : cases) {
        g2->setRow(1);
        EXPECT_EQ(ellenoriz(c.oszlop, c.ertek), c.jo) << c.oszlop << " '" << c.ertek.toStdString() << "'";
    }
    // Every code not found opened the browse dialog, nothing else did.
    EXPECT_EQ(tallozasok.size(), 6);
}

TEST_P(KtgosztTest, AFailedStoreLeavesNothingAndIsShown)
{
    // The T_feloszt_felir handler raises this text after it has read the work table.
    tarolasHiba = "A KTG_FSZ (999) nem érvényes költségszámla.";
    sorok({"100,00"});
    bool mehet = true;
    emit form->gx2()->TextMatrixValtozott(1, 0, "", "1", mehet);
    gomb->click();
    // The server's text is shown as it is under the Hiba! title, and the button stays bold because
    // nothing was stored.
    EXPECT_EQ(texts(), QStringList{"Hiba! | " + tarolasHiba});
    EXPECT_TRUE(felkover());
    EXPECT_EQ(cn().execute("select count(*) from t_feloszt").value(0).toInt(), 0);
    // No transaction is left open after the failure.
    EXPECT_FALSE(cn().inTransaction());
    // The work table went with the rolled-back transaction.
    const QString tables = cn().engine() == ado::Engine::SQLite
                               ? "select name from sqlite_master where lower(name) like 'x_grd_%'"
                               : "select table_name from information_schema.tables where lower(table_name) like 'x_grd_%'";
    const ado::Recordset left = cn().execute(tables);
    QStringList names;
    for (const QVariantList& r : testdb::rowsOf(left))
        if (server::WorkTable::isWorkTableName(r[0].toString()))
            names << r[0].toString();
    EXPECT_EQ(names, QStringList());
}

TEST_P(KtgosztTest, ACodeNotFoundOpensTheBrowseDialog)
{
    QList<Tallozas> naplo;
    // One answer per dialog in the order they open: the first picks 571, the other two pick
    // nothing.
    QStringList valaszok = {"571", "", ""};
    // The factory captures these locals by reference, which is why it is reset before the test
    // ends.
    components::factories().tallozo = [&] { return std::make_unique<ProbaTallozo>(naplo, valaszok.takeFirst()); };
    // The account browse gets sort column 2, so the test can see it passed on through
    // setRendezoOszlop.
    cn().execute("update f_vez_alttorzs set sorrendmezoindex=2 where lower(sp_tallozando)='f_talloz_szamlatukor'");
    auto* mezo = form->findChild<trusol::uctlTrusol*>("Uc_Gm2");
    mezo->setText("57");
    g2->setRow(1);
    // A code that is not found is refused even when the dialog picks one; the picked 571 is
    // written into the edit field.
    EXPECT_FALSE(ellenoriz(4, "57"));
    EXPECT_EQ(mezo->Text(), "571");
    mezo->setText("SZ9");
    EXPECT_FALSE(ellenoriz(5, "SZ9"));
    // An empty pick leaves the typed text in place.
    EXPECT_EQ(mezo->Text(), "SZ9");
    EXPECT_FALSE(ellenoriz(6, "M-9"));
    components::resetFactories();
    ASSERT_EQ(naplo.size(), 3);
    const QStringList sorrend = {"Connection", "Nyelv", "Kezeloid", "Felirat", "TallozoEljaras",
                                 "RendezoOszlop", "Kulcsmezo", "KezdoErtek", "Megjelenit"};
    struct Vart {
        QString felirat, eljaras, kulcsmezo, kezdo;
    };
    // Each procedure name ends in a space, and the start value is the text that failed the check.
    const QList<Vart> vart = {{"Számlatükör", "F_talloz_szamlatukor ", "Fökönyvi_szám", "57"},
                              {"Szervezet törzs", "X_talloz_szerv ", "Szervezet", "SZ9"},
                              {"Munkaszám törzs", "F_talloz_Munkaszam ", "Munkaszám", "M-9"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(naplo[i].sorrend, sorrend) << i;
        EXPECT_EQ(naplo[i].felirat, vart[i].felirat) << i;
        EXPECT_EQ(naplo[i].eljaras, vart[i].eljaras) << i;
        EXPECT_EQ(naplo[i].kulcsmezo, vart[i].kulcsmezo) << i;
        EXPECT_EQ(naplo[i].kezdo, vart[i].kezdo) << i;
        EXPECT_EQ(naplo[i].kezeloid, kezelo) << i;
        // Every dialog is shown with all four flags true and "N" as the last argument.
        EXPECT_TRUE(naplo[i].a && naplo[i].b && naplo[i].c && naplo[i].d) << i;
        EXPECT_EQ(naplo[i].e, "N") << i;
    }
    EXPECT_EQ(naplo[0].rendezo.toDouble(), 2.0);
    EXPECT_TRUE(boxes.boxes().isEmpty()) << texts().join("\n").toStdString();
}

VIDROL_ENGINES(KtgosztTest);

} // namespace
