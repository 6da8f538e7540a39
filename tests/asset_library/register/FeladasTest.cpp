// The posting call as the register assembles it.

#include "asset_library/ModVidroldll.h"
#include "asset_library/register/Feladas.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace feladas;

namespace {

// Keeps the parameter order, so the test can compare the whole sequence.
QStringList nevek(const ado::Params& p)
{
    QStringList out;
    for (const ado::Param& a : p)
        out << a.name;
    return out;
}

// The first parameter of that name wins; an absent name gives an invalid QVariant, which equals no
// expected value.
QVariant ertek(const ado::Params& p, const QString& nev)
{
    for (const ado::Param& a : p)
        if (a.name == nev)
            return a.value;
    return QVariant();
}

class FeladasTest : public ::testing::Test {
protected:
    // Number texts are parsed with the Hungarian separators set here, such as the comma in "1
    // 234,5".
    void SetUp() override
    {
        ModVidroldll::setUserLocale(QLocale(QLocale::Hungarian, QLocale::Hungary));
        ModVidroldll::computeLocaleCharacters();
    }
    void TearDown() override
    {
        ModVidroldll::resetUserLocale();
        ModVidroldll::computeLocaleCharacters();
    }
};

// The journal: ten leading columns, then posting columns, one without a
// field and one whose field is a date.
const QStringList kForgalom = {"id",   "torzs_id", "termek_id", "mn",     "datum",    "bizsz", "leltsz",
                               "nev",  "stno",     "rogzitve",  "meret",  "fsz",      "brutto", "nincs_mezo",
                               "ecskulcs", "beszdat", "menny"};

} // namespace

TEST_F(FeladasTest, HeaderThenPostingColumnsWithFieldsThenOperator)
{
    // Each field is a type and a text. A "d" field is sent as its text; an "n" field or one with
    // an empty type is parsed as a number.
    QHash<QString, Mezo> mezok = {
        {"meret", {"s", "  30x40 "}}, {"fsz", {"s", "161"}},     {"brutto", {"", "1 234,5"}},
        {"ecskulcs", {"n", ""}},      {"beszdat", {"d", "2026.03.01"}}, {"menny", {"n", "1\u00a0000"}},
        // Columns among the first ten are never sent, whatever a field holds.
        {"bizsz", {"s", "X"}},        {"nev", {"s", "Y"}},       {"datum", {"d", "2000.01.01"}},
    };
    // The header values in parameter order. termekid goes out as the text "0", not as a number.
    const Fejlec f{"00", " B-1 ", "0", "", "0", "L-0001", "2026.03.01", "", "0", "", " Kávéfőző "};
    // Parameters are built as the ten header names, then the posting columns in journal order,
    // then kezelo_id. A posting column is skipped when the lookup gives it no field, as with
    // nincs_mezo.
    const ado::Params p = parameterek(f, kForgalom,
                                      [&](const QString& o) -> std::optional<Mezo> {
                                          auto it = mezok.constFind(o);
                                          if (it == mezok.constEnd())
                                              return std::nullopt;
                                          return *it;
                                      },
                                      70000);
    // nincs_mezo is missing here because the lookup returned nullopt for it.
    EXPECT_EQ(nevek(p), (QStringList{"mn", "bizsz", "termekid", "termek", "leltszid", "leltsz", "datum", "megjegyzes",
                                     "menny0", "raktar0", "nev", "meret", "fsz", "brutto", "ecskulcs", "beszdat",
                                     "menny", "kezelo_id"}));
    // Texts go untrimmed, as texts.
    EXPECT_EQ(ertek(p, "bizsz"), QVariant(QStringLiteral(" B-1 ")));
    EXPECT_EQ(ertek(p, "nev"), QVariant(QStringLiteral(" Kávéfőző ")));
    EXPECT_EQ(ertek(p, "meret"), QVariant(QStringLiteral("  30x40 ")));
    EXPECT_EQ(ertek(p, "termekid").typeId(), QMetaType::QString);
    EXPECT_EQ(ertek(p, "beszdat"), QVariant(QStringLiteral("2026.03.01")));
    // Numbers: grouping out, decimal point, empty as 0.
    EXPECT_EQ(ertek(p, "brutto"), QVariant(QStringLiteral("1234.5")));
    // An empty number text becomes the integer 0.
    EXPECT_EQ(ertek(p, "ecskulcs"), QVariant(qlonglong(0)));
    EXPECT_EQ(ertek(p, "menny"), QVariant(qlonglong(1000)));
    // menny0 comes from the header, not from the posting "menny" field.
    EXPECT_EQ(ertek(p, "menny0"), QVariant(qlonglong(0)));
    // The operator id passed as the last argument goes out as a 32-bit integer.
    EXPECT_EQ(ertek(p, "kezelo_id"), QVariant(qint32(70000)));
}

TEST_F(FeladasTest, NumberTexts)
{
    // Whole numbers become qlonglong. A number with decimals, or one too large for qlonglong,
    // becomes a decimal string with a point instead.
    const struct {
        const char* szoveg;
        QVariant ertek;
    } esetek[] = {
        {"", qlonglong(0)},
        {"0", qlonglong(0)},
        {"-150", qlonglong(-150)},
        {"1 234 567", qlonglong(1234567)},
        // Others as exact decimal text, never through a double.
        {"12,5", QStringLiteral("12.5")},
        {"333,333333333333", QStringLiteral("333.333333333333")},
        {"12345678901234567890", QStringLiteral("12345678901234567890")},
        {"9 999 999 999 999,99", QStringLiteral("9999999999999.99")},
    };
    for (const auto& e : esetek) {
        const QVariant v = szamErtek(QString::fromUtf8(e.szoveg));
        // The type is compared separately, because QVariant equality alone could match a number
        // against a string.
        EXPECT_EQ(v.typeId(), e.ertek.typeId()) << e.szoveg;
        EXPECT_EQ(v, e.ertek) << e.szoveg;
    }
}

TEST_F(FeladasTest, PostingColumnsStartAtTheEleventh)
{
    // The first ten columns are skipped, so the first posting column is "meret".
    EXPECT_EQ(feladasiOszlopok(kForgalom).first(), QStringLiteral("meret"));
    // A journal of exactly ten columns leaves no posting column.
    EXPECT_TRUE(feladasiOszlopok(kForgalom.mid(0, 10)).isEmpty());
}
