/*
 * Shared helpers of the register procedures. They rename result columns, give typed empty values,
 * find an account's descriptive type, and build and read back the state text a load hands to the
 * posting. They also give dates as the engines take them and as messages write them. The
 * registration function runs the load, browse and posting registrations in that order.
 */
#include "Register.h"

#include "platform/money/Money.h"
#include "platform/server/Procedures.h"
#include "platform/server/SchemaTables.h"

namespace server {

namespace reg {

ado::Recordset renamed(const ado::Recordset& rs, const QStringList& names)
{
    QList<ado::FieldInfo> fields = rs.fields();
    // Only as many names as both lists hold are applied. Extra names are ignored, and extra
    // columns keep their own names.
    for (int i = 0; i < fields.size() && i < names.size(); ++i)
        fields[i].name = names.at(i);
    return rs.withFields(fields);
}

QVariant typedEmpty(const ado::FieldInfo& f)
{
    switch (f.type) {
    case ado::adInteger:
    case ado::adSmallInt:
        return QVariant(0);
    case ado::adDouble:
        return QVariant(0.0);
    case ado::adNumeric:
        // Numeric columns hold money, so their empty value is a zero Money and not a plain number.
        return money::Money().toVariant();
    case ado::adBoolean:
        return QVariant(false);
    default:
        // Dates fall here too, so a date column's empty value is "", not 0.
        return QVariant(QString());
    }
}

QString tipusForAccount(ProcContext& ctx, const QString& fsz)
{
    // Ordered by id. Because only a strictly longer prefix replaces the best, the first row by id
    // wins among equal lengths.
    ado::Recordset rs = ctx.query(QStringLiteral("select tipus, fsz_elotag from t_leirotipus order by id"));
    QString best;
    int bestLength = -1;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString tipus = rs.value(0).toString().trimmed();
        const QString prefix = rs.value(1).toString().trimmed();
        // Rows with no type, or whose T_<tipus> table is not in the schema, can never be chosen.
        if (tipus.isEmpty() || !schema::table(QStringLiteral("T_") + tipus))
            continue;
        // With prefixes "", "1" and "12", account "123" takes "12". The "" prefix (length 0 beats
        // the starting -1) matches any account that nothing longer fits.
        if (fsz.trimmed().startsWith(prefix) && int(prefix.size()) > bestLength) {
            // The suffix is taken from the schema's own table name, so its letter case is the
            // schema's, not the t_leirotipus row's.
            best = schema::table(QStringLiteral("T_") + tipus)->name.mid(2);
            bestLength = int(prefix.size());
        }
    }
    return best;
}

QString countedItems(qint64 latestId, qint64 count)
{
    return QStringLiteral("%1:%2").arg(latestId).arg(count);
}

QString loadedState(const QString& counted, const QDate& bookedFirstDay)
{
    return bookedFirstDay.isValid() ? counted + u'@' + bookedFirstDay.toString(Qt::ISODate) : counted;
}

LoadedState readLoadedState(const QString& state)
{
    // With no '@' the whole text is the counted items and the day is invalid, as loadedState
    // writes it when no day was given.
    const qsizetype at = state.indexOf(u'@');
    if (at < 0)
        return {state, QDate()};
    return {state.left(at), QDate::fromString(state.mid(at + 1), Qt::ISODate)};
}

QVariant dbDate(const QDate& d)
{
    // An invalid date becomes a NULL typed as a string, so both engines bind it like the ISO text
    // of a valid date.
    return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(QMetaType(QMetaType::QString));
}

QString dotted(const QDate& d)
{
    return d.toString(QStringLiteral("yyyy.MM.dd"));
}

} // namespace reg

void registerRegisterProcedures()
{
    reg::registerLoadProcedures();
    reg::registerBrowseProcedures();
    reg::registerPostingProcedures();
}

VIDROL_REGISTER_PROCEDURES(registerRegisterProcedures);

} // namespace server
