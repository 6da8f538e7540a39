// The restored copy of a backup made ready before it takes the live
// database's place, on both engines: the kept opening balances of the
// backup forgotten, or an earlier version upgraded (which forgets them too).

#include "Internal.h"

#include "../OpeningBalances.h"
#include "../Schema.h"

namespace server::admin::detail {

// The backup's kept opening balances are not trusted to be its journal's:
// the next run sums them again.
void makeRestoredReady(ado::Connection& cn, const BackupInfo& info, const QString& database, const QString& file)
{
    const bool upgrade = info.schemaVersion < schemaVersion();
    try {
        if (upgrade)
            createSchema(cn);
        else
            opening::forget(cn);
    } catch (const ado::Error& e) {
        const QString words = e.detail().isEmpty() ? e.description() : e.description() + u'\n' + e.detail();
        const WriteCause cause = causeOfWords(words);
        if (cause == WriteCause::DiskFull || cause == WriteCause::NoRight)
            refuseRestore(database, file, cause, words);
        const QString why =
            upgrade ? QStringLiteral("a mentés adatszerkezete (%1. verzió) nem frissíthető a program %2. verziójára.")
                          .arg(info.schemaVersion)
                          .arg(schemaVersion())
                    : QStringLiteral("a mentésben tartott nyitó egyenlegek nem törölhetők, így a következő "
                                     "értékcsökkenés-számítás nem a mentés tételeiből indulna.");
        fail(QStringLiteral("A(z) %1 adatbázis nem tölthető vissza a(z) %2 mentésből: %3 Az adatbázis nem változott.")
                 .arg(database, quoted(file), why),
             words);
    }
}

} // namespace server::admin::detail
