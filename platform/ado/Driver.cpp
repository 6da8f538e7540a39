// What the drivers of the engines share: identifiers, the lookup of a
// driver by engine or provider name.

#include "Driver.h"

#include "Connection.h"
#include "Internal.h"

#include <algorithm>

namespace ado {

bool Driver::isValidIdentifier(const QString& name)
{
    if (name.isEmpty() || name.size() > 63)
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

bool Driver::tableExists(Connection& cn, const QString& table) const
{
    const QStringList all = tables(cn);
    return std::any_of(all.begin(), all.end(),
                       [&](const QString& t) { return t.compare(table, Qt::CaseInsensitive) == 0; });
}

QVariantList Driver::prefixBounds(const QString& prefix)
{
    // UTF-8, as both engines keep texts, orders by code point: the last
    // code point below the highest one goes up by one, past the surrogates.
    QList<uint> points = prefix.toUcs4();
    while (!points.isEmpty() && points.last() >= 0x10FFFF)
        points.removeLast();
    if (points.isEmpty())
        return {prefix, QString()};
    uint& last = points.last();
    last = last + 1 >= 0xD800 && last + 1 <= 0xDFFF ? 0xE000 : last + 1;
    return {prefix, QString::fromUcs4(reinterpret_cast<const char32_t*>(points.constData()), points.size())};
}

char32_t Driver::lower(char32_t c)
{
    // Qt keeps İ as it is: its full lower case is i with a dot above.
    return c == 0x130 ? U'i' : QChar::toLower(c);
}

QString Driver::lower(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const uint c : text.toUcs4())
        out.append(QChar::fromUcs4(lower(char32_t(c))));
    return out;
}

const char* Driver::foldingName()
{
    return "vidrol_lower";
}

QString Driver::folded(const QString& expr)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(foldingName()), expr);
}

QString Driver::foldedEquals(const QString& expr)
{
    return folded(expr) + QStringLiteral(" = ") + folded(QStringLiteral("?"));
}

QString Driver::identifier(const QString& name) const
{
    if (!isValidIdentifier(name))
        throw Error(QStringLiteral("Érvénytelen azonosító: \"%1\" (csak betű, számjegy és aláhúzás lehet, "
                                   "betűvel vagy aláhúzással kezdődik, legfeljebb 63 karakter).")
                        .arg(name),
                    QStringLiteral("ado"));
    // Not quoted: names fold to lower case on PostgreSQL the same way
    // whether a statement quotes none of them, as the schema does.
    return name;
}

const Driver& Driver::of(Engine e)
{
    return e == detail::postgresDriver().engine() ? detail::postgresDriver() : detail::sqliteDriver();
}

const Driver* Driver::forProvider(const QString& provider)
{
    const QString p = provider.trimmed().toLower();
    if (p == u"sqlite" || p == u"qsqlite")
        return &detail::sqliteDriver();
    if (p == u"postgresql" || p == u"postgres" || p == u"qpsql")
        return &detail::postgresDriver();
    return nullptr;
}

namespace detail {

bool isMasterName(const QString& catalog)
{
    return catalog.isEmpty() || catalog.compare(QLatin1String("master"), Qt::CaseInsensitive) == 0;
}

QStringList filteredNames(Recordset rs, const QString& prefix)
{
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString name = rs.value(0).toString();
        // Filtered here, not with LIKE: '_' is a wildcard there.
        if (prefix.isEmpty() || name.startsWith(prefix, Qt::CaseInsensitive))
            out.append(name);
    }
    return out;
}

FieldInfo fieldInfo(const QString& name, int type, int size, int precision, int scale)
{
    FieldInfo f;
    f.name = name;
    f.type = type;
    f.definedSize = size;
    f.precision = precision;
    f.numericScale = scale;
    return f;
}

} // namespace detail

} // namespace ado
