#pragma once

#include "platform/ado/Recordset.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

namespace server {

class ProcContext;

// The register's procedures: loading an asset for a movement, the number
// proposal, the product lookup, the descriptive data, the browse lists,
// the posting T_mozgaskonyv and the activation voucher.
void registerRegisterProcedures();

namespace reg {

// Registration of each file's procedures.
void registerLoadProcedures();
void registerBrowseProcedures();
void registerPostingProcedures();

// The same rows under other column names (types and sizes kept).
ado::Recordset renamed(const ado::Recordset& rs, const QStringList& names);
// The empty value of a column's type: "" for texts and dates, 0 for numbers.
QVariant typedEmpty(const ado::FieldInfo& f);

// The descriptive type (the suffix of its table T_<tipus>) of an asset
// account: the t_leirotipus row with the longest fsz_elotag that begins the
// account, "" matching every account; "" when none fits or its table is not
// one of the schema's.
QString tipusForAccount(ProcContext& ctx, const QString& fsz);

// The posting's rules for the numbers of its columns, for whatever else
// writes journal items (the conversion from the older program).
//
// A rate column (tamogatasi_arany, ecskulcs, adokulcs, egyebkulcs) holds a
// percentage of 0-100; every other number column an amount, not negative
// and at most money::Money::maxStored().
bool isRate(const QString& column);
enum class NumberFault { None, Negative, OutsidePercent, TooLarge };
// scaled: an amount in fillér, a rate in thousandths of a percent.
NumberFault numberFault(const QString& column, qint64 scaled);
// "<what> nem lehet negatív: <value>", "<what> 0 és 100 között lehet:
// <value>", or the too-large text (money::tooLargeText).
QString numberRefusal(NumberFault fault, const QString& what, const QString& value);
// The balances of an asset after an item (fillér by column): none below 0
// or beyond the amount limit, the accumulated depreciation of each track
// within its base. The refusal, "" when they hold.
QString balanceRefusal(const QHash<QString, qint64>& after, const QString& leltsz);

// The counted items of an asset as one text, "<latest id>:<count>": the
// state its balances were read in. T_vidrolelovezet gives it (allapot),
// T_mozgaskonyv takes it back and refuses the posting when the asset's
// counted items have changed since.
QString countedItems(qint64 latestId, qint64 count);
// The state a register load hands out: the counted items and, for a kind
// that books the asset's depreciation first (movement::bookedFirst), the
// day the amounts were loaded for ("<latest id>:<count>@<yyyy-mm-dd>"),
// since those amounts hold for that day alone.
QString loadedState(const QString& counted, const QDate& bookedFirstDay);
// A loaded state read back: its counted items and its day (invalid when it
// has none).
struct LoadedState {
    QString counted;
    QDate day;
};
LoadedState readLoadedState(const QString& state);

// Dates as both engines take them: ISO text, or a typed NULL.
QVariant dbDate(const QDate& d);
// "2024.03.31", as messages write a day.
QString dotted(const QDate& d);

// A UTF-8 literal (the procedures' Hungarian texts) as a QString.
inline QString s(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace reg
} // namespace server
