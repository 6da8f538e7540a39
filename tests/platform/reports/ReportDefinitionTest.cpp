/*
 * Checks parsing of the report definition text: bracketed sections of "key = value" lines with #
 * comments, and values given in Hungarian or English. Bands are kept in the order written, and
 * errors must name the file and the place of the mistake. The last test covers template references
 * inside braces, an optional format after "|", and doubled braces that stand for literal ones.
 */
#include "platform/reports/ReportDefinition.h"

#include <gtest/gtest.h>

using namespace reports;

TEST(ReportDefinition, ReadsSectionsAndBandsInOrder)
{
    const ReportDefinition def = ReportDefinition::parse(QStringLiteral(
        "# megjegyzés\n"
        "[report]\ntitle = Próba\norientation = fekvő\nmargins = 10 11 12 13\nsize = 8\n"
        "[header]\nleft = {Vallalatnev}\nline = nem\n"
        "[text]\nalign = középre\nbold = igen\nline = CÍM\nline = alcím\n"
        "[fields]\ncolumns = 2\nfield = Leltári szám: | {leltsz}\n"
        "[table]\nwidths = 50 30\nalign = left right\nheader = | Érték\nrow = Bruttó | {brutto|#,##0}\n"
        "[detail]\ncolumn = Dátum | {datum} | 20\ncolumn = Összeg | {brutto|#,##0} | 30 | jobbra | total\ntotals = Összesen\n"
        "[signatures]\nsign = Átadó\nsign = Átvevő\n"));
    EXPECT_EQ(def.title, QStringLiteral("Próba"));
    EXPECT_EQ(def.orientation, QPageLayout::Landscape);
    EXPECT_EQ(def.margins, QMarginsF(10, 11, 12, 13));
    ASSERT_TRUE(def.header);
    EXPECT_FALSE(def.header->line);
    EXPECT_FALSE(def.footer);
    // [report] and [header] only set properties, so the seven sections give five bands.
    ASSERT_EQ(def.bands.size(), 5);
    const auto& text = std::get<TextBand>(def.bands[0]);
    EXPECT_EQ(text.lines, QStringList({QStringLiteral("CÍM"), QStringLiteral("alcím")}));
    EXPECT_EQ(text.align, Align::Center);
    // A field splits at "|" into a label and a template.
    EXPECT_EQ(std::get<FieldsBand>(def.bands[1]).fields[0].second, QStringLiteral("{leltsz}"));
    EXPECT_EQ(std::get<TableBand>(def.bands[2]).rows[0][1], QStringLiteral("{brutto|#,##0}"));
    const auto& detail = std::get<DetailBand>(def.bands[3]);
    ASSERT_EQ(detail.columns.size(), 2);
    EXPECT_TRUE(detail.columns[1].total);
    EXPECT_EQ(detail.columns[1].align, Align::Right);
    EXPECT_EQ(std::get<SignaturesBand>(def.bands[4]).names.size(), 2);
}

// Each malformed text must throw an Error whose description holds the given hint and the file
// name. The cases are an unknown section or key, a key before any section, an unclosed or empty
// reference, a column without a template, a total column over more than one field, a row with
// fewer cells than widths, a non-numeric size and a field without "|".
TEST(ReportDefinition, MistakesNameTheFileAndLine)
{
    struct C {
        const char* text;
        const char* mentions;
    };
    const C cases[] = {
        {"[report]\ntitle = x\n[nincsilyen]\n", "3. sor"},
        {"[report]\nszin = kék\n", "szin"},
        {"title = x\n", "1. sor"},
        {"[text]\nline = {nev\n", "Lezáratlan"},
        {"[text]\nline = {{x}} { | 0}\n", "Üres hivatkozás"},
        {"[detail]\ncolumn = Csak fejléc\n", "column"},
        {"[detail]\ncolumn = Ö | {a}-{b} | 20 | right | total\n", "egy mező"},
        {"[table]\nwidths = 10 20\nrow = egy\n", "2 cellája"},
        {"[report]\nsize = kilenc\n", "szám kell"},
        {"[fields]\nfield = csak felirat\n", "field"},
    };
    for (const auto& c : cases) {
        try {
            ReportDefinition::parse(QString::fromUtf8(c.text), QStringLiteral("/x/listak/Proba.rpt"));
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const Error& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.mentions))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("Proba.rpt"))) << e.description().toStdString();
        }
    }
}

TEST(ReportDefinition, TemplatesAndEscapedBraces)
{
    const auto refs = references(QStringLiteral("{a} és {+b-c|#,##0} {{nem}} {d?}"));
    // Doubled braces are not a reference, so three remain: a, +b-c and d?.
    ASSERT_EQ(refs.size(), 3);
    EXPECT_EQ(refs[1].name, QStringLiteral("+b-c"));
    EXPECT_EQ(refs[1].format, QStringLiteral("#,##0"));
    // Each reference is replaced by the callback's result, and doubled braces become single ones.
    EXPECT_EQ(expand(QStringLiteral("x{a}y {{z}}"), [](const Reference& r) { return r.name.toUpper(); }),
              QStringLiteral("xAy {z}"));
}
