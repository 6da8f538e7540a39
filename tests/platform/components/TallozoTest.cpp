// The browse dialog over a browse procedure, on both engines: sorting,
// the start row, picking and cancelling, and the call texts it refuses.

#include "TestDb.h"
#include "platform/components/Components.h"
#include "platform/components/Tallozo.h"
#include "platform/server/Procedures.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Counts runs of the registered procedures. Function-local statics are shared by the lambdas and
// the tests, and SetUp zeroes them.
int& futasok()
{
    static int n = 0;
    return n;
}

// Holds the szuro argument of the latest run.
QString& kapottSzuro()
{
    static QString s;
    return s;
}

// T_talloz_proba(szuro): kod, nev, ertek; with a filter only the codes
// that begin with it. t_lista_proba: the same rows, but no browse.
void eljarasok()
{
    // Registers the procedures only on the first call; SetUp calls this before every test.
    static bool kesz = false;
    if (kesz)
        return;
    kesz = true;
    // Counts the run, records the filter and keeps the rows whose code begins with it; an empty
    // filter keeps all four. The rows are deliberately out of order, so any sorting seen in the
    // grid is the dialog's.
    const auto sorok = [](server::ProcContext& ctx) -> QList<ado::Recordset> {
        ++futasok();
        kapottSzuro() = ctx.text(QStringLiteral("szuro"));
        QList<QVariantList> rows;
        const QList<QVariantList> mind = {
            {QStringLiteral("K2"), QStringLiteral("Cérna"), 30},
            {QStringLiteral("K1"), QStringLiteral("Bárány"), 5},
            {QStringLiteral("K3"), QStringLiteral("alma"), 200},
            {QStringLiteral("X9"), QStringLiteral("Ág"), 12},
        };
        for (const auto& r : mind)
            if (r[0].toString().startsWith(kapottSzuro()))
                rows << r;
        return {ado::Recordset({ado::FieldInfo{QStringLiteral("Kód"), ado::adVarChar, 8, 0, 0},
                                ado::FieldInfo{QStringLiteral("Megnevezés"), ado::adVarChar, 50, 0, 0},
                                ado::FieldInfo{QStringLiteral("Érték"), ado::adInteger, 4, 0, 0}},
                               rows)};
    };
    // The same lambda is registered under two names; only one of them has a name accepted as a
    // browse.
    server::registerProcedure({QStringLiteral("T_talloz_proba"), {QStringLiteral("szuro")}, sorok});
    server::registerProcedure({QStringLiteral("t_lista_proba"), {QStringLiteral("szuro")}, sorok});
    server::registerProcedure({QStringLiteral("T_talloz_hibas"), {}, [](server::ProcContext& ctx) -> QList<ado::Recordset> {
                                   ++futasok();
                                   ctx.fail(QStringLiteral("A tallózó lista nem olvasható!"));
                               }});
}

// Runs f on the browse window once it is open (from the event loop).
void haNyitva(std::function<void(QDialog*, QTableView*)> f)
{
    // Megjelenit blocks in the modal dialog's event loop, so the actions are run by a timer that
    // checks every 10 ms. Modal widgets other than the dialog named "Tallozo" are ignored. When it
    // is found, the timer stops and deletes itself, then f gets the dialog and its "Grid" view. It
    // must be armed before megjelenit.
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, f] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || d->objectName() != QLatin1String("Tallozo"))
            return;
        t->stop();
        t->deleteLater();
        f(d, d->findChild<QTableView*>(QStringLiteral("Grid")));
    });
    t->start();
}

// Reads the texts of column c in the order the view shows them, which is after the dialog's
// sorting.
QStringList oszlop(QTableView* t, int c)
{
    QStringList l;
    for (int r = 0; r < t->model()->rowCount(); ++r)
        l << t->model()->index(r, c).data().toString();
    return l;
}

class TallozoTest : public testdb::DbTest {
protected:
    // The base SetUp comes first, because it provides cn(). Factories are reset so each test gets
    // a fresh component.
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        eljarasok();
        futasok() = 0;
        kapottSzuro().clear();
        components::resetFactories();
    }

    // A dialog made by the factory with the members set in their order.
    QString megjelenit(const QString& hivas, double rendezo, const QString& kulcs, const QString& kezdo)
    {
        auto t = components::factories().tallozo();
        t->setConnection(&cn());
        t->setNyelv(QStringLiteral("HU"));
        t->setKezeloid(40000);
        t->setFelirat(QStringLiteral("Próba törzs"));
        t->setTallozoEljaras(hivas);
        t->setRendezoOszlop(rendezo);
        t->setKulcsmezo(kulcs);
        t->setKezdoErtek(kezdo);
        bool igaz = true;
        QString n = QStringLiteral("N");
        t->Megjelenit(true, true, true, igaz, n);
        return t->Valasztott();
    }

    ui::ScriptedResponder boxes;
};

TEST_P(TallozoTest, SortsByTheSortColumnStartsOnTheStartTextAndEnterPicks)
{
    QStringList sorrend;
    QString kezdoSor, cim;
    // Sorting on column 1 must ignore case and keep accented letters beside their base letter: Ág,
    // alma, Bárány, Cérna. The key "kód" and the start text "k1" match "Kód" and "K1" regardless
    // of case. Down then Return moves from K1 (Bárány) to K2 (Cérna) and picks it, and the
    // procedure runs once.
    haNyitva([&](QDialog* d, QTableView* t) {
        cim = d->windowTitle();
        sorrend = oszlop(t, 1);
        kezdoSor = t->currentIndex().siblingAtColumn(0).data().toString();
        QTest::keyClick(t, Qt::Key_Down);
        QTest::keyClick(t, Qt::Key_Return);
    });
    const QString v = megjelenit(QStringLiteral("T_talloz_proba "), 1, QStringLiteral("kód"), QStringLiteral("k1"));
    EXPECT_EQ(cim, QStringLiteral("Próba törzs"));
    EXPECT_EQ(sorrend, (QStringList{QStringLiteral("Ág"), QStringLiteral("alma"), QStringLiteral("Bárány"),
                                    QStringLiteral("Cérna")}));
    EXPECT_EQ(kezdoSor, QStringLiteral("K1"));
    EXPECT_EQ(v, QStringLiteral("K2"));   // the row after Bárány
    EXPECT_TRUE(boxes.boxes().isEmpty());
    EXPECT_EQ(futasok(), 1);
}

TEST_P(TallozoTest, NumbersSortByValueAndTypingMovesTheCursor)
{
    QStringList sorrend;
    QString utana;
    // Column 2 holds integers, sorted by value (5, 12, 30, 200) rather than as text. Typing "20"
    // into TxtKeres moves the cursor to the row of 200 (K3). Enter in the search box picks it.
    haNyitva([&](QDialog* d, QTableView* t) {
        sorrend = oszlop(t, 2);
        auto* keres = d->findChild<QLineEdit*>(QStringLiteral("TxtKeres"));
        keres->clear();
        QTest::keyClicks(keres, QStringLiteral("20"));
        utana = t->currentIndex().siblingAtColumn(0).data().toString();
        QTest::keyClick(keres, Qt::Key_Enter);
    });
    const QString v = megjelenit(QStringLiteral("T_talloz_proba"), 2, QStringLiteral("Kód"), QString());
    EXPECT_EQ(sorrend, (QStringList{QStringLiteral("5"), QStringLiteral("12"), QStringLiteral("30"),
                                    QStringLiteral("200")}));
    EXPECT_EQ(utana, QStringLiteral("K3"));
    EXPECT_EQ(v, QStringLiteral("K3"));
}

TEST_P(TallozoTest, EscPicksNothing)
{
    haNyitva([](QDialog*, QTableView* t) { QTest::keyClick(t, Qt::Key_Escape); });
    EXPECT_EQ(megjelenit(QStringLiteral("T_talloz_proba "), 0, QStringLiteral("Kód"), QStringLiteral("K3")), QString());
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_P(TallozoTest, ALiteralArgumentReachesTheProcedureAsAValue)
{
    QStringList kodok;
    QString kezdoSor;
    // The call name matches case-insensitively. The quoted 'K' arrives as the value "K", so X9 is
    // filtered out; the start text "Z" matches nothing, so the cursor stays on the first row.
    haNyitva([&](QDialog*, QTableView* t) {
        kodok = oszlop(t, 0);
        kezdoSor = t->currentIndex().siblingAtColumn(0).data().toString();
        QTest::keyClick(t, Qt::Key_Return);
    });
    // No row begins with the start text: the first row.
    const QString v = megjelenit(QStringLiteral("t_TALLOZ_proba 'K'"), 0, QStringLiteral("Kód"), QStringLiteral("Z"));
    EXPECT_EQ(kapottSzuro(), QStringLiteral("K"));
    EXPECT_EQ(kodok, (QStringList{QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3")}));
    EXPECT_EQ(kezdoSor, QStringLiteral("K1"));
    EXPECT_EQ(v, QStringLiteral("K1"));
}

TEST_P(TallozoTest, SortColumnOutOfRangeSortsByTheFirst)
{
    QStringList kodok;
    haNyitva([&](QDialog*, QTableView* t) {
        kodok = oszlop(t, 0);
        QTest::keyClick(t, Qt::Key_Escape);
    });
    // There are only three columns, so sort column 7 falls back to column 0.
    megjelenit(QStringLiteral("T_talloz_proba "), 7, QStringLiteral("Kód"), QString());
    EXPECT_EQ(kodok, (QStringList{QStringLiteral("K1"), QStringLiteral("K2"), QStringLiteral("K3"),
                                  QStringLiteral("X9")}));
}

TEST_P(TallozoTest, RefusedTextsRunNothingAndSayWhy)
{
    // futas is how many times the procedure may run: zero when the text is refused before any
    // call, one when the refusal comes only from its result. A bare word such as szuro counts as a
    // non-constant argument.
    const struct {
        const char* hivas;
        const char* kulcs;
        const char* uzenet;   // part of the box's text
        int futas;
    } esetek[] = {
        {"t_lista_proba ", "Kód", "Nincs ilyen tallózó eljárás: t_lista_proba", 0},
        {"T_talloz_nincs ", "Kód", "Nincs ilyen tallózó eljárás: T_talloz_nincs", 0},
        {"select * from x_kezelok where '_talloz_' = ''", "Kód", "Nincs ilyen tallózó eljárás", 0},
        {"T_talloz_proba 'K'; delete from x_kezelok", "Kód", "csak állandó paramétereket", 0},
        {"T_talloz_proba szuro", "Kód", "csak állandó paramétereket", 0},
        {"T_talloz_proba ", "Nincs", "nincs „Nincs” oszlop", 1},
        {"T_talloz_hibas ", "Kód", "A tallózó lista nem olvasható!", 1},
    };
    const int kezelok = cn().execute(QStringLiteral("select count(*) from x_kezelok")).value(0).toInt();
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.hivas);
        boxes.clear();
        futasok() = 0;
        EXPECT_EQ(megjelenit(QString::fromUtf8(e.hivas), 0, QString::fromUtf8(e.kulcs), QString()), QString());
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
        EXPECT_TRUE(boxes.boxes()[0].text.contains(QString::fromUtf8(e.uzenet))) << boxes.boxes()[0].text.toStdString();
        EXPECT_EQ(futasok(), e.futas);
    }
    // The appended delete never ran: the operator count is unchanged.
    EXPECT_EQ(cn().execute(QStringLiteral("select count(*) from x_kezelok")).value(0).toInt(), kezelok);
}

// No row: the box says there is nothing to pick and how the field is
// passed; Enter closes it with nothing picked. With rows it says nothing.
TEST_P(TallozoTest, AnEmptyBrowseSaysThereIsNothingToPick)
{
    // A filter that matches nothing; the warehouses of a new company.
    const struct {
        const char* hivas;
        const char* kulcs;
    } esetek[] = {{"T_talloz_proba 'Z'", "Kód"}, {"T_talloz_raktar ", "Raktár"}};
    for (const auto& e : esetek) {
        SCOPED_TRACE(e.hivas);
        bool lathato = false, enterZarja = false;
        QString szoveg;
        // The Return press must close the empty dialog. reject() afterwards ends the modal loop if
        // it did not, so the test cannot hang.
        haNyitva([&](QDialog* d, QTableView* t) {
            auto* l = d->findChild<QLabel*>(QStringLiteral("LbUres"));
            lathato = l && l->isVisible();
            szoveg = l ? l->text() : QString();
            QTest::keyClick(t, Qt::Key_Return);
            enterZarja = !d->isVisible();
            d->reject();
        });
        EXPECT_EQ(megjelenit(QString::fromUtf8(e.hivas), 0, QString::fromUtf8(e.kulcs), QString()), QString());
        EXPECT_TRUE(lathato);
        EXPECT_TRUE(enterZarja);
        EXPECT_TRUE(szoveg.contains(QStringLiteral("Nincs mit választani"))) << szoveg.toStdString();
        EXPECT_TRUE(szoveg.contains(QStringLiteral("Fel nyilat (↑)"))) << szoveg.toStdString();
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }
    bool lathato = true;
    // With rows the label must be hidden or absent; a missing label counts as not visible.
    haNyitva([&](QDialog* d, QTableView* t) {
        auto* l = d->findChild<QLabel*>(QStringLiteral("LbUres"));
        lathato = !l || l->isVisible();
        QTest::keyClick(t, Qt::Key_Escape);
    });
    megjelenit(QStringLiteral("T_talloz_proba "), 0, QStringLiteral("Kód"), QString());
    EXPECT_FALSE(lathato);
}

// The register's account browse: the pick is the typed account's row.
TEST_P(TallozoTest, TheAccountBrowseOfTheDatabase)
{
    // The account is added to the database's own f_tukor. Starting on "T1111" puts the cursor on
    // its row, whose column 1 holds its name, and Return returns the value of the key column.
    cn().execute(QStringLiteral("insert into f_tukor (szam, megn, fokiv) values ('T1111', 'Próba számla', 0)"));
    QString kezdoSor;
    haNyitva([&](QDialog*, QTableView* t) {
        kezdoSor = t->currentIndex().siblingAtColumn(1).data().toString();
        QTest::keyClick(t, Qt::Key_Return);
    });
    EXPECT_EQ(megjelenit(QStringLiteral("F_talloz_szamlatukor "), 0, QStringLiteral("Fökönyvi_szám"),
                         QStringLiteral("T1111")),
              QStringLiteral("T1111"));
    EXPECT_EQ(kezdoSor, QStringLiteral("Próba számla"));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

VIDROL_ENGINES(TallozoTest);

TEST(TallozoNevTest, OnlyBrowseProceduresByTheirFirstWord)
{
    using components::TallozoDialogus;
    // Surrounding spaces are trimmed and only the first word is taken. Case does not matter in
    // "_talloz_". "exec ..." fails because its first word is exec, "T_tallozo" fails because
    // "_talloz" is followed by "o" rather than "_", and empty text gives empty.
    EXPECT_EQ(TallozoDialogus::tallozoNev(QStringLiteral("  F_talloz_szamlatukor ")), QStringLiteral("F_talloz_szamlatukor"));
    EXPECT_EQ(TallozoDialogus::tallozoNev(QStringLiteral("x_TALLOZ_szerv")), QStringLiteral("x_TALLOZ_szerv"));
    EXPECT_EQ(TallozoDialogus::tallozoNev(QStringLiteral("exec T_talloz_raktar")), QString());
    EXPECT_EQ(TallozoDialogus::tallozoNev(QStringLiteral("T_tallozo ")), QString());
    EXPECT_EQ(TallozoDialogus::tallozoNev(QString()), QString());
}

} // namespace
