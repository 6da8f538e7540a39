// Rows of a select as a static recordset, and values on their way to the
// engine. Field types and sizes come from the declared column types as the
// driver reads them; expression columns, which have no declared type, are
// typed from their values.

#include "Cells.h"
#include "Dates.h"
#include "Internal.h"

#include "platform/money/Money.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace ado::detail {
namespace {

// An exact decimal: sign, digits without a point, and how many of them
// are decimals. Numeric values never travel through double here: text and
// integers as the driver gives them, a REAL of SQLite by its text (15
// significant digits, as SQLite writes it).
struct Decimal {
    bool negative = false;
    QString digits;   // at least one digit
    int scale = 0;
};

std::optional<Decimal> decimalOfText(const QString& text)
{
    // The usual text, a sign and ASCII digits with at most one point, read
    // without the pattern: a result may hold thousands of numbers.
    const QStringView s(text);
    const qsizetype from = !s.isEmpty() && (s.front() == u'-' || s.front() == u'+') ? 1 : 0;
    qsizetype dot = -1;
    bool plain = true;
    for (qsizetype i = from; plain && i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'.' && dot < 0)
            dot = i;
        else if (c < u'0' || c > u'9')
            plain = false;
    }
    if (plain) {
        const QStringView whole = s.sliced(from, (dot < 0 ? s.size() : dot) - from);
        const QStringView frac = dot < 0 ? QStringView() : s.sliced(dot + 1);
        if (whole.isEmpty() && frac.isEmpty())
            return std::nullopt;
        Decimal d;
        d.negative = from == 1 && s.front() == u'-';
        d.digits.reserve(whole.size() + frac.size());
        d.digits.append(whole).append(frac);
        d.scale = int(frac.size());
        return d;
    }
    static const QRegularExpression re(QStringLiteral(R"(^\s*([+-]?)(\d*)(?:\.(\d*))?\s*$)"));
    const auto m = re.match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    Decimal d;
    d.negative = m.captured(1) == u"-";
    d.digits = m.captured(2) + m.captured(3);
    d.scale = int(m.captured(3).size());
    return d;
}

std::optional<Decimal> decimalOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return decimalOfText(v.toString());
    case QMetaType::Double:
    case QMetaType::Float: {
        const double x = v.toDouble();
        if (!std::isfinite(x))
            return std::nullopt;
        const QString e = QString::number(x, 'e', 14);   // d.dddddddddddddde±x
        const qsizetype at = e.indexOf(u'e');
        const int exp = e.mid(at + 1).toInt();
        Decimal d;
        QString mant = e.left(at);
        d.negative = mant.startsWith(u'-');
        if (d.negative)
            mant.remove(0, 1);
        d.digits = mant.remove(u'.');
        d.scale = 14 - exp;
        if (d.scale < 0) {
            d.digits += QString(-d.scale, u'0');
            d.scale = 0;
        }
        // The REAL's text has no trailing zeros after the point.
        while (d.scale > 0 && d.digits.endsWith(u'0')) {
            d.digits.chop(1);
            --d.scale;
        }
        return d;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return decimalOfText(v.toString());
    default:
        return std::nullopt;
    }
}

// To the given number of decimals, halves away from zero.
Decimal rounded(Decimal d, int scale)
{
    if (d.scale <= scale) {
        d.digits += QString(scale - d.scale, u'0');
        d.scale = scale;
        return d;
    }
    const qsizetype keep = d.digits.size() - (d.scale - scale);
    const bool up = keep >= 0 && keep < d.digits.size() && d.digits.at(keep) >= u'5';
    d.digits = keep > 0 ? d.digits.left(keep) : QStringLiteral("0");
    d.scale = scale;
    if (up) {
        qsizetype i = d.digits.size() - 1;
        while (i >= 0 && d.digits.at(i) == u'9') {
            d.digits[i] = u'0';
            --i;
        }
        if (i < 0)
            d.digits.prepend(u'1');
        else
            d.digits[i] = QChar(d.digits.at(i).unicode() + 1);
    }
    return d;
}

QString plainText(const Decimal& d)
{
    // Whole digits without leading zeros (at least one), then the point
    // and exactly `scale` decimals, zeros in front when the digits are fewer.
    const QStringView digits(d.digits);
    const qsizetype whole = digits.size() - d.scale;
    QString out;
    out.reserve(digits.size() + d.scale + 3);
    if (whole <= 0) {
        out += u'0';
    } else {
        qsizetype i = 0;
        while (i < whole - 1 && digits.at(i) == u'0')
            ++i;
        out += digits.sliced(i, whole - i);
    }
    if (d.scale > 0) {
        out += u'.';
        if (whole < 0)
            out += QString(-whole, u'0');
        out += digits.sliced(qMax<qsizetype>(whole, 0));
    }
    const bool zero = std::none_of(out.cbegin(), out.cend(), [](QChar c) { return c >= u'1' && c <= u'9'; });
    return d.negative && !zero ? u'-' + out : out;
}

// The value of a numeric at its scale: a whole number for scale 0, Money
// for one or two decimals, decimal text beyond (see Recordset.h).
QVariant numericValue(const Decimal& d)
{
    const QString text = plainText(d);
    if (d.scale == 0) {
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (!ok)
            return text;
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return int(n);
        return n;
    }
    if (d.scale <= 2) {
        if (const auto m = money::Money::tryParse(text))
            return QVariant::fromValue(*m);
    }
    return text;
}

// numericValue of a plain text ("-1234.5") with no more decimals than a
// scale of at most 2, read straight into its units; nullopt for any other
// text, which takes the general way.
std::optional<QVariant> plainNumeric(QStringView s, int scale)
{
    if (scale < 0 || scale > 2)
        return std::nullopt;
    const bool negative = !s.isEmpty() && s.front() == u'-';
    qsizetype i = negative ? 1 : 0;
    qint64 units = 0;
    int digits = 0, decimals = -1;
    for (; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        if (c == u'.' && decimals < 0) {
            decimals = 0;
        } else if (c >= u'0' && c <= u'9' && digits < 18) {
            units = units * 10 + (c - u'0');
            ++digits;
            if (decimals >= 0)
                ++decimals;
        } else {
            return std::nullopt;
        }
    }
    if (decimals < 0)
        decimals = 0;
    // At most 18 digits in fillér (or whole units), so they fit.
    if (digits == 0 || decimals > scale || s.back() == u'.' || (scale > 0 && digits + 2 - decimals > 18))
        return std::nullopt;
    for (int k = decimals; k < scale; ++k)
        units *= 10;
    if (negative)
        units = -units;
    if (scale == 0) {
        if (units >= std::numeric_limits<int>::min() && units <= std::numeric_limits<int>::max())
            return QVariant(int(units));
        return QVariant(qlonglong(units));
    }
    return QVariant::fromValue(money::Money::fromFiller(scale == 1 ? units * 10 : units));
}

QVariant integerValue(const QVariant& v)
{
    bool ok = false;
    qlonglong n = v.toLongLong(&ok);
    if (!ok) {
        const double d = v.toDouble(&ok);
        if (!ok || d != std::floor(d) || std::fabs(d) > 9e18)
            return v;
        n = qlonglong(d);
    }
    if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
        return int(n);
    return n;
}

QVariant convert(const QVariant& v, const FieldInfo& f)
{
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (f.type) {
    case adInteger:
    case adSmallInt:
        return integerValue(v);
    case adDouble: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? QVariant(d) : v;
    }
    case adNumeric: {
        if (v.typeId() == QMetaType::QString)
            if (const auto plain = plainNumeric(*static_cast<const QString*>(v.constData()), f.numericScale))
                return *plain;
        const auto d = decimalOf(v);
        if (!d)
            return v;
        return numericValue(rounded(*d, f.numericScale));
    }
    case adBoolean:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed().toLower();
            return s == u"1" || s == u"true" || s == u"t" || s == u"igen";
        }
        return v.toBool();
    case adDBDate:
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        if (const QDate d = ado::dateOf(v.toString()); d.isValid())
            return d;
        return v;
    case adDBTimeStamp:
        if (v.typeId() == QMetaType::QDateTime)
            return v;
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        if (const QDateTime dt = ado::parseDateTime(v.toString()); dt.isValid())
            return dt;
        return v;
    default:
        if (v.typeId() == QMetaType::QString)
            return v;
        return v.toString();
    }
}

bool isIsoDate(const QString& s)
{
    static const QRegularExpression re(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}$)"));
    return re.match(s).hasMatch() && ado::parseDate(s).isValid();
}

bool isIsoDateTime(const QString& s)
{
    static const QRegularExpression re(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}(:\d{2}(\.\d+)?)?$)"));
    return re.match(s).hasMatch() && ado::parseDateTime(s).isValid();
}

// The type of an expression column from its values.
void typeFromValues(FieldInfo& f, const std::vector<QVariant>& values, const Driver& driver)
{
    bool any = false, allInt = true, allNum = true, allDate = true, allDateTime = true, allText = true,
         allBool = true;
    int maxLen = 0;
    for (const QVariant& v : values) {
        if (v.isNull() || !v.isValid())
            continue;
        any = true;
        const int t = v.typeId();
        const bool isInt = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt
                           || t == QMetaType::ULongLong;
        const bool isNum = isInt || t == QMetaType::Double || t == QMetaType::Float;
        allInt = allInt && isInt;
        allNum = allNum && isNum;
        allBool = allBool && t == QMetaType::Bool;
        const bool isText = t == QMetaType::QString;
        allText = allText && isText;
        const QString s = v.toString();
        allDate = allDate && ((isText && isIsoDate(s)) || t == QMetaType::QDate);
        allDateTime = allDateTime && ((isText && isIsoDateTime(s)) || t == QMetaType::QDateTime);
        maxLen = qMax(maxLen, int(s.size()));
    }
    if (!any) {
        f.type = adVarChar;
        f.definedSize = 255;
    } else if (allBool) {
        f.type = adBoolean;
        f.definedSize = 2;
    } else if (allInt) {
        f.type = adInteger;
        f.definedSize = 4;
    } else if (allNum) {
        f.type = adDouble;
        f.definedSize = 8;
    } else if (allDate && driver.datesAsText()) {
        f.type = adDBDate;
        f.definedSize = kDateSize;
    } else if (allDateTime && driver.datesAsText()) {
        f.type = adDBTimeStamp;
        f.definedSize = kTimeStampSize;
    } else {
        f.type = adVarChar;
        f.definedSize = qMax(1, maxLen);
    }
    Q_UNUSED(allText);
}

// An unconstrained numeric (an expression on PostgreSQL) takes the most
// decimals its values carry.
int scaleFromValues(const std::vector<QVariant>& values)
{
    int scale = 0;
    for (const QVariant& v : values)
        if (const auto d = decimalOf(v))
            scale = qMax(scale, d->scale);
    return scale;
}

} // namespace

struct FetchColumns {
    QList<Column> cols;
};

Recordset fetch(QSqlQuery& q, const Driver& driver, std::shared_ptr<FetchColumns>* shape)
{
    if (!driver.keepsResultColumns())
        shape = nullptr;
    QList<Column> cols;
    if (shape && *shape) {
        cols = (*shape)->cols;
    } else {
        cols = driver.resultColumns(q);
        if (shape)
            *shape = std::make_shared<FetchColumns>(FetchColumns{cols});
    }

    // A column typed by its values keeps what the engine gave until every
    // row is read; the others go into their compact form at once.
    const int n = int(cols.size());
    std::vector<char> byValues(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        byValues[size_t(i)] = cols[i].fromValues || (cols[i].info.type == adNumeric && !cols[i].scaled);
    std::vector<std::vector<QVariant>> raw(static_cast<size_t>(n));
    auto cells = std::make_shared<Cells>(n);
    // Rows are read in batches and then converted: reading and converting
    // each keep their own code hot. A batch holds the rows the driver says
    // the result has; where it does not know, a few, each next batch twice
    // the last, up to kBatch.
    constexpr int kBatch = 256;
    constexpr int kFirstBatch = 4;
    const bool sized = q.size() >= 0;
    int capacity = sized ? std::clamp(q.size(), 1, kBatch) : kFirstBatch;
    std::vector<QVariant> batch(size_t(n) * size_t(capacity));
    int inBatch = 0;
    const auto flush = [&] {
        for (int i = 0; i < n; ++i) {
            if (byValues[size_t(i)])
                continue;
            CellColumn& column = cells->column(i);
            for (int r = 0; r < inBatch; ++r) {
                QVariant& v = batch[size_t(r) * size_t(n) + size_t(i)];
                column.append(convert(v, cols[i].info));
                v = QVariant();
            }
        }
        inBatch = 0;
    };
    while (q.next()) {
        for (int i = 0; i < n; ++i) {
            if (byValues[size_t(i)])
                raw[size_t(i)].push_back(q.value(i));
            else
                batch[size_t(inBatch) * size_t(n) + size_t(i)] = q.value(i);
        }
        if (n == 0)
            cells->addEmptyRow();
        else if (++inBatch == capacity) {
            flush();
            if (!sized && capacity < kBatch) {
                capacity = std::min(2 * capacity, kBatch);
                batch.resize(size_t(n) * size_t(capacity));
            }
        }
    }
    flush();
    if (q.lastError().isValid())
        throw sqlError(q.lastError());
    q.finish();

    QList<FieldInfo> fields;
    fields.reserve(n);
    for (int i = 0; i < n; ++i) {
        Column& c = cols[i];
        if (byValues[size_t(i)]) {
            std::vector<QVariant>& values = raw[size_t(i)];
            if (c.fromValues)
                typeFromValues(c.info, values, driver);
            if (c.info.type == adNumeric && !c.scaled)
                c.info.numericScale = scaleFromValues(values);
            for (const QVariant& v : values)
                cells->column(i).append(convert(v, c.info));
            std::vector<QVariant>().swap(values);
        }
        fields.append(c.info);
    }
    cells->finish();
    return Recordset(std::move(cells), std::move(fields));
}

QVariant toDb(const QVariant& v, const Driver& driver)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (money::Money::isMoney(v)) {
        const money::Money m = v.value<money::Money>();
        // Beyond 15 significant digits SQLite's REAL would round it: refused
        // on both engines alike.
        if (!m.isStorable())
            throw Error(money::rangeSentence(), QStringLiteral("ado"), 0,
                        QStringLiteral("%1 > %2").arg(m.toString(), money::Money::maxStored().toString()));
        return driver.moneyToDb(m);
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        return driver.boolToDb(v.toBool());
    default:
        return v;
    }
}

void bind(QSqlQuery& q, const Params& params, const Driver& driver)
{
    for (const Param& p : params) {
        const QVariant v = toDb(p.value, driver);
        if (p.name.isEmpty()) {
            q.addBindValue(v);
        } else {
            QString name = p.name;
            if (name.startsWith(u'@') || name.startsWith(u':'))
                name.remove(0, 1);
            q.bindValue(u':' + name, v);
        }
    }
}

} // namespace ado::detail
