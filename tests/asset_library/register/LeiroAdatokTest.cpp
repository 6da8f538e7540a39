// The descriptive data tab: building the rows by column kind, scrolling,
// the keys, and saving the asset's row on both engines.

#include "TabForm.h"
#include "TestDb.h"

#include "asset_library/register/LeiroAdatok.h"
#include "platform/ado/Recordset.h"
#include "platform/money/Money.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDate>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds a column description from a name, a raw type and a size; the size defaults to 0 where a
// test needs none.
ado::FieldInfo mezo(const QString& nev, int tipus, int meret = 0)
{
    ado::FieldInfo f;
    f.name = nev;
    f.type = tipus;
    f.definedSize = meret;
    return f;
}

// n text columns of size 20, one row "e1".."en" (or no row).
ado::Recordset szovegek(int n, bool sorral = true)
{
    QList<ado::FieldInfo> f;
    QVariantList sor;
    for (int i = 1; i <= n; ++i) {
        f << mezo(QStringLiteral("Adat %1").arg(i), ado::adVarChar, 20);
        sor << QStringLiteral("e%1").arg(i);
    }
    // With sorral false the recordset has the columns but no row; with n at 0 it has neither.
    return ado::Recordset(f, sorral ? QList<QVariantList>{sor} : QList<QVariantList>{});
}

struct Leiro : ::testing::Test {
    TabForm form;
    // Read each time through the callback given to bekot, so a test can set it after the fixture
    // is built.
    bool olvas = false;
    // The connection callback is left empty, since these tests never save.
    leiro::LeiroAdatok* l = leiro::bekot(&form, {[this] { return olvas; }, {}});

    void SetUp() override
    {
        // Tab 1 holds the descriptive rows; the window must be active so that focus moves and key
        // clicks reach the fields.
        form.tab->setCurrentIndex(1);
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Top of row k's field, in twips.
    int top(int k) { return l->mezo(k)->Top(); }
};

TEST_F(Leiro, FieldsByColumnKind)
{
    const QList<ado::FieldInfo> f{
        mezo("Név", ado::adVarChar, 30),   mezo("Kód", ado::adChar, 4),         mezo("Átvétel", 7),
        mezo("Felmérés", ado::adDBTimeStamp), mezo("Terület", ado::adNumeric),  mezo("Szintek", ado::adInteger),
        mezo("Leírás", 202, 100),          mezo("Hosszú", ado::adVarChar, 400), mezo("Üres", ado::adVarChar, 10),
        mezo("Nincs", ado::adNumeric),
    };
    // One value per column: the type 202 column holds "x", and the last two columns are null.
    const QVariantList sor{QStringLiteral("Raktárépület"), QStringLiteral("R1"), QDate(2003, 10, 14),
                           QStringLiteral("2024.02.29 10:00:00"), money::Money::parse("1234.5").toVariant(),
                           qlonglong(3), QStringLiteral("x"), QStringLiteral("hosszú szöveg"), QVariant(), QVariant()};
    l->LeiroMezokFelepitese(ado::Recordset(f, {sor}));
    // One row per column, whether or not its value is null.
    ASSERT_EQ(l->sorokSzama(), 10);

    struct Varas {
        QString tipus;
        int hossz;
        QString forma;
        QString szoveg;
    };
    // Texts keep their defined size as length; dates show only the date part, so the timestamp's
    // time is dropped; numbers, the integer and the type 202 column among them, get length 13 and
    // format #,0; a null number shows 0 and a null text nothing.
    const Varas varas[] = {
        {"s", 30, "", "Raktárépület"}, {"s", 4, "", "R1"},        {"d", 0, "", "2003.10.14"},
        {"d", 0, "", "2024.02.29"},    {"n", 13, "#,0", "1234,50"}, {"n", 13, "#,0", "3"},
        {"n", 13, "#,0", "x"},          {"s", 400, "", "hosszú szöveg"}, {"s", 10, "", ""},
        {"n", 13, "#,0", "0"},
    };
    for (int k = 1; k <= 10; ++k) {
        const trusol::uctlTrusol* m = l->mezo(k);
        const Varas& v = varas[k - 1];
        EXPECT_EQ(m->objectName(), QStringLiteral("Ucc_mx_%1").arg(k));
        // Fields are numbered from 1 in column order, and each label shows its column's name.
        EXPECT_EQ(l->cimke(k)->text(), f[k - 1].name);
        EXPECT_EQ(m->u_tipus(), v.tipus) << k;
        EXPECT_EQ(m->u_hossz(), v.hossz) << k;
        EXPECT_EQ(m->u_kformat(), v.forma) << k;
        EXPECT_EQ(m->Text(), v.szoveg) << k;
        // Texts and dates from the left, numbers from the right.
        EXPECT_EQ(bool(m->alignment() & Qt::AlignRight), v.tipus == u"n") << k;
        EXPECT_EQ(m->alignmentCode(), v.tipus == u"n" ? 1 : 0) << k;
        EXPECT_TRUE(m->isVisible() && l->cimke(k)->isVisible());
        EXPECT_TRUE(m->Szerkesztheto());
        // Rows 330 twips apart from 375, the label beside its field.
        EXPECT_NEAR(m->Top(), 375 + 330 * (k - 1), 15 * k) << k;
        EXPECT_EQ(l->cimke(k)->y(), m->y());
    }
    // A text field wider than the box ends 45 twips before its right edge.
    const trusol::uctlTrusol* hosszu = l->mezo(8);
    // The 400-long field is cut to end 45 twips short of 13515, while the 30-long field ends
    // sooner.
    EXPECT_NEAR(hosszu->Left() + hosszu->Width(), 13515 - 45, 30);
    EXPECT_LT(l->mezo(1)->Left() + l->mezo(1)->Width(), 13515 - 45);
    // The fields and labels at index 0 stay hidden.
    EXPECT_FALSE(form.ucc0->isVisible());
    EXPECT_FALSE(form.labx0->isVisible());

    // Building again replaces the rows; no column builds none.
    l->LeiroMezokFelepitese(ado::Recordset());
    EXPECT_EQ(l->sorokSzama(), 0);
    // The rows built before are removed, not merely hidden; a single field is left under the
    // picture box.
    EXPECT_EQ(form.pic->findChildren<trusol::uctlTrusol*>().size(), 1);
    EXPECT_FALSE(form.gordito->isEnabled());
}

TEST_F(Leiro, TwelveRowsFitAThirteenthScrollsIntoView)
{
    struct Case {
        int oszlop;
        int maximum;
    };
    // Twelve rows fit, so the scroll maximum is the number of rows past twelve, 13 giving 1 and 15
    // giving 3; the bar is enabled only when there is something to scroll.
    for (const Case c : {Case{12, 0}, Case{13, 1}, Case{15, 3}}) {
        l->LeiroMezokFelepitese(szovegek(c.oszlop));
        EXPECT_EQ(form.gordito->maximum(), c.maximum) << c.oszlop;
        EXPECT_EQ(form.gordito->isEnabled(), c.maximum > 0) << c.oszlop;
    }
    l->LeiroMezokFelepitese(szovegek(15));
    const int elso = top(1);
    l->mezo(12)->setFocus();
    QApplication::processEvents();
    // Row 12 is still in view, so focusing it does not scroll.
    EXPECT_EQ(form.gordito->value(), 0);
    QTest::keyClick(l->mezo(12), Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_TRUE(l->mezo(13)->hasFocus());
    // Tabbing to row 13 scrolls by one step, which moves every row 330 twips up, and is kept as
    // the previous scroll value.
    EXPECT_EQ(form.gordito->value(), 1);
    EXPECT_EQ(l->ElozoGorditoErtek(), 1);
    EXPECT_NEAR(top(1), elso - 330, 15);
    // After scrolling, row 13 ends at least 30 twips above 4515.
    EXPECT_LE(l->mezo(13)->Top() + l->mezo(13)->Height() + 30, 4515);

    // Pic1 hands its focus to the last row, scrolled into view.
    form.pic->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(l->mezo(15)->hasFocus());
    EXPECT_EQ(form.gordito->value(), 3);

    // Back in row 1: scrolled down until its top is not above the box.
    l->mezo(1)->setFocus();
    QApplication::processEvents();
    // From value 3, focusing row 1 scrolls back only to 1, where row 1's top is about 375 − 330 =
    // 45.
    EXPECT_EQ(form.gordito->value(), 1);
    EXPECT_NEAR(top(1), 45, 15);
    form.gordito->setValue(0);
    // Scroll value 0 puts row 1 exactly where it was built.
    EXPECT_EQ(top(1), elso);
}

TEST_F(Leiro, UpInTheFirstRowAndDownInTheLastAreSwallowed)
{
    l->LeiroMezokFelepitese(szovegek(3));
    // The middle element is always 0; only the row and the code are checked.
    QList<std::tuple<int, int, int>> naplo;   // row, key, what reached the field
    for (int k = 1; k <= 3; ++k)
        QObject::connect(l->mezo(k), &trusol::uctlTrusol::BillentyuLenyomva,
                         [&naplo, k](qint16& code, qint16) { naplo << std::tuple<int, int, int>{k, 0, code}; });
    for (int k = 1; k <= 3; ++k)
        for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down})
            QTest::keyClick(l->mezo(k), key);
    QStringList kapott;
    for (const auto& [k, _, code] : naplo)
        kapott << QStringLiteral("%1:%2").arg(k).arg(code);
    // Up in row 1 and Down in row 3 arrive as 0; the four other presses keep their codes, Up as 38
    // and Down as 40.
    EXPECT_EQ(kapott, (QStringList{"1:0", "1:40", "2:38", "2:40", "3:38", "3:0"}));
}

TEST_F(Leiro, AReadOnlyAssetShowsFieldsThatTakeNoTyping)
{
    olvas = true;
    l->LeiroMezokFelepitese(szovegek(2));
    l->mezo(1)->setFocus();
    QTest::keyClicks(l->mezo(1), QStringLiteral("xyz"));
    // Typed keys are ignored and the loaded e1 stays; the second row is not editable either.
    EXPECT_EQ(l->mezo(1)->Text(), "e1");
    EXPECT_FALSE(l->mezo(2)->Szerkesztheto());
}

// ---- saving on both engines ----

class LeiroMentes : public testdb::DbTest {
protected:
    // Inserts an asset with the given inventory number and type and reads its id back by that
    // number, so each number must be unique within a test.
    qlonglong eszkoz(const QString& leltsz, const QString& tipus)
    {
        cn().execute(QStringLiteral("insert into t_vidrol (leltsz, nev, tipus) values (?, 'Épület', ?)"),
                     ado::positional({leltsz, tipus}));
        return cn().execute(QStringLiteral("select id from t_vidrol where leltsz = ?"), ado::positional({leltsz}))
            .value(0)
            .toLongLong();
    }
    // The first result of T_vidrolelovezet_egyeb, which the form builds from.
    ado::Recordset egyeb(qlonglong id)
    {
        // value(0) takes the first result set of the call.
        return cn().call(QStringLiteral("T_vidrolelovezet_egyeb"), ado::positional({id})).value(0);
    }
    // The values of the asset's row as stored.
    ado::Recordset ertekek(qlonglong id)
    {
        return cn().execute(QStringLiteral("select helyrajzi_szam, cim, alapterulet, epites_eve, szerkezet, megjegyzes "
                                           "from T_Epulet where torzs_id = ?"),
                            ado::positional({id}));
    }
    // One string per stored value in column order, with NULL for a database null, so an empty text
    // and a null differ; no row gives an empty list.
    QStringList sor(qlonglong id)
    {
        const ado::Recordset rs = ertekek(id);
        QStringList s;
        for (const QVariantList& r : testdb::rowsOf(rs))
            for (const QVariant& v : r)
                s << (v.isNull() ? QStringLiteral("NULL") : v.toString());
        return s;
    }
    // Counts the asset's rows, to show that a save replaces the row instead of adding one.
    int darab(qlonglong id)
    {
        return cn().execute(QStringLiteral("select count(*) from T_Epulet where torzs_id = ?"), ado::positional({id}))
            .value(0)
            .toInt();
    }
};

TEST_P(LeiroMentes, ASaveRestoresTheRowAndAnEditChangesOnlyThatValue)
{
    const qlonglong id = eszkoz(QStringLiteral("E-0001"), QStringLiteral("Epulet"));
    cn().execute(QStringLiteral("insert into T_Epulet (torzs_id, helyrajzi_szam, cim, alapterulet, epites_eve, "
                                "szerkezet, megjegyzes) values (?, '1234/5', 'Fő utca 1., „B” épület', 1234.56, '1998', "
                                "'', 'Tető: 2019')"),
                 ado::positional({id}));
    const QStringList eredeti = sor(id);
    TabForm form;
    // The read-only callback is left empty; the second callback hands over the test's connection.
    leiro::LeiroAdatok* l = leiro::bekot(&form, {{}, [this] { return &cn(); }});
    // The asset id goes in the tag of the inventory number field, which mentes reads.
    form.leltsz->setTag(QString::number(id));
    l->LeiroMezokFelepitese(egyeb(id));
    ui::ScriptedResponder boxes;

    // A save with nothing edited writes back the same six values and keeps one row.
    ASSERT_TRUE(l->mentes());
    EXPECT_EQ(sor(id), eredeti);
    EXPECT_EQ(darab(id), 1);

    l->mezo(3)->setText(QStringLiteral("98,5"));
    l->mezo(5)->setText(QStringLiteral("vasbeton"));
    // Clicking the OK button saves as well.
    QTest::mouseClick(form.leirRendben, Qt::LeftButton);
    QStringList varas = eredeti;
    // "98,5", typed with a decimal comma, is stored as 98.50 in alapterulet.
    varas[2] = QStringLiteral("98.50");
    varas[4] = QStringLiteral("vasbeton");
    EXPECT_EQ(sor(id), varas);
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // An emptied number is 0, an emptied text the empty text.
    l->mezo(3)->setText(QString());
    l->mezo(1)->setText(QString());
    ASSERT_TRUE(l->mentes());
    // The emptied text comes back as an empty string, not NULL, and the emptied area as 0.00.
    varas[0] = QString();
    varas[2] = QStringLiteral("0.00");
    EXPECT_EQ(sor(id), varas);
}

TEST_P(LeiroMentes, AFailingInsertKeepsTheOldRow)
{
    const qlonglong id = eszkoz(QStringLiteral("E-0002"), QStringLiteral("Epulet"));
    const qlonglong masik = eszkoz(QStringLiteral("E-0003"), QStringLiteral("Epulet"));
    cn().execute(QStringLiteral("insert into T_Epulet (torzs_id, helyrajzi_szam, cim) values (?, '11/2', 'régi')"),
                 ado::positional({id}));
    cn().execute(QStringLiteral("insert into T_Epulet (torzs_id, helyrajzi_szam) values (?, '77/7')"),
                 ado::positional({masik}));
    // The unique index makes the other asset's 77/7 a duplicate.
    cn().execute(QStringLiteral("create unique index ix_proba_hrsz on T_Epulet (helyrajzi_szam)"));
    const QStringList eredeti = sor(id);
    TabForm form;
    leiro::LeiroAdatok* l = leiro::bekot(&form, {{}, [this] { return &cn(); }});
    form.leltsz->setTag(QString::number(id));
    l->LeiroMezokFelepitese(egyeb(id));
    ui::ScriptedResponder boxes;

    l->mezo(1)->setText(QStringLiteral("77/7"));   // the other asset's number: the insert fails
    l->mezo(2)->setText(QStringLiteral("új"));
    // The failed save shows one Hiba! box and leaves the old row with its old values; the typed
    // address is not stored either.
    EXPECT_FALSE(l->mentes());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, "Hiba!");
    EXPECT_EQ(sor(id), eredeti);

    // A number field holding no number is refused before anything is sent.
    boxes.clear();
    l->mezo(1)->setText(QStringLiteral("11/2"));
    l->mezo(3)->setText(QStringLiteral("sok"));
    EXPECT_FALSE(l->mentes());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("Alapterület"))) << boxes.boxes()[0].text.toStdString();
    EXPECT_EQ(sor(id), eredeti);
}

TEST_P(LeiroMentes, NothingIsSentWithoutADescriptiveAsset)
{
    // A type text that is not listed as descriptive; it holds a semicolon and a second statement,
    // and t_vidrol is checked to exist afterwards.
    const qlonglong nemLeiro = eszkoz(QStringLiteral("E-0004"), QStringLiteral("Vidrol; drop table t_vidrol"));
    TabForm form;
    leiro::LeiroAdatok* l = leiro::bekot(&form, {{}, [this] { return &cn(); }});
    l->LeiroMezokFelepitese(szovegek(0));
    ui::ScriptedResponder boxes;
    // An empty or zero id means no asset: the save succeeds with no box and sends nothing.
    for (const QString& tag : {QString(), QStringLiteral("0")}) {
        form.leltsz->setTag(tag);
        EXPECT_TRUE(l->mentes());
    }
    EXPECT_TRUE(boxes.boxes().isEmpty());

    // A type not listed in t_leirotipus names no table.
    form.leltsz->setTag(QString::number(nemLeiro));
    EXPECT_FALSE(l->mentes());
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, "Hiba!");
    EXPECT_TRUE(cn().dialect().tableExists(cn(), QStringLiteral("t_vidrol")));

    // With no value column the row holds the asset id alone.
    const qlonglong id = eszkoz(QStringLiteral("E-0005"), QStringLiteral("Epulet"));
    form.leltsz->setTag(QString::number(id));
    EXPECT_TRUE(l->mentes());
    EXPECT_EQ(darab(id), 1);
    // Only the asset id is written; alapterulet still reads 0.00 while the other five columns are
    // NULL.
    EXPECT_EQ(sor(id), (QStringList{"NULL", "NULL", "0.00", "NULL", "NULL", "NULL"}));
}

VIDROL_ENGINES(LeiroMentes);

} // namespace
