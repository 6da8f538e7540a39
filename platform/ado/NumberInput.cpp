// A text bound for a numeric column that PostgreSQL cannot read as a
// number fails before any trigger sees the row, and the engine's message
// names the value, not the column. The column is found from the statement
// the value was bound in: an insert's column list or an update's set list.

#include "Internal.h"

#include "platform/money/Money.h"

#include <QRegularExpression>
#include <cmath>

namespace ado::detail {

namespace {

// The statement with each parameter marker replaced by "\x01<index>\x01",
// the index into params (positional in order, named by name); quoted
// texts are kept as they are.
QString markParameters(const QString& sql, const Params& params)
{
    QString out;
    int positional = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out += sql.mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        if (c == u'?') {
            int k = -1;
            for (int n = 0, seen = 0; n < params.size(); ++n)
                if (params[n].name.isEmpty() && seen++ == positional) {
                    k = n;
                    break;
                }
            ++positional;
            out += QStringLiteral("\x01%1\x01").arg(k);
            continue;
        }
        if ((c == u':' || c == u'@') && i + 1 < sql.size() && (sql.at(i + 1).isLetter() || sql.at(i + 1) == u'_')
            && (i == 0 || sql.at(i - 1) != u':')) {
            qsizetype end = i + 1;
            while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == u'_'))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            int k = -1;
            for (int n = 0; n < params.size(); ++n) {
                QString pn = params[n].name;
                if (pn.startsWith(u'@') || pn.startsWith(u':'))
                    pn.remove(0, 1);
                if (!pn.isEmpty() && pn.compare(name, Qt::CaseInsensitive) == 0) {
                    k = n;
                    break;
                }
            }
            out += QStringLiteral("\x01%1\x01").arg(k);
            i = end - 1;
            continue;
        }
        out += c;
    }
    return out;
}

// A list split at the commas outside parentheses.
QStringList topLevelItems(const QString& list)
{
    QStringList items;
    int depth = 0;
    QString item;
    for (const QChar c : list) {
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u',' && depth == 0) {
            items << item.trimmed();
            item.clear();
        } else {
            item += c;
        }
    }
    items << item.trimmed();
    return items;
}

// "table.column" that parameter k is written into, "" when the statement
// is not a plain insert or update of it.
QString targetOf(const QString& marked, int k)
{
    const QString marker = QStringLiteral("\x01%1\x01").arg(k);
    static const QRegularExpression insert(
        QStringLiteral(R"(^\s*insert\s+into\s+(\w+)\s*\(([^)]*)\)\s*values\s*\((.*)\)\s*;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression update(
        QStringLiteral(R"(^\s*update\s+(\w+)\s+set\s+(.*?)(?:\s+where\s.*)?;?\s*$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QRegularExpressionMatch m = insert.match(marked);
    if (m.hasMatch()) {
        const QStringList columns = topLevelItems(m.captured(2));
        const QStringList values = topLevelItems(m.captured(3));
        const qsizetype i = values.indexOf(marker);
        if (i >= 0 && i < columns.size())
            return m.captured(1).toLower() + u'.' + columns[i].toLower();
        return QString();
    }
    m = update.match(marked);
    if (m.hasMatch()) {
        for (const QString& assignment : topLevelItems(m.captured(2))) {
            const qsizetype eq = assignment.indexOf(u'=');
            if (eq > 0 && assignment.mid(eq + 1).trimmed() == marker)
                return m.captured(1).toLower() + u'.' + assignment.left(eq).trimmed().toLower();
        }
    }
    return QString();
}

bool isInfinite(const QVariant& v)
{
    if (v.typeId() == QMetaType::Double)
        return std::isinf(v.toDouble());
    const QString t = v.toString().trimmed().toLower();
    return t == u"infinity" || t == u"+infinity" || t == u"-infinity" || t == u"inf" || t == u"+inf" || t == u"-inf";
}

} // namespace

Error numberInputError(const Error& err, const QString& sql, const Params& params)
{
    // 22P02 "invalid input syntax for type numeric: "abc"" and 22003
    // "numeric field overflow" of an infinite value.
    static const QRegularExpression syntax(QStringLiteral("invalid input syntax for type numeric: \"(.*)\""));
    const QString text = err.detail().isEmpty() ? err.description() : err.detail();
    const QRegularExpressionMatch m = syntax.match(text);
    const bool infinite = text.contains(QLatin1String("cannot hold an infinite value"));
    if (!m.hasMatch() && !infinite)
        return err;
    const QString marked = markParameters(sql, params);
    for (int k = 0; k < params.size(); ++k) {
        const QVariant& v = params[k].value;
        const bool bad = infinite ? isInfinite(v)
                                  : v.typeId() == QMetaType::QString && v.toString() == m.captured(1);
        if (!bad)
            continue;
        const QString where = targetOf(marked, k);
        if (!where.isEmpty())
            return Error(money::notANumberText(where), err.source(), err.nativeError(), err.detail());
    }
    if (infinite)
        return err;
    return Error(QStringLiteral("Egy érték nem szám: \"%1\".").arg(m.captured(1)), err.source(), err.nativeError(),
                 err.detail());
}

} // namespace ado::detail
