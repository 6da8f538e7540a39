/*
 * Renders shipped report definitions from the listak folder over hand-built recordsets shaped like
 * the voucher and card query results. Each result is written to a PDF and read back with the
 * pdftext helpers. The tests check the page count, the expected texts, and that the amounts of one
 * column share a right edge within 0.6 points. Words from the PDF are merged into tokens where
 * only a grouping blank separates them, so a number like "1 256 800" is found whole. Setting
 * VIDROL_REPORT_SAMPLES keeps a copy of every rendered PDF for inspection.
 */
#include "PdfText.h"

#include "platform/ado/Recordset.h"
#include "platform/reports/ReportDefinition.h"
#include "platform/reports/ReportPrinter.h"
#include "platform/reports/ReportRenderer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "TestDb.h"
#include <algorithm>
#include <cmath>

// The shipped definitions of listak/ over realistic rows, as the voucher
// and card procedures give them.

using namespace reports;

namespace {

// Definitions are read from the source tree rather than from an installed copy.
QString listak(const QString& file)
{
    return QDir(testdb::sourceDir()).filePath(QStringLiteral("listak/") + file);
}

// Words of one line joined where only a grouping blank parts them.
struct Token {
    // The merged words, joined with single blanks.
    QString text;
    // The right edge of the last word merged in, in points. The column checks compare this value.
    double right = 0;
    // The vertical centre of the first word, used to decide whether a later word stands on the
    // same line.
    double y = 0;
    int page = 0;
};

// Sorts words into reading order. Each word then joins the previous token when it is on the same
// page, its centre lies within 1 point of the token's line, and it starts less than 3.5 points
// after the token's right edge. A wider gap, such as the one between table columns, starts a new
// token.
QList<Token> tokens(QList<pdftext::Word> words)
{
    std::sort(words.begin(), words.end(), [](const pdftext::Word& a, const pdftext::Word& b) {
        if (a.page != b.page)
            return a.page < b.page;
        // Centres less than 1 point apart count as one line and are ordered left to right.
        if (std::fabs(a.box.center().y() - b.box.center().y()) >= 1.0)
            return a.box.center().y() < b.box.center().y();
        return a.box.left() < b.box.left();
    });
    QList<Token> out;
    for (const pdftext::Word& w : words) {
        if (!out.isEmpty()) {
            Token& last = out.last();
            const bool sameLine = last.page == w.page && std::fabs(last.y - w.box.center().y()) < 1.0;
            // A gap of 3.5 points is wider than a grouping blank but narrower than the space
            // between columns.
            if (sameLine && w.box.left() - last.right < 3.5) {
                last.text += QLatin1Char(' ') + w.text;
                last.right = w.box.right();
                continue;
            }
        }
        out.append({w.text, w.box.right(), w.box.center().y(), w.page});
    }
    return out;
}

// Returns the tokens with exactly this text, in reading order, so index 0 is the topmost and
// leftmost match.
QList<Token> find(const QList<Token>& ts, const QString& text)
{
    QList<Token> out;
    for (const Token& t : ts)
        if (t.text == text)
            out.append(t);
    return out;
}

// Keeps the PDF where VIDROL_REPORT_SAMPLES points (to look at it).
void keep(const QString& pdf, const QString& name)
{
    const QString folder = qEnvironmentVariable("VIDROL_REPORT_SAMPLES");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // QFile::copy does not overwrite, so an older sample is removed first.
    QFile::remove(QDir(folder).filePath(name));
    QFile::copy(pdf, QDir(folder).filePath(name));
}

ado::Recordset voucherRows()
{
    // Field names, ADO types and sizes. The values in row must follow the same order.
    const QList<ado::FieldInfo> fields = {
        {QStringLiteral("id"), ado::adInteger, 4},          {QStringLiteral("mn"), ado::adVarChar, 2},
        {QStringLiteral("mnev"), ado::adVarChar, 50},       {QStringLiteral("datum"), ado::adDBDate, 0},
        {QStringLiteral("bizsz"), ado::adVarChar, 50},      {QStringLiteral("leltsz"), ado::adVarChar, 15},
        {QStringLiteral("nev"), ado::adVarChar, 50},        {QStringLiteral("meret"), ado::adVarChar, 50},
        {QStringLiteral("termek"), ado::adVarChar, 15},     {QStringLiteral("jegyzszam"), ado::adVarChar, 15},
        {QStringLiteral("beszdat"), ado::adDBDate, 0},      {QStringLiteral("menny"), ado::adNumeric, 18},
        {QStringLiteral("raktar"), ado::adVarChar, 4},      {QStringLiteral("fsz"), ado::adVarChar, 8},
        {QStringLiteral("ecsfsz"), ado::adVarChar, 8},      {QStringLiteral("ktgfsz"), ado::adVarChar, 8},
        {QStringLiteral("fsz_esz"), ado::adVarChar, 8},     {QStringLiteral("szervezet"), ado::adVarChar, 5},
        {QStringLiteral("munkaszam"), ado::adVarChar, 11},  {QStringLiteral("dzm"), ado::adVarChar, 11},
        {QStringLiteral("leirmod"), ado::adVarChar, 1},     {QStringLiteral("brutto"), ado::adNumeric, 18},
        {QStringLiteral("brutto_egyeb"), ado::adNumeric, 18}, {QStringLiteral("maradvany"), ado::adNumeric, 18},
        {QStringLiteral("ecskulcs"), ado::adNumeric, 7},    {QStringLiteral("adokulcs"), ado::adNumeric, 7},
        {QStringLiteral("egyebkulcs"), ado::adNumeric, 7},  {QStringLiteral("ecs"), ado::adNumeric, 18},
        {QStringLiteral("ecsado"), ado::adNumeric, 18},     {QStringLiteral("ecsegyeb"), ado::adNumeric, 18},
        {QStringLiteral("megjegyzes"), ado::adVarChar, 50},
    };
    // One activation voucher: gross 1 256 800 on both tracks, residual 125 680, and rates of 14,5,
    // 14,5 and 20.
    const QVariantList row = {
        1187, QStringLiteral("00"), QStringLiteral("Aktiválás"), QDate(2024, 3, 15), QStringLiteral("AKT-2024/017"),
        QStringLiteral("G-00412"), QStringLiteral("Ütvefúró gép, akkumulátoros"), QStringLiteral("18 V, 2 akku"),
        QStringLiteral("T-5531"), QStringLiteral("28/12"), QDate(2024, 3, 4), 1.0, QStringLiteral("R01"),
        QStringLiteral("1321"), QStringLiteral("1391"), QStringLiteral("571"), QStringLiteral("4541"),
        QStringLiteral("SZ01"), QStringLiteral("M-2024-03"), QStringLiteral("D0042"), QStringLiteral("1"),
        1256800.0, 1256800.0, 125680.0, 14.5, 14.5, 20.0, 0.0, 0.0, 0.0,
        QStringLiteral("Szállító: Szerszám-Ügynökség Kft., számla 2024/00318"),
    };
    return ado::Recordset(fields, {row});
}

ado::Recordset cardRows()
{
    const QList<ado::FieldInfo> fields = {
        {QStringLiteral("idd"), ado::adInteger, 4},    {QStringLiteral("datum"), ado::adDBDate, 0},
        {QStringLiteral("mn"), ado::adVarChar, 2},     {QStringLiteral("mnev"), ado::adVarChar, 50},
        {QStringLiteral("bizsz"), ado::adVarChar, 50}, {QStringLiteral("leltsz"), ado::adVarChar, 15},
        {QStringLiteral("nev"), ado::adVarChar, 50},   {QStringLiteral("menny"), ado::adNumeric, 18},
        {QStringLiteral("brutto"), ado::adNumeric, 18}, {QStringLiteral("ecs"), ado::adNumeric, 18},
        {QStringLiteral("ecsnem"), ado::adVarChar, 30},
    };
    QList<QVariantList> rows;
    const QString leltsz = QStringLiteral("J-0107");
    const QString nev = QStringLiteral("Személygépkocsi, Škoda Octavia");
    const QString nem = QStringLiteral("Számviteli értékcsökkenés");
    rows.append({501, QDate(2023, 2, 10), QStringLiteral("00"), QStringLiteral("Aktiválás"), QStringLiteral("AKT-2023/004"),
                 leltsz, nev, 1.0, 9850000.0, 0.0, nem});
    // Yearly depreciation is 20 % of 9 850 000, which is 1 970 000. In 2023 it is prorated by days
    // over 365, so 140 days give 755 616 and 184 days give 993 096.
    const double yearly = 9850000.0 * 0.20;
    int id = 610;
    rows.append({id++, QDate(2023, 6, 30), QStringLiteral("99"), QStringLiteral("Értékcsökkenés elszámolása"),
                 QStringLiteral("ÉCS 2023/1"), leltsz, nev, 0.0, 0.0, std::round(yearly * 140 / 365), nem});
    rows.append({id++, QDate(2023, 12, 31), QStringLiteral("99"), QStringLiteral("Értékcsökkenés elszámolása"),
                 QStringLiteral("ÉCS 2023/2"), leltsz, nev, 0.0, 0.0, std::round(yearly * 184 / 365), nem});
    for (int m = 1; m <= 9; ++m) {
        // The 412 500 extension is placed before April's depreciation row. The gross balance then
        // totals 10 262 500, which the card test expects to see.
        if (m == 4)
            rows.append({id++, QDate(2024, 4, 2), QStringLiteral("40"), QStringLiteral("Bővítés, felújítás"),
                         QStringLiteral("SZ-2024/1187"), leltsz, nev, 0.0, 412500.0, 0.0, nem});
        // Finds the last day of month m by moving one month on from the first and one day back,
        // giving 2024-02-29 for m = 2.
        const QDate end = QDate(2024, m, 1).addMonths(1).addDays(-1);
        // 2024 is a leap year, so a month's share is its days over 366. From April on, the base
        // includes the extension: April gives 10 262 500 × 0,2 × 30 / 366 ≈ 168 238.
        rows.append({id++, end, QStringLiteral("99"), QStringLiteral("Értékcsökkenés elszámolása"),
                     QStringLiteral("ÉCS 2024/%1").arg(m), leltsz, nev, 0.0, 0.0,
                     std::round((9850000.0 + (m >= 4 ? 412500.0 : 0.0)) * 0.20 * end.day() / 366), nem});
    }
    return ado::Recordset(fields, rows);
}

class ListakTest : public ::testing::Test {
protected:
    // Loads the definition and binds the {@Vallalatnev} parameter to a company name. It then
    // validates, prints into the temporary folder and stores the page count in pages.
    QString render(const QString& file, const ado::Recordset& rs, const QString& sample)
    {
        ReportRenderer r(ReportDefinition::load(listak(file)), rs,
                         {{QStringLiteral("{@Vallalatnev}"), QStringLiteral("Déli Építőipari és Szolgáltató Kft.")}});
        r.validate();
        const QString pdf = dir.filePath(sample);
        pages = ReportPrinter::renderPdf(r, pdf);
        keep(pdf, sample);
        return pdf;
    }
    QTemporaryDir dir;
    int pages = 0;
};

} // namespace

TEST_F(ListakTest, ActivationVoucher)
{
    const QString pdf = render(QStringLiteral("T_aktivalasi_jkonyv.rpt"), voucherRows(), QStringLiteral("aktivalasi_jkonyv.pdf"));
    // The voucher fits on one page. Dates appear as yyyy.MM.dd. with a trailing dot.
    EXPECT_EQ(pages, 1);
    const QString t = pdftext::text(pdf);
    for (const char* s : {"AKTIVÁLÁSI JEGYZŐKÖNYV", "Déli Építőipari és Szolgáltató Kft.", "AKT-2024/017", "G-00412",
                          "Ütvefúró gép, akkumulátoros", "2024.03.15.", "2024.03.04.", "lineáris, százalékos",
                          "Szerszám-Ügynökség Kft.", "Átadó", "Átvevő", "Jóváhagyta", "1. oldal / 1"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();

    // The amounts of the value table line up on the right, per column.
    const QList<Token> ts = tokens(pdftext::words(pdf));
    const QList<Token> gross = find(ts, QStringLiteral("1 256 800"));
    // Gross appears on three tracks and, with no depreciation yet, again as the net value on each
    // track.
    ASSERT_EQ(gross.size(), 6) << "gross on three tracks, and the same net value with no depreciation yet";
    const QList<Token> rates = find(ts, QStringLiteral("14,50"));
    ASSERT_EQ(rates.size(), 2);
    const QList<Token> other = find(ts, QStringLiteral("20,00"));
    ASSERT_EQ(other.size(), 1);
    const QList<Token> residual = find(ts, QStringLiteral("125 680"));
    ASSERT_EQ(residual.size(), 1);
    // Column "Számvitel": gross, residual, rate, net.
    EXPECT_NEAR(gross[0].right, residual[0].right, 0.6);
    EXPECT_NEAR(gross[0].right, rates[0].right, 0.6);
    EXPECT_NEAR(gross[0].right, gross[3].right, 0.6);
    EXPECT_NEAR(gross[1].right, rates[1].right, 0.6);
    // Column "Egyéb": gross, the rate 20,00 and net.
    EXPECT_NEAR(gross[2].right, other[0].right, 0.6);
    EXPECT_NEAR(gross[2].right, gross[5].right, 0.6);
}

// The net value on each row is the running gross total less the running depreciation.
TEST_F(ListakTest, AssetCardWithRunningBalances)
{
    const ado::Recordset rs = cardRows();
    const QString pdf = render(QStringLiteral("T_Vidrol_karton.rpt"), rs, QStringLiteral("vidrol_karton.pdf"));
    EXPECT_EQ(pages, 1);
    const QString t = pdftext::text(pdf);
    for (const char* s : {"TÁRGYI ESZKÖZ KARTON", "Számviteli értékcsökkenés", "J-0107", "Személygépkocsi, Škoda Octavia",
                          "Bővítés, felújítás", "Értékcsökkenés elszámolása", "Összesen", "10 262 500"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();

    // The net value column: the gross balance less accumulated depreciation, row by row.
    double gross = 0, dep = 0;
    QList<Token> net;
    const QList<Token> ts = tokens(pdftext::words(pdf));
    for (int r = 0; r < rs.recordCount(); ++r) {
        // Columns 8 and 9 are brutto and ecs in cardRows' field order.
        gross += rs.at(r, 8).toDouble();
        dep += rs.at(r, 9).toDouble();
        // The result is truncated to whole forints and grouped by threes from the right. For
        // "9850000" a blank goes in at 4 and then at 1, giving "9 850 000".
        QString expected = QString::number(qint64(gross - dep));
        for (qsizetype i = expected.size() - 3; i > 0; i -= 3)
            expected.insert(i, QLatin1Char(' '));
        // The same number can also stand in another column, since the first row's gross equals its
        // net. The rightmost match is therefore taken.
        const QList<Token> found = find(ts, expected);
        ASSERT_FALSE(found.isEmpty()) << "net " << expected.toStdString() << " in row " << r;
        // The net value is the rightmost column.
        net.append(*std::max_element(found.begin(), found.end(),
                                     [](const Token& a, const Token& b) { return a.right < b.right; }));
    }
    // Every net value must end on the same right edge as the first.
    for (const Token& n : net)
        EXPECT_NEAR(n.right, net[0].right, 0.6) << n.text.toStdString();
}
