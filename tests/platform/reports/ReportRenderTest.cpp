/*
 * Renders report definitions against in-memory recordsets into PDF files, then checks the text
 * extracted from those files. The RenderTest fixture parses a definition, builds a ReportRenderer
 * over the recordset and parameters, validates it and writes a numbered PDF into a temporary
 * directory, keeping the page count the printer returns. Tests then read the PDF back through
 * pdftext and look for expected strings, whole lines or page counts. The preview test works
 * differently: it drives ReportPrinter::Nyomtatas, whose modal preview dialog is inspected and
 * closed by a zero-delay timer.
 */
#include "PdfText.h"

#include "platform/ado/Recordset.h"
#include "platform/money/Money.h"
#include "platform/reports/ListaNyomtato.h"
#include "platform/reports/ReportDefinition.h"
#include "platform/reports/ReportPrinter.h"
#include "platform/reports/ReportRenderer.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace reports;

namespace {

// Builds n rows whose date is i days after a fixed start, whose name carries accented letters and
// whose amount is 1000 × i. For n = 3 the amounts are 1 000, 2 000 and 3 000, which sum to 6 000.
// For n = 0 the fields are still defined but there are no rows.
ado::Recordset items(int n)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= n; ++i)
        rows.append({QDate(2024, 1, 1).addDays(i), QStringLiteral("Tétel %1 – árvíztűrő").arg(i), 1000.0 * i});
    // Each field is given as name, ado type and size; the date and numeric types decide how
    // formatValue prints the values.
    return ado::Recordset({{QStringLiteral("datum"), ado::adDBDate, 0},
                           {QStringLiteral("nev"), ado::adVarChar, 50},
                           {QStringLiteral("osszeg"), ado::adNumeric, 18}},
                          rows);
}

// Placeholders in braces name a recordset field or a parameter, and an optional pattern follows
// '|'. By the first test's expectations, a '+' before a field gives its running sum, so in the
// closing text it yields the grand total. A column line splits on '|' into heading, expression, a
// number, alignment and an optional total flag. "totals" labels the total row, and "empty" is the
// text printed when there are no rows.
const char* kDefinition = R"(
[report]
title = Próba lista
[header]
left = {Vallalatnev}
right = {Cim}
[footer]
right = {Oldal}. oldal / {Oldalak}
[text]
line = Időszak: {Idoszak}
[detail]
column = Dátum | {datum} | 25
column = Megnevezés | {nev} | 70
column = Összeg | {osszeg|#,##0} | 30 | right | total
column = Egyenleg | {+osszeg|#,##0} | 30 | right
totals = Összesen
empty = Nincs adat.
[text]
line = Végösszeg: {+osszeg|#,##0} Ft
)";

class RenderTest : public ::testing::Test {
protected:
    // Validation comes before rendering, so a definition with unknown references throws before any
    // PDF is written. The ++n gives each call its own file (out1.pdf, out2.pdf, …), so several
    // renders in one test never overwrite each other.
    QString render(const QString& definition, const ado::Recordset& rs, const QHash<QString, QString>& params,
                   bool headerFooter = true)
    {
        ReportRenderer r(ReportDefinition::parse(definition), rs, params, headerFooter);
        r.validate();
        const QString pdf = dir.filePath(QStringLiteral("out%1.pdf").arg(++n));
        pages = ReportPrinter::renderPdf(r, pdf);
        return pdf;
    }
    // The temporary directory, and every PDF in it, goes away with the fixture.
    QTemporaryDir dir;
    int n = 0;
    int pages = 0;
};

} // namespace

TEST_F(RenderTest, RowsParametersRunningSumsAndTotals)
{
    // The keys are spelled "{@Vallalatnev}" and "{Idoszak}" here, while the next test uses bare
    // names. Both must fill the same placeholders, so the renderer has to match braced,
    // '@'-prefixed and bare keys alike.
    const QString pdf = render(QString::fromUtf8(kDefinition), items(3),
                               {{QStringLiteral("{@Vallalatnev}"), QStringLiteral("Kovács és Társa Bt.")},
                                {QStringLiteral("{Idoszak}"), QStringLiteral("2024. január")}});
    EXPECT_EQ(pages, 1);
    const QString t = pdftext::text(pdf);
    // The date is expected in the default form with a trailing dot, and the footer pattern in the
    // definition must resolve to "1. oldal / 1" on a single-page report.
    for (const char* s : {"Kovács és Társa Bt.", "Próba lista", "Időszak: 2024. január", "2024.01.02.",
                          "Tétel 1 – árvíztűrő", "Tétel 3 – árvíztűrő", "1. oldal / 1", "Végösszeg: 6 000 Ft"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    // Running balance 1 000, 3 000, 6 000 beside the items, and the total.
    const QStringList lines = t.split(QLatin1Char('\n'));
    // Returns the first extracted line containing s, with its whitespace collapsed. simplified()
    // also turns the non-breaking grouping blank into an ordinary space, so "2 000" matches.
    // Returns an empty string when no line contains s.
    const auto lineWith = [&](const QString& s) {
        for (const QString& l : lines)
            if (l.contains(s))
                return l.simplified();
        return QString();
    };
    // Item 2's row must end with its own amount (2 000) followed by the running balance, 1 000 + 2
    // 000 = 3 000.
    EXPECT_TRUE(lineWith(QStringLiteral("Tétel 2")).endsWith(QStringLiteral("2 000 3 000")))
        << lineWith(QStringLiteral("Tétel 2")).toStdString();
    EXPECT_TRUE(lineWith(QStringLiteral("Összesen")).endsWith(QStringLiteral("6 000")));
}

TEST_F(RenderTest, LongListsBreakIntoPagesWithHeadingsAndPageNumbers)
{
    // 120 rows force several pages. Vallalatnev is passed as an empty value to check that an empty
    // parameter still renders.
    const QString pdf = render(QString::fromUtf8(kDefinition), items(120),
                               {{QStringLiteral("Idoszak"), QStringLiteral("2024")}, {QStringLiteral("Vallalatnev"), {}}});
    // ASSERT rather than EXPECT, because every later check depends on there being at least three
    // pages.
    ASSERT_GE(pages, 3);
    // The page count the renderer reports must agree with the number of pages actually in the
    // file.
    EXPECT_EQ(pdftext::pages(pdf), pages);
    const QString t = pdftext::text(pdf);
    // "Megnevezés" occurs only as a column heading, so counting it proves the headings are
    // repeated on each page exactly once.
    EXPECT_EQ(t.count(QStringLiteral("Megnevezés")), pages) << "the headings on every page";
    // The last page's footer shows the page total, and so does the first page's footer (checked
    // below), so {Oldalak} is known before page one is drawn.
    EXPECT_TRUE(t.contains(QStringLiteral("%1. oldal / %1").arg(pages)));
    EXPECT_TRUE(t.contains(QStringLiteral("Tétel 120 – árvíztűrő")));
    // The grand total works out as 1000 × (120 × 121 / 2) = 7 260 000.
    EXPECT_TRUE(t.contains(QStringLiteral("7 260 000"))) << "1000 × (1 + … + 120)";
    EXPECT_TRUE(t.contains(QStringLiteral("1. oldal / %1").arg(pages)));
}

TEST_F(RenderTest, EmptyRowsAndHeaderSwitchedOff)
{
    // Zero rows with the header and footer switched off through the fourth argument of render.
    const QString pdf = render(QString::fromUtf8(kDefinition), items(0),
                               {{QStringLiteral("Vallalatnev"), QStringLiteral("Cég Kft.")}, {QStringLiteral("Idoszak"), {}}},
                               false);
    const QString t = pdftext::text(pdf);
    EXPECT_TRUE(t.contains(QStringLiteral("Nincs adat.")));
    EXPECT_FALSE(t.contains(QStringLiteral("Cég Kft."))) << "no page header";
    // "oldal" comes only from the footer pattern, so its absence shows the footer was suppressed
    // too.
    EXPECT_FALSE(t.contains(QStringLiteral("oldal")));
}

TEST_F(RenderTest, ExpressionsMappingsAndOptionalFields)
{
    // A single row whose one-character text field holds "2", used as the key into a value mapping.
    const ado::Recordset rs({{QStringLiteral("brutto"), ado::adNumeric, 18},
                             {QStringLiteral("ecs"), ado::adNumeric, 18},
                             {QStringLiteral("leirmod"), ado::adVarChar, 1}},
                            {{1500000.0, 250000.0, QStringLiteral("2")}});
    // The first line subtracts one field from another inside a placeholder. The second maps values
    // through "key=text" pairs separated by ';', with an empty key as the fallback. The third
    // names a field that does not exist, but the trailing '?' makes it optional, so validate()
    // accepts it and it renders empty.
    const QString pdf = render(QStringLiteral("[text]\nline = Nettó: {brutto-ecs|#,##0} Ft\n"
                                              "line = Mód: {leirmod|1=százalékos;2=évek szerint;=százalékos}\n"
                                              "line = Hiányzó: [{nincs?}]\n"),
                               rs, {});
    const QString t = pdftext::text(pdf);
    // 1 500 000 − 250 000 = 1 250 000, grouped with blanks by the pattern.
    EXPECT_TRUE(t.contains(QStringLiteral("Nettó: 1 250 000 Ft"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Mód: évek szerint")));
    EXPECT_TRUE(t.contains(QStringLiteral("Hiányzó: []")));
}

TEST_F(RenderTest, UnknownReferencesAreNamed)
{
    // nev exists in the recordset. nincs1 and nincs2 do not, and the second is buried inside a
    // running-sum subtraction expression, so the reference scan has to look inside expressions.
    ReportRenderer r(ReportDefinition::parse(QStringLiteral("[text]\nline = {nev} {nincs1} {+nincs2-osszeg}\n")), items(1), {});
    try {
        r.validate();
        ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("nincs1")));
        EXPECT_TRUE(e.description().contains(QStringLiteral("nincs2")));
        // The error must list only the unknown names; the known field nev must not appear among
        // them.
        EXPECT_FALSE(e.description().contains(QStringLiteral("nev,")));
    }
}

TEST_F(RenderTest, ThePreviewShowsThePagesAndReturnsWhenClosed)
{
    // Nyomtatas takes a definition file name, so the shared definition is written to a .rpt file
    // first.
    QFile f(dir.filePath(QStringLiteral("Proba.rpt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kDefinition);
    f.close();
    int previewPages = -1;
    // A zero-delay single shot fires once an event loop runs, which happens inside the modal
    // preview's own loop. The lambda therefore finds the dialog as the active modal widget, checks
    // it, and rejects it so that Nyomtatas can return.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        // The dialog's title comes from the report's title line.
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Próba lista"));
        if (auto* w = dlg->findChild<QPrintPreviewWidget*>())
            previewPages = w->pageCount();
        // The dialog must carry an action with the object name "MentesPdf".
        EXPECT_NE(dlg->findChild<QAction*>(QStringLiteral("MentesPdf")), nullptr);
        dlg->reject();
    });
    ReportPrinter printer;
    printer.setKimenet(Elonezet);
    ado::Recordset rs = items(2);
    // makeParameterArray(1) makes room for one name and value pair; [1][1] receives the
    // placeholder name and [2][1] its value.
    ParameterArray pairs = makeParameterArray(1);
    pairs[1][1] = QStringLiteral("{Idoszak}");
    pairs[2][1] = QStringLiteral("2024");
    printer.Nyomtatas(rs, f.fileName(), pairs, QStringList(10, QString()), 25);
    // previewPages stays −1 if the lambda never found a preview widget, so this check also proves
    // that the dialog was opened.
    EXPECT_EQ(previewPages, 1);
}

// Amounts are summed and subtracted exactly: at 45 000 billion forints a
// double no longer holds every fillér, so 0,01 added twice would be lost.
TEST_F(RenderTest, AmountTotalsAreExact)
{
    // Parses text with a decimal comma into an exact Money value and wraps it in a QVariant, the
    // form the recordset stores amounts in.
    const auto amount = [](const char* text) { return money::Money::parse(QString::fromUtf8(text)).toVariant(); };
    const ado::Recordset rs({{QStringLiteral("nev"), ado::adVarChar, 20},
                             {QStringLiteral("brutto"), ado::adNumeric, 19, 18, 2},
                             {QStringLiteral("ecs"), ado::adNumeric, 19, 18, 2}},
                            {{QStringLiteral("Első"), amount("45035996273704,97"), amount("0,01")},
                             {QStringLiteral("Második"), amount("0,01"), amount("0,02")},
                             {QStringLiteral("Harmadik"), amount("0,01"), amount("0")}});
    const QString pdf = render(QStringLiteral("[detail]\n"
                                              "column = Név | {nev} | 30\n"
                                              "column = Bruttó | {brutto|#,##0.00} | 50 | right | total\n"
                                              "totals = Összesen\n"
                                              "[text]\n"
                                              "line = Nettó: {brutto-ecs|#,##0.00}\n"
                                              "line = Mind: {+brutto|#,##0.00}\n"),
                               rs, {});
    const QString t = pdftext::text(pdf).simplified();
    // The total row must read 45 035 996 273 704,97 + 0,01 + 0,01 = …,99 with nothing lost.
    EXPECT_TRUE(t.contains(QStringLiteral("Összesen 45 035 996 273 704,99"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Mind: 45 035 996 273 704,99"))) << t.toStdString();
    // 45 035 996 273 704,97 − 0,01 = …,96; only exact arithmetic keeps that last fillér.
    EXPECT_TRUE(t.contains(QStringLiteral("Nettó: 45 035 996 273 704,96"))) << t.toStdString();
}
