// Rows of a select as a static recordset. Field types and sizes come from
// the declared column types: on SQLite from sqlite3_column_decltype (Qt's
// driver keeps only a guess of the value type), on PostgreSQL from the
// column's type and modifier as the driver reports them. Expression
// columns, which have no declared type, are typed from their values.

#include "Dates.h"
#include "Internal.h"

#include "platform/money/Money.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sqlite3.h>

namespace ado::detail {
namespace {

constexpr int kLongTextSize = 2147483647;
constexpr int kDateSize = 10;        // yyyy.mm.dd
constexpr int kTimeStampSize = 16;   // as ADO reports datetime
constexpr int kNumericSize = 19;

struct Column {
    FieldInfo info;
    bool fromValues = false;   // expression: type from the values
    bool scaled = false;       // numeric(p, s); otherwise the scale comes from the values
};

FieldInfo make(const QString& name, int type, int size, int precision = 0, int scale = 0)
{
    FieldInfo f;
    f.name = name;
    f.type = type;
    f.definedSize = size;
    f.precision = precision;
    f.numericScale = scale;
    return f;
}

// "varchar(50)", "numeric(18, 2)", "INTEGER", "double precision", ...
Column fromDeclared(const QString& name, const QString& declared)
{
    Column c;
    const QString decl = declared.trimmed().toLower();
    if (decl.isEmpty()) {
        c.info = make(name, adVarChar, 0);
        c.fromValues = true;
        return c;
    }
    static const QRegularExpression re(QStringLiteral(R"(^([a-z ]+?)\s*(?:\(\s*(\d+)\s*(?:,\s*(\d+)\s*)?\))?$)"));
    const auto m = re.match(decl);
    const QString base = m.hasMatch() ? m.captured(1).simplified() : decl;
    const int n1 = m.hasMatch() && !m.captured(2).isEmpty() ? m.captured(2).toInt() : -1;
    const int n2 = m.hasMatch() && !m.captured(3).isEmpty() ? m.captured(3).toInt() : 0;

    if (base == u"smallint" || base == u"tinyint" || base == u"int2") {
        c.info = make(name, adSmallInt, 2);
    } else if (base == u"int" || base == u"integer" || base == u"int4" || base == u"bigint"
               || base == u"int8" || base == u"serial" || base == u"bigserial") {
        c.info = make(name, adInteger, 4);
    } else if (base == u"numeric" || base == u"decimal" || base == u"money") {
        c.info = make(name, adNumeric, kNumericSize, n1 > 0 ? n1 : 38, n1 > 0 ? n2 : 0);
        c.scaled = n1 > 0;
    } else if (base == u"real" || base == u"float" || base == u"double" || base == u"double precision"
               || base == u"float4" || base == u"float8") {
        c.info = make(name, adDouble, 8);
    } else if (base == u"bit" || base == u"bool" || base == u"boolean") {
        c.info = make(name, adBoolean, 2);
    } else if (base == u"date") {
        c.info = make(name, adDBDate, kDateSize);
    } else if (base == u"datetime" || base == u"timestamp" || base == u"smalldatetime"
               || base == u"timestamp without time zone" || base == u"timestamp with time zone") {
        c.info = make(name, adDBTimeStamp, kTimeStampSize);
    } else if (base == u"char" || base == u"character" || base == u"nchar") {
        c.info = make(name, adChar, n1 > 0 ? n1 : 1);
    } else if (base == u"varchar" || base == u"character varying" || base == u"nvarchar"
               || base == u"varying character") {
        if (n1 > 0)
            c.info = make(name, adVarChar, n1);
        else
            c.info = make(name, adLongVarChar, kLongTextSize);
    } else if (base == u"text" || base == u"clob" || base == u"ntext") {
        c.info = make(name, adLongVarChar, kLongTextSize);
    } else if (decl.contains(u"int")) {   // SQLite's affinity rules
        c.info = make(name, adInteger, 4);
    } else if (decl.contains(u"char") || decl.contains(u"text") || decl.contains(u"clob")) {
        c.info = make(name, n1 > 0 ? adVarChar : adLongVarChar, n1 > 0 ? n1 : kLongTextSize);
    } else if (decl.contains(u"real") || decl.contains(u"floa") || decl.contains(u"doub")) {
        c.info = make(name, adDouble, 8);
    } else {
        c.info = make(name, adVarChar, 0);
        c.fromValues = true;
    }
    return c;
}

// PostgreSQL type oids as the driver reports them in QSqlField::typeID().
enum PgOid {
    pgBool = 16, pgChar = 18, pgName = 19, pgInt8 = 20, pgInt2 = 21, pgInt4 = 23, pgText = 25, pgOid = 26,
    pgFloat4 = 700, pgFloat8 = 701, pgBpchar = 1042, pgVarchar = 1043, pgDate = 1082,
    pgTimestamp = 1114, pgTimestampTz = 1184, pgNumeric = 1700,
};

Column fromPostgres(const QSqlField& f)
{
    Column c;
    const QString name = f.name();
    const bool tableColumn = !f.tableName().isEmpty();
    const int len = f.length();
    switch (f.typeID()) {
    case pgBool: c.info = make(name, adBoolean, 2); break;
    case pgInt2: c.info = make(name, adSmallInt, 2); break;
    case pgInt4: case pgInt8: case pgOid: c.info = make(name, adInteger, 4); break;
    case pgFloat4: case pgFloat8: c.info = make(name, adDouble, 8); break;
    case pgNumeric:
        if (len > 0) {
            c.info = make(name, adNumeric, kNumericSize, len, qMax(0, f.precision()));
            c.scaled = true;
        } else
            c.info = make(name, adNumeric, kNumericSize, 38, 0);
        break;
    case pgDate: c.info = make(name, adDBDate, kDateSize); break;
    case pgTimestamp: case pgTimestampTz: c.info = make(name, adDBTimeStamp, kTimeStampSize); break;
    case pgChar: c.info = make(name, adChar, 1); break;
    case pgBpchar: c.info = make(name, adChar, len > 0 ? len : 1); break;
    case pgVarchar:
        if (len > 0) {
            c.info = make(name, adVarChar, len);
        } else if (tableColumn) {
            c.info = make(name, adLongVarChar, kLongTextSize);
        } else {
            c.info = make(name, adVarChar, 0);
            c.fromValues = true;
        }
        break;
    case pgText:
        if (tableColumn) {
            c.info = make(name, adLongVarChar, kLongTextSize);
        } else {
            c.info = make(name, adVarChar, 0);
            c.fromValues = true;
        }
        break;
    default:
        c.info = make(name, adVarChar, 0);
        c.fromValues = true;
    }
    return c;
}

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
void typeFromValues(FieldInfo& f, int col, const QList<QVariantList>& rows, Engine e)
{
    bool any = false, allInt = true, allNum = true, allDate = true, allDateTime = true, allText = true,
         allBool = true;
    int maxLen = 0;
    for (const QVariantList& row : rows) {
        const QVariant& v = row.at(col);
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
    } else if (allDate && e == Engine::SQLite) {
        f.type = adDBDate;
        f.definedSize = kDateSize;
    } else if (allDateTime && e == Engine::SQLite) {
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
int scaleFromValues(int col, const QList<QVariantList>& rows)
{
    int scale = 0;
    for (const QVariantList& row : rows)
        if (const auto d = decimalOf(row.at(col)))
            scale = qMax(scale, d->scale);
    return scale;
}

QList<Column> columnsOf(QSqlQuery& q, Engine e)
{
    const QSqlRecord rec = q.record();
    QList<Column> cols;
    cols.reserve(rec.count());
    sqlite3_stmt* stmt = nullptr;
    if (e == Engine::SQLite) {
        const QVariant h = q.result() ? q.result()->handle() : QVariant();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            stmt = *static_cast<sqlite3_stmt* const*>(h.constData());
    }
    for (int i = 0; i < rec.count(); ++i) {
        if (e == Engine::SQLite) {
            const char* decl = stmt ? sqlite3_column_decltype(stmt, i) : nullptr;
            cols.append(fromDeclared(rec.fieldName(i), decl ? QString::fromUtf8(decl) : QString()));
        } else {
            cols.append(fromPostgres(rec.field(i)));
        }
    }
    return cols;
}

} // namespace

struct FetchColumns {
    QList<Column> cols;
};

Recordset fetch(QSqlQuery& q, Engine e, std::shared_ptr<FetchColumns>* shape)
{
    // PostgreSQL keeps a prepared statement's result columns (it refuses a
    // run whose columns would change); SQLite prepares again after a change
    // of the schema, so its columns are read on every run.
    if (e != Engine::PostgreSQL)
        shape = nullptr;
    QList<Column> cols;
    if (shape && *shape) {
        cols = (*shape)->cols;
    } else {
        cols = columnsOf(q, e);
        if (shape)
            *shape = std::make_shared<FetchColumns>(FetchColumns{cols});
    }

    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(cols.size());
        for (int i = 0; i < cols.size(); ++i)
            row.append(q.value(i));
        rows.append(std::move(row));
    }
    if (q.lastError().isValid())
        throw sqlError(q.lastError());
    q.finish();

    QList<FieldInfo> fields;
    fields.reserve(cols.size());
    for (int i = 0; i < cols.size(); ++i) {
        Column& c = cols[i];
        if (c.fromValues)
            typeFromValues(c.info, i, rows, e);
        if (c.info.type == adNumeric && !c.scaled)
            c.info.numericScale = scaleFromValues(i, rows);
        fields.append(c.info);
    }
    for (QVariantList& row : rows)
        for (int i = 0; i < fields.size(); ++i)
            row[i] = convert(row.at(i), fields.at(i));
    return Recordset(std::move(fields), std::move(rows));
}

QVariant toDb(const QVariant& v, Engine e)
{
    if (!v.isValid() || v.isNull())
        return QVariant();
    if (money::Money::isMoney(v)) {
        // PostgreSQL takes the decimal text into the numeric exactly. A
        // numeric column of SQLite holds whole forints as INTEGER and the
        // rest as REAL: the double bound is the very value SQLite would make
        // of the text, and compares as a number wherever it is used.
        const money::Money m = v.value<money::Money>();
        // Beyond 15 significant digits SQLite's REAL would round it: refused
        // on both engines alike.
        if (!m.isStorable())
            throw Error(money::rangeSentence(), QStringLiteral("ado"), 0,
                        QStringLiteral("%1 > %2").arg(m.toString(), money::Money::maxStored().toString()));
        if (e == Engine::PostgreSQL)
            return m.toString();
        if (m.filler() % 100 == 0)
            return qlonglong(m.filler() / 100);
        return m.toString().toDouble();
    }
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::Bool:
        if (e == Engine::SQLite)
            return v.toBool() ? 1 : 0;
        return v;
    default:
        return v;
    }
}

void bind(QSqlQuery& q, const Params& params, Engine e)
{
    for (const Param& p : params) {
        const QVariant v = toDb(p.value, e);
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

bool isConnectionLost(const QSqlError& err)
{
    const QString state = err.nativeErrorCode().trimmed();
    // 08xxx connection exceptions; 57P01 administrator's shutdown (pg_ctl
    // stop, pg_terminate_backend), 57P02 crash shutdown, 57P03 not yet up.
    if (state.startsWith(QLatin1String("08")) || state == u"57P01" || state == u"57P02" || state == u"57P03")
        return true;
    static const char* const kLost[] = {
        "server closed the connection unexpectedly",
        "no connection to the server",
        "terminating connection",
        "connection to server was lost",
        "could not receive data from server",
        "could not send data to server",
        "ssl connection has been closed unexpectedly",
        "lost synchronization with server",
        "the database system is shutting down",
        "connection pointer is null",
    };
    const QString text = (err.databaseText() + u' ' + err.driverText()).toLower();
    for (const char* t : kLost)
        if (text.contains(QLatin1String(t)))
            return true;
    return false;
}

QString lostConnectionText(bool atCommit)
{
    if (atCommit)
        return QStringLiteral("Megszakadt a kapcsolat az adatbázis-kiszolgálóval a művelet lezárása közben, ezért nem "
                              "állapítható meg, hogy a művelet rögzítésre került-e. Kérjük, ellenőrizze az adatokat, "
                              "mielőtt megismétli. A program a következő műveletnél újra kapcsolódik.");
    return QStringLiteral("Megszakadt a kapcsolat az adatbázis-kiszolgálóval. A folyamatban lévő művelet elveszett, "
                          "belőle semmi sem került az adatbázisba. A program a következő műveletnél újra kapcsolódik; "
                          "kérjük, ismételje meg a műveletet, amikor a kiszolgáló ismét elérhető.");
}

Error sqlError(const QSqlError& err, const QString& source, int commandTimeout)
{
    QString text = err.databaseText().trimmed();
    if (text.isEmpty())
        text = err.text().trimmed();
    const QString state = err.nativeErrorCode().trimmed();
    bool ok = false;
    int code = state.toInt(&ok);
    if (!ok)
        code = 0;
    const QString lower = text.toLower();

    // What the operator reads is Hungarian; the engine's own words stay in
    // the detail, with the engine's code once (Qt's PostgreSQL driver ends
    // its text with it already).
    const QString detail = state.isEmpty() || code != 0 || text.contains(u'(' + state + u')')
                               ? text
                               : QStringLiteral("%1 (%2)").arg(text, state);
    if (isConnectionLost(err))
        return Error(lostConnectionText(false), source, code, detail, true);
    // PostgreSQL: 55P03 lock not available (lock_timeout) and 40P01
    // deadlock are another operator's work; 57014 is the statement_timeout,
    // which the shorter lock_timeout leaves to work that took longer itself
    // (with no time-out it is a cancel by request).
    // SQLite: 5 busy, 6 locked.
    if (state == u"57014" && commandTimeout != 0)
        return Error(commandTimeout > 0
                         ? QStringLiteral("A művelet hosszabb volt az időkorlátnál (%1 mp); növelje a "
                                          "parancs-időkorlátot, vagy próbálja újra.")
                               .arg(commandTimeout)
                         : QStringLiteral("A művelet hosszabb volt az időkorlátnál; növelje a parancs-időkorlátot, "
                                          "vagy próbálja újra."),
                     source, code, detail);
    if (state == u"57014")
        return Error(QStringLiteral("A műveletet megszakították; az adatbázisba nem került be belőle semmi."), source,
                     code, detail);
    const bool busy = state == u"55P03" || state == u"40P01" || lower.contains(QLatin1String("database is locked"))
                      || lower.contains(QLatin1String("database table is locked"));
    if (busy)
        return Error(QStringLiteral("A művelet nem fejeződött be az időkorlát alatt: egy másik kezelő még "
                                    "dolgozik ugyanezeken az adatokon. Próbálja újra, amikor végzett."),
                     source, code, detail);
    // 23514 of the amount limit's check "<table>_<column>_hatar"; SQLite's
    // trigger raises the same Hungarian text itself, which stays as it is.
    if (state == u"23514") {
        static const QRegularExpression limit(
            QStringLiteral("relation \"([^\"]+)\" violates check constraint \"([^\"]+)_hatar\""));
        const QRegularExpressionMatch m = limit.match(text);
        if (m.hasMatch() && m.captured(2).startsWith(m.captured(1) + u'_'))
            return Error(money::amountLimitText(m.captured(1) + u'.' + m.captured(2).mid(m.captured(1).size() + 1)),
                         source, code, detail);
    }
    // The texts the amount guard raises, without the engine's frame around
    // them: SQLite's triggers, and PostgreSQL's (23514 beyond the limit,
    // 22P02 not a number).
    static const QRegularExpression guard(
        QStringLiteral("((?:%1|%2)[A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_][A-Za-z0-9_]*)")
            .arg(QRegularExpression::escape(money::amountLimitText(QString())),
                 QRegularExpression::escape(money::notANumberText(QString()))));
    const QRegularExpressionMatch g = guard.match(text);
    if (g.hasMatch())
        return Error(g.captured(1), source, code, detail);
    // 22003 numeric value out of range ("integer out of range", "numeric
    // field overflow"); SQLite's "integer overflow" of sum().
    if (state == u"22003" || lower.contains(QLatin1String("integer out of range"))
        || lower.contains(QLatin1String("numeric field overflow")) || lower.contains(QLatin1String("integer overflow")))
        return Error(QStringLiteral("Egy szám kívül esik a megengedett tartományon."), source, code, detail);

    // The rest by kind: SQLSTATE on PostgreSQL, the engine's words on SQLite.
    struct Kind {
        const char* state;
        const char* words;
        const char* says;
    };
    static const Kind kKinds[] = {
        {"42501", "permission denied", "Nincs jogosultsága ehhez a művelethez az adatbázisban."},
        {"23505", "unique constraint failed", "Ez az érték már szerepel az adatbázisban, pedig egyedinek kell lennie."},
        {"23503", "foreign key constraint failed",
         "A művelet nem hajtható végre: más adatok hivatkoznak erre az adatra, vagy nem létező adatra hivatkozik."},
        {"23502", "not null constraint failed", "Egy kötelező adat hiányzik; a művelet nem hajtható végre."},
        {"53100", "database or disk is full", "Megtelt a lemez; az adatbázisba nem lehet írni."},
        {"25006", "attempt to write a readonly database", "Az adatbázis csak olvasható; a módosítás nem menthető."},
        {"XX001", "database disk image is malformed", "Az adatbázisfájl sérült; a művelet nem hajtható végre."},
        {"", "file is not a database", "A fájl nem adatbázis, vagy sérült; a művelet nem hajtható végre."},
    };
    for (const Kind& k : kKinds)
        if ((*k.state && state == QLatin1String(k.state)) || lower.contains(QLatin1String(k.words)))
            return Error(QString::fromUtf8(k.says), source, code, detail);
    if (text.isEmpty())
        return Error(QStringLiteral("Ismeretlen adatbázishiba: az adatbázis-kezelő nem adott leírást a hibáról."),
                     source, code, QString());
    return Error(QStringLiteral("Az adatbázis-kezelő hibát jelzett, a művelet nem hajtható végre."), source, code,
                 detail);
}

} // namespace ado::detail
