// The grid editor's work tables X_Grd_<guid>: names validated, read and
// dropped by the procedures that store them.

#include "WorkTable.h"

#include "../ado/Dialect.h"

#include <QRegularExpression>

namespace server {

namespace {
const QString kSource = QStringLiteral("server::WorkTable");
}

bool WorkTable::isWorkTableName(const QString& name)
{
    // Anchored and case-blind, so the whole name must be "x_grd_" followed by five hex groups of
    // 8, 4, 4, 4 and 12 digits joined by underscores, in any letter case.
    static const QRegularExpression re(
        QStringLiteral("^x_grd_[0-9a-f]{8}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{4}_[0-9a-f]{12}$"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

WorkTable::WorkTable(ado::Connection& cn, const QString& name)
    : cn_(cn)
{
    // The name is checked against the pattern before it reaches any statement, including the
    // existence query below.
    if (!isWorkTableName(name))
        throw ado::Error(QStringLiteral("Érvénytelen munkatábla-név: %1").arg(name), kSource);
    if (!cn.dialect().tableExists(cn, name))
        throw ado::Error(QStringLiteral("A(z) %1 munkatábla nem létezik.").arg(name), kSource);
    // Stored as the dialect's quoted identifier, so every later statement can splice name_
    // directly.
    name_ = cn.dialect().identifier(name);
}

ado::Recordset WorkTable::rows()
{
    return cn_.execute(QStringLiteral("select * from %1 order by idmezo___").arg(name_));
}

ado::Recordset WorkTable::rows(const QStringList& columns)
{
    // "where 1=0" yields no rows, only the field list, which shows which requested columns exist.
    const ado::Recordset head = cn_.execute(QStringLiteral("select * from %1 where 1=0").arg(name_));
    QStringList select{QStringLiteral("idmezo___")};
    // Fields follow the table's order and each is added at most once, whatever the order or
    // repeats in columns; names the table lacks are skipped.
    for (const ado::FieldInfo& f : head.fields())
        if (columns.contains(f.name, Qt::CaseInsensitive))
            select << cn_.dialect().identifier(f.name);
    return cn_.execute(QStringLiteral("select %1 from %2 order by idmezo___").arg(select.join(QStringLiteral(", ")), name_));
}

void WorkTable::drop()
{
    cn_.execute(QStringLiteral("drop table %1").arg(name_));
}

} // namespace server
