// The one choice of a code's row in the movement table.

#include "MovementCodeRow.h"

namespace server::movement {

namespace {

// Current rows first by id, then the rest newest first.
QString order(CodeRow which)
{
    return which == CodeRow::Current
               ? QStringLiteral("id")
               : QStringLiteral("case when ervdatig is null then 0 else 1 end, case when ervdatig is null then id else -id end");
}

QString filter(CodeRow which)
{
    return which == CodeRow::Current ? QStringLiteral(" and ervdatig is null") : QString();
}

} // namespace

QString codeRowSelect(const QString& columns, CodeRow which, const QString& mn)
{
    return QStringLiteral("select %1 from t_mozgas where mn=%2%3 order by %4 limit 1")
        .arg(columns, mn, filter(which), order(which));
}

QString codeRowsTable(CodeRow which)
{
    return QStringLiteral("(select * from (select t_mozgas.*, row_number() over (partition by mn order by %1) as sorrend "
                          "from t_mozgas%2) r where sorrend=1)")
        .arg(order(which), which == CodeRow::Current ? QStringLiteral(" where ervdatig is null") : QString());
}

} // namespace server::movement
