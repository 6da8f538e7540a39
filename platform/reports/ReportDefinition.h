#pragma once

#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>
#include <variant>

// A report definition of the "listak" folder: a UTF-8 text of sections
// ("[report]", "[header]", "[footer]" and bands in the order they print)
// holding "key = value" lines; see listak/README.md for the format.
namespace reports {

// A failure of a report: the description is what the operator is shown.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& description);
    QString description() const { return description_; }

private:
    QString description_;
};

enum class Align { Left, Center, Right };

struct PageBand {
    QString left, center, right;
    bool line = true;   // a rule between the band and the page's body
};

struct TextBand {
    QStringList lines;
    Align align = Align::Left;
    double size = 0;    // points; 0 = the report's size
    bool bold = false;
};

struct FieldsBand {
    int columns = 1;
    double labelWidth = 40;   // mm
    QList<QPair<QString, QString>> fields;   // label, template
};

struct TableBand {
    QList<double> widths;     // mm
    QList<Align> aligns;
    QStringList header;
    QList<QStringList> rows;  // templates
};

struct DetailColumn {
    QString heading;
    QString expr;             // template
    double width = 20;        // mm
    Align align = Align::Left;
    bool total = false;       // summed in the totals line
};

struct DetailBand {
    QList<DetailColumn> columns;
    QString totalsLabel;      // empty: no totals line
    QString empty;            // printed when there is no row
};

struct SignaturesBand {
    QStringList names;
    QString place;            // template above the lines ("Kelt: ...")
};

struct SpaceBand {
    double height = 5;        // mm
};

using Band = std::variant<TextBand, FieldsBand, TableBand, DetailBand, SignaturesBand, SpaceBand>;

struct ReportDefinition {
    QString title;
    QPageSize::PageSizeId paper = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{15, 12, 15, 12};   // mm: left, top, right, bottom
    QString font = QStringLiteral("DejaVu Sans");
    double size = 9;                     // points
    std::optional<PageBand> header;
    std::optional<PageBand> footer;
    QList<Band> bands;

    // Throws Error naming the file and line of a mistake.
    static ReportDefinition parse(const QString& text, const QString& fileName = QString());
    static ReportDefinition load(const QString& path);
};

// A template: literal text with "{name}" and "{name|format}" references;
// "{{" and "}}" stand for the braces themselves.
struct Reference {
    QString name;
    QString format;
};
QList<Reference> references(const QString& templ);
// Replaces each reference by what resolve gives for it.
QString expand(const QString& templ, const std::function<QString(const Reference&)>& resolve);

} // namespace reports
