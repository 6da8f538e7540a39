// The entry points of backup and restore on both engines: a round trip,
// refused files, a failed backup, a restore holding exactly the backup, a
// damaged backup, a restore killed at any moment, and the kept opening
// balances of a restored database, forgotten or the restore refused.

#include "BackupFixture.h"

#include "../../../asset_library/period/PeriodFixture.h"

namespace {

using namespace backuptest;

class EntryTest : public BackupTest {};

TEST_P(EntryTest, RoundTripBringsTheRowBackWithProgressTo100)
{
    setCompany(QStringLiteral("Eredeti Kft."));
    QList<int> seen;
    const QString bak = file(QStringLiteral("Ment2024.bak"));
    admin::backup(*master, db->name(), bak, [&](int p) { seen.append(p); });
    ASSERT_TRUE(QFileInfo(bak).isFile());
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.last(), 100);
    EXPECT_EQ(seen.count(100), 1);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    // Only the backup itself is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Ment2024.bak")});

    setCompany(QStringLiteral("Megváltozott Kft."));
    const admin::BackupInfo info = admin::checkBackup(*master, bak);
    EXPECT_EQ(info.engine, GetParam());
    EXPECT_EQ(info.schemaVersion, server::schemaVersion());
    QList<int> back;
    restoreAlone(bak, &back);
    EXPECT_EQ(companyName(), QStringLiteral("Eredeti Kft."));
    ASSERT_FALSE(back.isEmpty());
    EXPECT_EQ(back.last(), 100);
    EXPECT_TRUE(std::is_sorted(back.begin(), back.end()));
    // The restored database works: a procedure call and a write.
    EXPECT_NO_THROW(cn().call(QStringLiteral("e_regitempektorlese")));
    EXPECT_NO_THROW(setCompany(QStringLiteral("Utána Kft.")));
}

TEST_P(EntryTest, RefusedFilesChangeNothing)
{
    setCompany(QStringLiteral("Marad Kft."));
    const bool sqlite = GetParam() == ado::Engine::SQLite;

    const QString text = file(QStringLiteral("szoveg.bak"));
    writeBytes(text, "Ez nem mentés, csak szöveg.\n");
    const QString otherEngine = file(QStringLiteral("masik.bak"));
    writeBytes(otherEngine, sqlite ? QByteArray("PGDMP\x01\x0e\x00\x04\x08\x01\x01", 12)
                                   : QByteArray("SQLite format 3\0\x10\x00", 18));

    // A database of another program, and one of a newer schema.
    const QString foreign = file(QStringLiteral("idegen.bak"));
    const QString newer = file(QStringLiteral("ujabb.bak"));
    if (sqlite) {
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("idegen"));
        raw.setDatabaseName(foreign);
        ASSERT_TRUE(raw.open());
        QSqlQuery(raw).exec(QStringLiteral("create table ugyfelek (id integer, nev text)"));
        raw.close();
        raw = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("idegen"));
    } else {
        const QString other = uniqueName("idegen");
        made << other;
        master->execute(QStringLiteral("create database \"%1\"").arg(other));
        auto o = master->connectionTo(other);
        o->open();
        o->execute(QStringLiteral("create table ugyfelek (id integer, nev text)"));
        o->close();
        admin::backup(*master, other, foreign);
    }
    cn().execute(QStringLiteral("update x_schemaver set verzio = ?"), ado::positional({server::schemaVersion() + 1}));
    admin::backup(*master, db->name(), newer);
    cn().execute(QStringLiteral("update x_schemaver set verzio = ?"), ado::positional({server::schemaVersion()}));

    const struct {
        QString path;
        const char* says;
    } cases[] = {
        {text, "nem"},
        {otherEngine, sqlite ? "PostgreSQL" : "SQLite"},
        {foreign, "nem ennek a programnak"},
        {newer, "újabb változatával"},
        {file(QStringLiteral("nincs.bak")), "nem található"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        try {
            restoreAlone(c.path);
            ADD_FAILURE() << "restored";
        } catch (const ado::Error& e) {
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.says))) << e.description().toStdString();
        }
        if (!cn().isOpen())
            cn().open();
        EXPECT_EQ(companyName(), QStringLiteral("Marad Kft."));
        EXPECT_EQ(cn().execute(QStringLiteral("select max(verzio) from x_schemaver")).value(0).toInt(),
                  server::schemaVersion());
    }
}

TEST_P(EntryTest, FailedBackupLeavesNoFileAndKeepsTheOlderOne)
{
    const QString bak = file(QStringLiteral("regi.bak"));
    writeBytes(bak, "régi mentés");
    EXPECT_THROW(admin::backup(*master, QStringLiteral("nincs_ilyen_adatbazis"), bak), ado::Error);
    EXPECT_THROW(admin::backup(*master, db->name(), file(QStringLiteral("nincs/mappa/uj.bak"))), ado::Error);
    QFile f(bak);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("régi mentés"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("regi.bak")});

    // A good backup of the same name replaces it.
    admin::backup(*master, db->name(), bak);
    EXPECT_NO_THROW(admin::checkBackup(*master, bak));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("regi.bak")});
}

TEST_P(EntryTest, RestoreRefusedOnTheDatabaseOfTheConnectionItself)
{
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    EXPECT_THROW(admin::restore(cn(), db->name(), bak), ado::Error);
}

TEST_P(EntryTest, RestoreHoldsExactlyTheBackup)
{
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    setCompany(QStringLiteral("Utána Kft."));
    addLater();
    restoreAlone(bak);
    EXPECT_EQ(companyName(), QStringLiteral("Mentett Kft."));
    EXPECT_FALSE(hasTable(QStringLiteral("utana")));
    // The database keeps its name; nothing of the restore's work is left.
    EXPECT_EQ(cn().databaseName(), db->name());
    EXPECT_TRUE(admin::databases(*master).contains(db->name()));
    EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
    EXPECT_EQ(dataFolderLeftovers(), QStringList());
    // And again on the restored database.
    addLater();
    restoreAlone(bak);
    EXPECT_FALSE(hasTable(QStringLiteral("utana")));
    EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
    EXPECT_EQ(dataFolderLeftovers(), QStringList());
}

TEST_P(EntryTest, DamagedBackupIsRefusedAndTheLiveDatabaseStaysAsItWas)
{
    fill(20000);
    setCompany(QStringLiteral("Mentett Kft."));
    const QString good = file(QStringLiteral("jo.bak"));
    admin::backup(*master, db->name(), good);
    setCompany(QStringLiteral("Élő Kft."));
    const QByteArray bytes = readBytes(good);
    ASSERT_GT(bytes.size(), 3 * 4096);
    // 4 KiB overwritten a third of the way in (as dd bs=4096 seek=... conv=notrunc), and one cut at its half.
    QByteArray overwritten = bytes;
    QRandomGenerator noise(20);
    const qsizetype at = bytes.size() / 3 / 4096 * 4096;
    for (qsizetype i = 0; i < 4096; ++i)
        overwritten[at + i] = char(noise.generate() & 0xff);
    writeBytes(file(QStringLiteral("serult.bak")), overwritten);
    writeBytes(file(QStringLiteral("csonka.bak")), bytes.left(bytes.size() / 2));

    for (const QString& name : {QStringLiteral("serult.bak"), QStringLiteral("csonka.bak")}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray before = sqlite() ? checksum(liveFile()) : QByteArray();
        try {
            restoreAlone(file(name));
            ADD_FAILURE() << "restored";
        } catch (const ado::Error& e) {
            // One sentence naming the backup, the engine's text under it at most.
            const QStringList lines = e.description().split(u'\n');
            EXPECT_LE(lines.size(), 2) << e.description().toStdString();
            EXPECT_TRUE(lines[0].contains(u'"' + name + u'"')) << e.description().toStdString();
            EXPECT_TRUE(lines[0].contains(QStringLiteral("nem változott"))) << e.description().toStdString();
        }
        if (sqlite()) {
            EXPECT_EQ(checksum(liveFile()), before);
            // The check alone says the same, before any question is asked.
            EXPECT_THROW(admin::checkBackup(*master, file(name)), ado::Error);
        }
        if (!cn().isOpen())
            cn().open();
        EXPECT_EQ(companyName(), QStringLiteral("Élő Kft."));
        EXPECT_EQ(rows(QStringLiteral("kitoltes")), 20000);
        EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
    }
    EXPECT_NO_THROW(admin::checkBackup(*master, good));
}

TEST_P(EntryTest, RestoreKilledAtAnyMomentLeavesTheOldOrTheNewDatabaseWhole)
{
    const int filler = sqlite() ? 200000 : 100000;
    fill(filler);
    setCompany(QStringLiteral("Mentett Kft."));
    // The backup keeps the open year's opening balances (of no asset).
    cn().execute(QStringLiteral("update t_param set nyito_ev = akt_ev"));
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    const auto makeOld = [&] {
        setCompany(QStringLiteral("Régi Kft."));
        addLater();
    };
    makeOld();
    QTemporaryDir tmp;
    QList<qint64> pids;
    // Whole: the old database with the table made later, or the backup's
    // without it and with its kept balances forgotten.
    const auto expectWhole = [&] {
        cn().open();
        if (sqlite()) {
            EXPECT_EQ(cn().execute(QStringLiteral("pragma integrity_check")).value(0).toString(), QStringLiteral("ok"));
        }
        const QString company = companyName();
        EXPECT_TRUE(company == QStringLiteral("Régi Kft.") || company == QStringLiteral("Mentett Kft."))
            << company.toStdString();
        EXPECT_EQ(hasTable(QStringLiteral("utana")), company == QStringLiteral("Régi Kft."));
        EXPECT_EQ(rows(QStringLiteral("kitoltes")), filler);
        const bool restored = company == QStringLiteral("Mentett Kft.");
        if (restored) {
            EXPECT_TRUE(cn().execute(QStringLiteral("select nyito_ev from t_param")).value(0).isNull());
            makeOld();
        }
        cn().close();
        return restored;
    };

    cn().close();
    const Child whole = runChild(QStringLiteral("restore"), bak, tmp.path());
    pids << whole.pid;
    ASSERT_TRUE(whole.lines.contains(QStringLiteral("ok")));
    EXPECT_TRUE(expectWhole());
    constexpr int kKills = 8;
    int midway = 0;
    int writing = 0;
    for (int k = 1; k <= kKills; ++k) {
        const int at = int(whole.ms * k / (kKills + 1));
        SCOPED_TRACE(QStringLiteral("killed after %1 ms of %2").arg(at).arg(whole.ms).toStdString());
        const Child c = runChild(QStringLiteral("restore"), bak, tmp.path(), at);
        pids << c.pid;
        if (c.killed && c.midway())
            ++midway;
        if (c.killed && c.writing())
            ++writing;
        waitForKilledSessions();
        expectWhole();
    }
    // On a busy machine a restore's start varies more than its length, so
    // timed kills can miss the work: the missing ones are made at the
    // child's own reports, its start and its first report of progress.
    for (int extra = 0; (writing == 0 || midway < kKills / 2) && extra < kKills; ++extra) {
        const QString at = writing == 0 || extra % 2 ? QStringLiteral("p ") : QStringLiteral("start");
        SCOPED_TRACE(QStringLiteral("killed at its report \"%1\"").arg(at).toStdString());
        const Child c = runChild(QStringLiteral("restore"), bak, tmp.path(), -1, at);
        pids << c.pid;
        if (c.killed && c.midway())
            ++midway;
        if (c.killed && c.writing())
            ++writing;
        waitForKilledSessions();
        expectWhole();
    }
    EXPECT_GE(midway, kKills / 2) << "too few kills landed in the work";
    EXPECT_GE(writing, 1) << "no kill landed while the database was written";

    // The next restore clears what the killed ones left and holds the backup.
    cn().open();
    restoreAlone(bak);
    EXPECT_EQ(companyName(), QStringLiteral("Mentett Kft."));
    EXPECT_FALSE(hasTable(QStringLiteral("utana")));
    EXPECT_EQ(workDatabasesOf(pids), QStringList());
    if (sqlite()) {
        EXPECT_FALSE(QFileInfo::exists(liveFile() + QStringLiteral("-journal")));
    }
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("m.bak")});
    EXPECT_EQ(dataFolderLeftovers(), QStringList());
}

// A backup whose kept opening balances are not its journal's (changed and
// its digest made again, as a backup made of such a database has it), of
// this version and of an earlier one, which the restore upgrades: the
// restore forgets them, and the next run books what the journal says.
TEST_P(EntryTest, ARestoreForgetsTheKeptOpeningBalances)
{
    periodtest::Register reg(cn());
    reg.setParams(2022, QDate());
    // 3 650 000 Ft at 10 % on every track: 1 000 Ft a day.
    const qint64 id = reg.addAsset(QStringLiteral("R-1"), QDate(2022, 1, 1),
                                   {{"brutto", 3650000}, {"brutto_egyeb", 3650000}, {"ecskulcs", 10}, {"adokulcs", 10},
                                    {"egyebkulcs", 10}});
    reg.run(QDate(2022, 12, 31));
    // The closing keeps 2023's opening balances.
    cn().execute(QStringLiteral("update t_param set akt_ev=akt_ev+1"));
    const auto kept = [&] {
        return cn().execute(QStringLiteral("select count(*) from t_evnyito where ev=2023")).value(0).toInt();
    };
    ASSERT_EQ(cn().execute(QStringLiteral("select nyito_ev from t_param")).value(0).toInt(), 2023);
    ASSERT_EQ(kept(), 1);
    // The gross value kept twice what the journal holds.
    cn().execute(QStringLiteral("update t_evnyito set brutto=2*brutto, brutto_egyeb=2*brutto_egyeb"));
    const struct {
        const char* what;
        int version;
    } cases[] = {
        {"this version", server::schemaVersion()},
        {"an earlier version", server::schemaVersion() - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(cn().execute(QStringLiteral("select nyito_ev from t_param")).value(0).toInt(), 2023);
        cn().execute(QStringLiteral("update x_schemaver set verzio = ?"), ado::positional({c.version}));
        const QString bak = file(QStringLiteral("nyito%1.bak").arg(c.version));
        admin::backup(*master, db->name(), bak);
        ASSERT_EQ(admin::checkBackup(*master, bak).schemaVersion, c.version);
        cn().execute(QStringLiteral("update x_schemaver set verzio = ?"), ado::positional({server::schemaVersion()}));

        restoreAlone(bak);
        EXPECT_EQ(cn().execute(QStringLiteral("select max(verzio) from x_schemaver")).value(0).toInt(),
                  server::schemaVersion());
        EXPECT_TRUE(cn().execute(QStringLiteral("select nyito_ev from t_param")).value(0).isNull());
        EXPECT_EQ(kept(), 0);
        EXPECT_EQ(dataFolderLeftovers(), QStringList());
        const qint64 jan = reg.run(QDate(2023, 1, 31));
        EXPECT_EQ(reg.posted(jan, id), (periodtest::Tracks{31000, 31000, 31000}));
        EXPECT_EQ(cn().execute(QStringLiteral("select brutto from t_evnyito where ev=2023")).value(0).toDouble(),
                  3650000.0);
        // The run reversed and the kept balances made wrong again for the next case.
        reg.storno(jan);
        cn().execute(QStringLiteral("update t_evnyito set brutto=2*brutto, brutto_egyeb=2*brutto_egyeb"));
        ASSERT_EQ(kept(), 1);
    }
}

// A backup whose kept opening balances cannot be forgotten (a trigger of
// its own refuses it), of this version and of an earlier one, whose upgrade
// forgets them: the restore is refused in Hungarian saying that nothing
// changed, and the live database is exactly as it was, its own kept
// balances with it; nothing of the restore is left.
TEST_P(EntryTest, ARestoreWhoseKeptBalancesCannotBeForgottenChangesNothing)
{
    periodtest::Register reg(cn());
    reg.setParams(2022, QDate());
    reg.addAsset(QStringLiteral("R-1"), QDate(2022, 1, 1),
                 {{"brutto", 3650000}, {"brutto_egyeb", 3650000}, {"ecskulcs", 10}, {"adokulcs", 10}, {"egyebkulcs", 10}});
    reg.run(QDate(2022, 12, 31));
    cn().execute(QStringLiteral("update t_param set akt_ev=akt_ev+1"));
    const QStringList refuse =
        sqlite() ? QStringList{QStringLiteral("create trigger tilt_nyito before update of nyito_ev on t_param "
                                              "begin select raise(abort, 'tiltva'); end")}
                 : QStringList{QStringLiteral("create function tilt_nyito() returns trigger language plpgsql as "
                                              "$$ begin raise exception 'tiltva'; end $$"),
                               QStringLiteral("create trigger tilt_nyito before update of nyito_ev on t_param "
                                              "for each row execute procedure tilt_nyito()")};
    const QStringList allow = sqlite() ? QStringList{QStringLiteral("drop trigger tilt_nyito")}
                                       : QStringList{QStringLiteral("drop trigger tilt_nyito on t_param"),
                                                     QStringLiteral("drop function tilt_nyito()")};
    const struct {
        const char* what;
        int version;
        const char* says;
    } cases[] = {
        {"this version", server::schemaVersion(), "nyitó egyenlegek nem törölhetők"},
        {"an earlier version", server::schemaVersion() - 1, "nem frissíthető"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The backup: the refusing trigger, kept balances that are not the journal's.
        setCompany(QStringLiteral("Mentett Kft."));
        for (const QString& statement : refuse)
            cn().execute(statement);
        cn().execute(QStringLiteral("update t_evnyito set brutto=2*brutto"));
        cn().execute(QStringLiteral("update x_schemaver set verzio = ?"), ado::positional({c.version}));
        const QString bak = file(QStringLiteral("tilt%1.bak").arg(c.version));
        admin::backup(*master, db->name(), bak);
        // The live database: its own kept balances, no such trigger.
        cn().execute(QStringLiteral("update x_schemaver set verzio = ?"), ado::positional({server::schemaVersion()}));
        cn().execute(QStringLiteral("update t_evnyito set brutto=brutto/2"));
        for (const QString& statement : allow)
            cn().execute(statement);
        setCompany(QStringLiteral("Élő Kft."));
        cn().close();
        const QByteArray before = sqlite() ? checksum(liveFile()) : QByteArray();
        try {
            admin::restore(*master, db->name(), bak);
            ADD_FAILURE() << "restored";
        } catch (const ado::Error& e) {
            const std::string said = e.description().toStdString() + " | " + e.detail().toStdString();
            EXPECT_TRUE(e.description().startsWith(
                QStringLiteral("A(z) %1 adatbázis nem tölthető vissza a(z) \"%2\" mentésből: ").arg(db->name(), QFileInfo(bak).fileName())))
                << said;
            EXPECT_TRUE(e.description().contains(QString::fromUtf8(c.says))) << said;
            EXPECT_TRUE(e.description().endsWith(QStringLiteral("Az adatbázis nem változott."))) << said;
            EXPECT_FALSE(e.description().contains(QStringLiteral("tiltva"))) << said;
            EXPECT_TRUE(e.detail().contains(QStringLiteral("tiltva"))) << said;
        }
        if (sqlite()) {
            EXPECT_EQ(checksum(liveFile()), before);
        }
        cn().open();
        EXPECT_EQ(companyName(), QStringLiteral("Élő Kft."));
        EXPECT_EQ(cn().execute(QStringLiteral("select nyito_ev from t_param")).value(0).toInt(), 2023);
        EXPECT_EQ(cn().execute(QStringLiteral("select brutto from t_evnyito where ev=2023")).value(0).toDouble(), 3650000.0);
        EXPECT_EQ(cn().execute(QStringLiteral("select max(verzio) from x_schemaver")).value(0).toInt(),
                  server::schemaVersion());
        EXPECT_EQ(dataFolderLeftovers(), QStringList());
        EXPECT_EQ(workDatabasesOf({QCoreApplication::applicationPid()}), QStringList());
    }
}

VIDROL_ENGINES(EntryTest);

} // namespace
