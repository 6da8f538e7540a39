#pragma once

// The depreciation items "99" as the run and a posting write them: each
// carries the asset's state from its latest counted item.

#include "YearDepreciation.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace server {

class ProcContext;

namespace depreciation {

// The movement code of a depreciation item.
inline const QString& ecsMn()
{
    static const QString mn = QStringLiteral("99");
    return mn;
}

// The columns of the asset's state as it stands after an item, which each
// depreciation item carries on from the latest one. Amounts, contra
// accounts and what belongs to one posting are left out.
const QStringList& attributeColumns();

// Fillér as the value of an amount column.
QVariant amountValue(qint64 filler);

// Every item of a run in one insert ... select over the amounts, the rest
// of each copied from its asset's latest item (the cost account is the
// contra account of the depreciation); refused unless every one is posted.
void postRunItems(ProcContext& ctx, const std::vector<Posting>& postings, const QDate& datum, qint64 bizsz,
                  qint64 kezelo);

} // namespace depreciation
} // namespace server
