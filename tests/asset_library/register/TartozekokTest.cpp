// The accessories tab and its two procedures on both engines: the tab
// guard, reading the rows, storing through a work table, refusals.

#include "TabForm.h"
#include "TestDb.h"

#include "asset_library/grid_editor/Toltx.h"
#include "asset_library/register/Tartozekok.h"
#include "platform/ado/Dialect.h"
#include "platform/ado/Error.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// Fixture for the accessories tab and its two procedures. Rows are written and read with plain SQL
// through the test connection.
class Tartozek : public testdb::DbTest {
protected:
    // Inserts an asset named Laptop; an empty date string stores NULL, otherwise the ISO date is
    // parsed. It returns the id looked up by inventory number, so each test uses numbers no other
    // row has.
    qlonglong eszkoz(const QString& leltsz, const QString& megszun = {}, const QString& kivez = {})
    {
        cn().execute(QStringLiteral("insert into t_vidrol (leltsz, nev, megszun, kivez_dat) values (?, 'Laptop', ?, ?)"),
                     ado::positional({leltsz, megszun.isEmpty() ? QVariant() : QVariant(QDate::fromString(megszun, Qt::ISODate)),
                                      kivez.isEmpty() ? QVariant() : QVariant(QDate::fromString(kivez, Qt::ISODate))}));
        return cn().execute(QStringLiteral("select id from t_vidrol where leltsz = ?"), ado::positional({leltsz}))
            .value(0)
            .toLongLong();
    }
    void tartozek(qlonglong id, int sorszam, const QString& nev, int ertek)
    {
        cn().execute(QStringLiteral("insert into t_vidrol_tartozek (torzs_id, sorszam, me, mennyiseg, ertek, megnevezes, "
                                    "gyart_szam, megjegyzes) values (?, ?, 'db', 1, ?, ?, ?, '')"),
                     ado::positional({id, sorszam, ertek, nev, QStringLiteral("SN-%1").arg(sorszam)}));
    }
    // Returns the stored rows of an asset in insertion order, each row's seven columns joined by
    // "|", so stores can be compared before and after.
    QStringList tarolt(qlonglong id)
    {
        const ado::Recordset rs = cn().execute(
            QStringLiteral("select sorszam, me, mennyiseg, ertek, megnevezes, gyart_szam, megjegyzes from "
                           "t_vidrol_tartozek where torzs_id = ? order by id"),
            ado::positional({id}));
        QStringList s;
        for (const QVariantList& r : testdb::rowsOf(rs)) {
            QStringList cells;
            for (const QVariant& v : r)
                cells << v.toString();
            s << cells.join(u'|');
        }
        return s;
    }
    // Returns the grid rows below the header with their cells joined by "|". An empty seven-column
    // row reads "||||||".
    QStringList racs(const flexgrid::FlexGrid& g)
    {
        QStringList s;
        for (int r = 1; r < g.Rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < g.Cols(); ++c)
                cells << g.TextMatrix(r, c);
            s << cells.join(u'|');
        }
        return s;
    }
    // Counts the tables the dialect lists for the X_Grd_ work-table name; after every store the
    // tests expect 0.
    int munkatablak() { return int(cn().dialect().tables(cn(), QStringLiteral("X_Grd_")).size()); }
    QString munkatablaNev()
    {
        // Builds a fresh work-table name from a UUID without braces, with dashes turned into
        // underscores so the result is a plain identifier.
        return QStringLiteral("X_Grd_") + QUuid::createUuid().toString(QUuid::WithoutBraces).replace(u'-', u'_');
    }
};

TEST_P(Tartozek, TheReadGivesSevenColumnsInOrderAlsoWithoutRows)
{
    const qlonglong id = eszkoz(QStringLiteral("L-1"));
    const QStringList fejek{"Sorszám", "M.e", "Mennyiség", "Érték", "Megnevezés", "Gyárt_szám", "Megjegyzés"};
    // With no rows the read still returns exactly one record set, whose seven columns carry the
    // headers in this order.
    QList<ado::Recordset> rs = cn().call(QStringLiteral("T_vidrolelovezet_tartozek"), ado::positional({QString::number(id)}));
    ASSERT_EQ(rs.size(), 1);
    QStringList nevek;
    for (const ado::FieldInfo& f : rs[0].fields())
        nevek << f.name;
    EXPECT_EQ(nevek, fejek);
    EXPECT_EQ(rs[0].recordCount(), 0);

    tartozek(id, 2, QStringLiteral("Töltő"), 1000);
    tartozek(id, 1, QStringLiteral("Táska"), 500);
    tartozek(id, 1, QStringLiteral("Egér"), 300);
    // The procedure is called again with its name in different case and is still found. Rows come
    // in row-number order, and the two rows numbered 1 keep insertion order: Táska, Egér, then
    // Töltő.
    rs = cn().call(QStringLiteral("t_VIDROLelovezet_tartozek"), ado::positional({QString::number(id)}));
    QStringList sorrend;
    for (const QVariantList& r : testdb::rowsOf(rs[0]))
        sorrend << r.value(4).toString();
    EXPECT_EQ(sorrend, (QStringList{"Táska", "Egér", "Töltő"}));
}

TEST_P(Tartozek, RoundTripThroughTheTabNeverStoresTheSpareRow)
{
    const qlonglong id = eszkoz(QStringLiteral("L-2"));
    tartozek(id, 1, QStringLiteral("Töltő – 65 W"), 12500);
    tartozek(id, 2, QStringLiteral("Táska"), 8000);
    tartozek(id, 3, QStringLiteral("Egér"), 1234);
    TabForm form;
    tartozek::Tartozekok* t = tartozek::bekot(&form, {{}, [this] { return &cn(); }});
    form.leltsz->setTag(QString::number(id));
    form.show();
    ui::ScriptedResponder boxes;

    form.tab->setCurrentIndex(4);
    ASSERT_NE(t->gx1(), nullptr);
    const flexgrid::FlexGrid& g = *form.grid;
    EXPECT_EQ(g.Cols(), 7);
    EXPECT_EQ(g.TextMatrix(0, 3), "Érték");
    // The grid shows three stored rows plus the spare row. Only the start of the value is
    // compared, because 12 500 may be shown with a group separator.
    const QStringList elso = racs(g);
    ASSERT_EQ(elso.size(), 4);
    EXPECT_TRUE(elso[0].startsWith(QStringLiteral("1|db|1|12")));
    EXPECT_TRUE(elso[0].contains(QStringLiteral("|Töltő – 65 W|SN-1|")));
    EXPECT_EQ(elso[3], "||||||");   // the spare row
    EXPECT_TRUE(t->gx1()->Modosithato);
    EXPECT_TRUE(t->gx1()->LehetUjsor);
    EXPECT_FALSE(t->gx1()->LehetInsert);

    // Stored as shown: the spare row left out, the work table gone.
    const QStringList eredeti = tarolt(id);
    // Storing unchanged rows gives back exactly the rows read before and leaves no work table
    // behind.
    ASSERT_TRUE(t->tarolas());
    EXPECT_EQ(tarolt(id), eredeti);
    EXPECT_EQ(munkatablak(), 0);

    // A row typed into the spare row is stored; storing twice gives the same rows.
    form.grid->setTextMatrix(4, 0, QStringLiteral("4"));
    form.grid->setTextMatrix(4, 4, QStringLiteral("Dokkoló"));
    form.grid->setTextMatrix(4, 3, QStringLiteral("18 900"));
    QTest::mouseClick(form.tartRendben, Qt::LeftButton);
    ASSERT_TRUE(t->tarolas());
    const QStringList negy = tarolt(id);
    ASSERT_EQ(negy.size(), 4);
    EXPECT_TRUE(negy[3].startsWith(QStringLiteral("4||0|18900")));
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // Unstored edits are gone when the tab is selected again.
    form.grid->setTextMatrix(1, 4, QStringLiteral("átírva"));
    form.tab->setCurrentIndex(0);
    form.tab->setCurrentIndex(4);
    EXPECT_EQ(racs(*form.grid).size(), 5);
    EXPECT_EQ(form.grid->TextMatrix(1, 4), "Töltő – 65 W");

    // Without accessories: one empty row; storing it stores nothing.
    const qlonglong ures = eszkoz(QStringLiteral("L-3"));
    form.leltsz->setTag(QString::number(ures));
    form.tab->setCurrentIndex(0);
    form.tab->setCurrentIndex(4);
    EXPECT_EQ(racs(*form.grid), QStringList{"||||||"});
    ASSERT_TRUE(t->tarolas());
    EXPECT_TRUE(tarolt(ures).isEmpty());
    EXPECT_EQ(munkatablak(), 0);
}

TEST_P(Tartozek, TheTabGuardLeavesTabsOneAndFourWithoutAnAsset)
{
    TabForm form;
    tartozek::bekot(&form, {{}, [this] { return &cn(); }});
    form.show();
    struct Case {
        QString tag;
        int elozo;
        int valasztott;
        int marad;
    };
    // Each case sets the previous tab and the asset tag, selects a tab, then checks which tab
    // stays current. With an empty or "0" tag, tabs 1 and 4 fall back to the previous tab while
    // tab 2 is allowed. With id 7 both tabs 1 and 4 open.
    const Case cases[] = {
        {"", 0, 4, 0}, {"0", 0, 1, 0}, {"0", 0, 2, 2}, {"", 2, 4, 2}, {"7", 0, 1, 1}, {"7", 0, 4, 4},
    };
    for (const Case& c : cases) {
        form.tab->setCurrentIndex(c.elozo);
        form.leltsz->setTag(c.tag);
        form.tab->setCurrentIndex(c.valasztott);
        EXPECT_EQ(form.tab->currentIndex(), c.marad) << c.tag.toStdString() << " " << c.valasztott;
    }
}

TEST_P(Tartozek, AReadOnlyAssetShowsItsRowsAndTheServerRefusesIt)
{
    const qlonglong id = eszkoz(QStringLiteral("L-4"), QStringLiteral("2024-06-30"));
    tartozek(id, 1, QStringLiteral("Táska"), 8000);
    TabForm form;
    // The first callback returns true, which makes the grid read-only: no edit, no new row and no
    // insert.
    tartozek::Tartozekok* t = tartozek::bekot(&form, {[] { return true; }, [this] { return &cn(); }});
    form.leltsz->setTag(QString::number(id));
    form.show();
    ui::ScriptedResponder boxes;
    form.tab->setCurrentIndex(4);
    ASSERT_NE(t->gx1(), nullptr);
    EXPECT_EQ(racs(*form.grid).size(), 2);
    EXPECT_FALSE(t->gx1()->Modosithato);
    EXPECT_FALSE(t->gx1()->LehetUjsor);
    EXPECT_FALSE(t->gx1()->LehetInsert);

    // Storing anyway: the server refuses, the box tells why, nothing is left.
    EXPECT_FALSE(t->tarolas());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, "Hiba!");
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("Megszüntetett")));
    EXPECT_EQ(tarolt(id).size(), 1);
    EXPECT_EQ(munkatablak(), 0);
}

TEST_P(Tartozek, TheStoringProcedureRefusesAndKeepsTheRows)
{
    const qlonglong el = eszkoz(QStringLiteral("L-5"));
    const qlonglong kivezetett = eszkoz(QStringLiteral("L-6"), {}, QStringLiteral("2024-05-01"));
    tartozek(el, 1, QStringLiteral("Táska"), 8000);
    tartozek(kivezetett, 1, QStringLiteral("Táska"), 8000);
    cn().execute(QStringLiteral("create table t_proba (a integer)"));
    const QString munka = munkatablaNev();
    // A work table with the columns the storing procedure reads; its id column type comes from the
    // dialect.
    cn().execute(QStringLiteral("create table %1 (idmezo___ %2, SORSZAM decimal(8,0), M_E varchar(5), MENNYISEG "
                                "decimal(8,0), ERTEK decimal(10,0), MEGNEVEZES varchar(50), GYART_SZAM varchar(25), "
                                "MEGJEGYZES varchar(25))")
                     .arg(munka, cn().dialect().identityColumn()));
    struct Case {
        QString id;
        QString tabla;
        QString uzenet;
    };
    // Each case must throw with the given text: an id no asset has, a withdrawn asset, a table of
    // the wrong shape, and a name no table has.
    const Case cases[] = {
        {"999999", munka, "Nincs ilyen eszköz"},
        {QString::number(kivezetett), munka, "Kivezetett"},
        {QString::number(el), QStringLiteral("t_proba"), "munkatábla"},
        {QString::number(el), munkatablaNev(), "nem létezik"},
    };
    for (const Case& c : cases) {
        try {
            cn().call(QStringLiteral("T_Vidrol_tartozek_tarol"), ado::positional({c.id, c.tabla}));
            ADD_FAILURE() << c.id.toStdString() << " " << c.tabla.toStdString();
        } catch (const ado::Error& e) {
            EXPECT_TRUE(e.description().contains(c.uzenet)) << e.description().toStdString();
        }
    }
    // After the refusals the rows of both assets are kept and both tables still exist.
    EXPECT_EQ(tarolt(el).size(), 1);
    EXPECT_EQ(tarolt(kivezetett).size(), 1);
    EXPECT_TRUE(cn().dialect().tableExists(cn(), QStringLiteral("t_proba")));
    EXPECT_TRUE(cn().dialect().tableExists(cn(), munka));

    // An empty work table empties the asset's accessories and goes.
    cn().call(QStringLiteral("T_Vidrol_tartozek_tarol"), ado::positional({QString::number(el), munka}));
    EXPECT_TRUE(tarolt(el).isEmpty());
    EXPECT_FALSE(cn().dialect().tableExists(cn(), munka));
}

VIDROL_ENGINES(Tartozek);

} // namespace
