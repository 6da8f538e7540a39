#pragma once

// Which bound fields of the register each movement kind (t_mozgas.btip)
// opens for editing. The one source of the rule: the register form enables
// its fields from it, and the posting (T_mozgaskonyv) takes from a call only
// the columns the kind opens.
//
// The table (field names as the form's objectName, columns of t_forgalom):
//
//   btip           all fields   then enabled
//   "0" "1" "2" "3"  enabled    -
//   "4"            disabled     Uc_Menny, Uc_Brutto, Uc_Brutto_egyeb, Uc_Fck_Tamogatas,
//                               Uc_tamogatasi_arany, Uc_Fckt_arbev, Uc_Fejltart, Uc_Fsz_Esz
//                               (menny, brutto, brutto_egyeb, fck_tamogatas, tamogatasi_arany,
//                               fckt_arbev, fejltart, fsz_esz)
//   "5" "8"        disabled     Uc_Menny, Uc_Brutto, Uc_Brutto_egyeb, Uc_Fck_Tamogatas, Uc_Ecs,
//                               Uc_Ecsado, Uc_Ecsegyeb, Uc_Fsz_Esz, Uc_Ecs_esz
//                               (menny, brutto, brutto_egyeb, fck_tamogatas, ecs, ecsado,
//                               ecsegyeb, fsz_esz, ecs_esz)
//   "6"            disabled     Uc_Fsz_Esz, Uc_Ecs_esz (fsz_esz, ecs_esz)
//   "7"            enabled      - ; then disabled: Uc_Menny, Uc_Brutto, Uc_Brutto_egyeb,
//                               Uc_Fck_Tamogatas, Uc_Fejltart, Uc_Ecs, Uc_Ecsado, Uc_Ecsegyeb,
//                               Uc_Fsz_Esz, Uc_Ecs_esz (menny, brutto, brutto_egyeb,
//                               fck_tamogatas, fejltart, ecs, ecsado, ecsegyeb, fsz_esz, ecs_esz)
//   "9"            disabled     Uc_Ecs, Uc_Ecsado, Uc_Ecsegyeb, Uc_Ecs_esz
//                               (ecs, ecsado, ecsegyeb, ecs_esz)
//   any other text unchanged    (the form leaves its fields as they are; the server refuses it)
//
// Kinds "0"-"3" create a new asset, the others change an existing one.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace server::movement {

// What a posting column holds.
enum class Role {
    Attribute,   // the asset's state after the item (codes, texts, rates, residual value)
    Amount,      // the item's signed change of a balance
    Contra,      // the contra account of one posting, not part of the asset's state
};

struct BoundField {
    QString field;     // the register's input field: "Uc_Brutto"
    QString column;    // its t_forgalom column, posted as "@brutto"
    QString caption;   // the form's label, for messages: "Bruttó érték"
    Role role;
    bool number;       // a number field ("n"); otherwise text
};

// The 28 bound fields of the register's first tab, in tab order; their
// columns are the t_forgalom columns from index 10 on, in that order.
const QList<BoundField>& boundFields();
// The bound field by field name ("uc_brutto") or column ("BRUTTO"), letter
// case ignored; nullptr when there is none.
const BoundField* boundField(const QString& fieldOrColumn);

// One kind's row of the table. A form applies it as: every bound field to
// allEnabled, then the enabled ones on, then the disabled ones off.
struct KindRule {
    bool known = false;       // false for any text but "0"-"9": nothing changes
    bool allEnabled = false;
    QStringList enabled;      // field names
    QStringList disabled;     // field names
};

KindRule rule(const QString& btip);

// "0"-"9".
bool isKnown(const QString& btip);
// "0"-"3": the movement creates a new asset.
bool createsAsset(const QString& btip);
// Whether the kind leaves the field open (by field name or column, letter
// case ignored); false for every field of an unknown kind.
bool opens(const QString& btip, const QString& fieldOrColumn);
// The bound fields a kind leaves open, in tab order.
QStringList openedFields(const QString& btip);
QStringList openedColumns(const QString& btip);

// A movement code as the movement table (t_mozgas) gives it.
struct Kind {
    QString btip;
    int elojel = 0;            // bto_elojel: the sign of its amounts
    bool kivezetes = false;    // withdraws the asset
    bool megszuntetes = false; // terminates the asset
};
// The kind of a t_mozgas row from its btip, bto_elojel (NULL: 0),
// kivezetes and megszuntetes.
Kind kindOf(const QVariant& btip, const QVariant& elojel, const QVariant& kivezetes, const QVariant& megszuntetes);

// Kinds 2 and 8 move value between the moved asset and a stock asset: 2
// from stock into a new asset, 8 from the asset back into stock.
bool movesStock(const QString& btip);

// Whether a posting of the kind takes the moved asset down: its gross value
// down (a partial scrapping or sale, a return to stock) or the asset out of
// the register. Never a kind that creates the asset.
bool takesDown(const Kind& k);

// What a posting books before its own item, in its own transaction: the
// asset's depreciation up to its day (a posting that takes the asset down)
// or up to the day before (an extraordinary depreciation, kind 9 with a
// plus sign), as a "99" item paired to the posting.
enum class BookedFirst { Nothing, UpToTheDay, UpToTheDayBefore };
BookedFirst bookedFirst(const Kind& k);
// The last day that depreciation covers for a posting of the kind on day;
// an invalid date when the kind books nothing first.
QDate bookedFirstUpTo(const Kind& k, const QDate& day);

// Whether every amount a posting of the kind moves is typed by the
// operator, so that an amount field left alone moves nothing: a kind that
// changes an existing asset, opens amounts to the call and takes nothing
// down (an increase, an extraordinary depreciation, its write-back). The
// register's load shows 0 in the amount fields of such a kind.
bool amountsTyped(const Kind& k);

// Which asset of a posting an item belongs to: the moved asset, or the
// stock asset of kinds 2 and 8.
enum class Side { Moved, Stock };

// Whether an item lowers the values its asset depreciates on from the next
// day (true), or is in force on its own day (false): an item that takes its
// asset down, or the stock side of a move from stock. Items of one day are
// taken in that order, never in the order they were posted.
bool lowersFromNextDay(const Kind& k, Side side);

// Whether an item changes the rates and the residual value its asset
// depreciates on: a kind that opens their fields (a new asset, a change of
// data), or a code the table does not know (its item taken as it stands).
// Never an item that lowers the values from the next day, nor the stock
// side of a move: their rows carry a copy of the rates and the residual
// value as they stood when they were posted, which is no change of them.
bool changesRates(const Kind& k, Side side);

} // namespace server::movement
