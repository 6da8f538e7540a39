// The digest of an SQLite backup and its trailer: written with every
// backup, checked whole before a restore, a backup without it readable
// only from an earlier version, and the digest's threads.

#include "BackupFixture.h"

#include "platform/ado/SqliteFunctions.h"

#include <sqlite3.h>

namespace {

using namespace backuptest;

class DigestTest : public BackupTest {};

// An SQLite backup ends in its digest: length, digest of the database, mark.
constexpr int kTrailer = 8 + 32 + 16;

// What the live company holds, read through the index by inventory number too.
QString assetsOf(ado::Connection& c)
{
    QString out;
    ado::Recordset rs = c.execute(QStringLiteral("select id, leltsz, nev from t_vidrol order by id"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out += rs.value(0).toString() + u'|' + rs.value(1).toString() + u'|' + rs.value(2).toString() + u'\n';
    out += c.execute(QStringLiteral("select count(*) from t_vidrol where leltsz >= 'L' and leltsz < 'M'")).value(0).toString();
    return out + u'|' + c.execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString();
}

QString integrityOf(ado::Connection& c)
{
    ado::Recordset rs = c.execute(QStringLiteral("pragma integrity_check"));
    QStringList lines;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        lines << rs.value(0).toString();
    return lines.join(u'\n');
}

void addAssets(ado::Connection& c, int count)
{
    for (int i = 1; i <= count; ++i)
        c.execute(QStringLiteral("insert into t_vidrol (leltsz, nev) values (?, ?)"),
                  ado::positional({QStringLiteral("L%1").arg(i, 5, 10, QLatin1Char('0')),
                                   QStringLiteral("Eszköz %1 megnevezése").arg(i)}));
}

// A check of the backup file alone, outside the program's connection: opened
// read-only with the program's folding (which the whole check of the
// indexes on the inventory numbers needs), checked whole, its rows read.
QString plainCheck(const QString& path, const char* pragma)
{
    const QString name = QStringLiteral("plain_%1").arg(QRandomGenerator::global()->generate());
    QString out;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(path);
        d.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (d.open() && ado::sqlite::addFunctions(ado::sqlite::handle(d)) == SQLITE_OK) {
            QSqlQuery q(d);
            q.exec(QString::fromLatin1(pragma));
            while (q.next())
                out += q.value(0).toString();
            q.exec(QStringLiteral("select count(*) from t_vidrol"));
            if (q.next())
                out += u' ' + q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// The pages of a backup as schema version 4 wrote them, before every
// backup carried its digest: the database alone, its version 4.
QByteArray asVersion4(const QByteArray& pages, const QString& work)
{
    {
        QFile f(work);
        if (!f.open(QIODevice::WriteOnly) || f.write(pages) != pages.size())
            return QByteArray();
    }
    const QString name = QStringLiteral("v4_%1").arg(QRandomGenerator::global()->generate());
    bool ok = false;
    {
        QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        d.setDatabaseName(work);
        if (d.open()) {
            QSqlQuery q(d);
            ok = q.exec(QStringLiteral("update x_schemaver set verzio = 4")) && q.numRowsAffected() > 0;
        }
    }
    QSqlDatabase::removeDatabase(name);
    QFile f(work);
    return ok && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_P(DigestTest, AnSqliteBackupCarriesItsDigestAndStaysAnOrdinaryDatabase)
{
    if (!sqlite())
        GTEST_SKIP() << "an SQLite backup";
    addAssets(cn(), 30);
    const QString bak = file(QStringLiteral("digest.bak"));
    admin::backup(*master, db->name(), bak);
    const QByteArray bytes = readBytes(bak);
    ASSERT_GT(bytes.size(), kTrailer);
    EXPECT_TRUE(bytes.endsWith("vidrol-sha256-v1"));
    const qsizetype length = bytes.size() - kTrailer;
    // The SHA-256 of the SHA-256 of each MiB of the database.
    QByteArray runs;
    for (qsizetype at = 0; at < length; at += 1 << 20)
        runs += QCryptographicHash::hash(bytes.mid(at, qMin<qsizetype>(1 << 20, length - at)), QCryptographicHash::Sha256);
    EXPECT_EQ(bytes.mid(length + 8, 32), QCryptographicHash::hash(runs, QCryptographicHash::Sha256));
    EXPECT_EQ(plainCheck(bak, "pragma integrity_check"), QStringLiteral("ok 30"));

    // Copied to another folder under another name, it keeps its digest.
    QTemporaryDir elsewhere;
    const QString moved = QDir(elsewhere.path()).filePath(QStringLiteral("masolat.sqlite"));
    ASSERT_TRUE(QFile::copy(bak, moved));
    QByteArray changed = bytes;
    changed[length - 1] = char(changed[length - 1] ^ 0x01);
    writeBytes(moved + QStringLiteral(".x"), changed);
    ASSERT_TRUE(QFile::remove(moved));
    ASSERT_TRUE(QFile::rename(moved + QStringLiteral(".x"), moved));
    const QByteArray live = checksum(liveFile());
    try {
        restoreAlone(moved);
        ADD_FAILURE() << "restored";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("ellenőrzőösszeg"))) << e.description().toStdString();
    }
    EXPECT_EQ(checksum(liveFile()), live);
    if (!cn().isOpen())
        cn().open();

    // A backup made of the restored database is whole again.
    restoreAlone(bak);
    EXPECT_EQ(rows(QStringLiteral("t_vidrol")), 30);
    admin::backup(*master, db->name(), file(QStringLiteral("ujra.bak")));
    EXPECT_NO_THROW(admin::checkBackup(*master, file(QStringLiteral("ujra.bak"))));
}

TEST_P(DigestTest, ABackupWithoutADigestGetsTheWholeIntegrityCheck)
{
    if (!sqlite())
        GTEST_SKIP() << "an SQLite backup";
    addAssets(cn(), 30);
    setCompany(QStringLiteral("Régi mentés Kft."));
    const QString bak = file(QStringLiteral("digest.bak"));
    admin::backup(*master, db->name(), bak);
    // As an earlier version wrote it: the database alone.
    const QString old = file(QStringLiteral("regi.bak"));
    const QByteArray version4 = asVersion4(readBytes(bak).chopped(kTrailer), file(QStringLiteral("v4.sqlite")));
    ASSERT_FALSE(version4.isEmpty());
    writeBytes(old, version4);
    setCompany(QStringLiteral("Élő Kft."));
    restoreAlone(old);
    EXPECT_EQ(companyName(), QStringLiteral("Régi mentés Kft."));
    EXPECT_EQ(rows(QStringLiteral("t_vidrol")), 30);

    // The inventory-number index made to disagree with its table: every page
    // reads well (quick_check passes), the rows are missing from the index.
    const QString bad = file(QStringLiteral("index.bak"));
    ASSERT_TRUE(QFile::copy(old, bad));
    {
        const QString name = QStringLiteral("writable_%1").arg(QRandomGenerator::global()->generate());
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(bad);
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec(QStringLiteral("pragma writable_schema = on")));
            ASSERT_TRUE(q.exec(QStringLiteral("update sqlite_master set sql = 'CREATE INDEX ix_t_vidrol_leltsz ON "
                                              "t_vidrol (nev)' where name = 'ix_t_vidrol_leltsz'")));
            ASSERT_EQ(q.numRowsAffected(), 1);
        }
        QSqlDatabase::removeDatabase(name);
    }
    ASSERT_EQ(plainCheck(bad, "pragma quick_check"), QStringLiteral("ok 30"));
    setCompany(QStringLiteral("Élő Kft."));
    const QByteArray live = checksum(liveFile());
    EXPECT_THROW(restoreAlone(bad), ado::Error);
    EXPECT_EQ(checksum(liveFile()), live);
    if (!cn().isOpen())
        cn().open();
    EXPECT_EQ(companyName(), QStringLiteral("Élő Kft."));
}

// Single bytes of a good backup changed, one copy each: every copy is
// refused, and leaves the live file byte for byte as it was.
TEST_P(DigestTest, NoSingleByteFlipReachesTheLiveDatabase)
{
    if (!sqlite())
        GTEST_SKIP() << "an SQLite backup";
    addAssets(cn(), 300);
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("jo.bak"));
    admin::backup(*master, db->name(), bak);
    const QString saved = assetsOf(cn());
    const QByteArray bytes = readBytes(bak);
    const qsizetype size = bytes.size();

    // Random places over the whole file, the header and every byte of the digest.
    QRandomGenerator random(26);
    QList<qsizetype> places;
    for (int i = 0; i < 150; ++i)
        places << qsizetype(random.bounded(quint32(size)));
    for (qsizetype i = 0; i < 100; i += 7)
        places << i;
    for (qsizetype i = size - kTrailer; i < size; ++i)
        places << i;

    int refused = 0;
    for (qsizetype at : places) {
        SCOPED_TRACE(at);
        setCompany(QStringLiteral("Élő Kft."));
        const QString live = assetsOf(cn());
        const QByteArray before = checksum(liveFile());
        QByteArray flipped = bytes;
        flipped[at] = char(flipped[at] ^ (1 + random.bounded(255)));
        const QString copy = file(QStringLiteral("forditott.bak"));
        writeBytes(copy, flipped);
        bool taken = true;
        try {
            restoreAlone(copy);
        } catch (const ado::Error&) {
            taken = false;
        }
        if (!cn().isOpen())
            cn().open();
        if (taken) {
            ADD_FAILURE() << "restored";
            EXPECT_EQ(assetsOf(cn()), saved);
        } else {
            ++refused;
            EXPECT_EQ(checksum(liveFile()), before);
            EXPECT_EQ(assetsOf(cn()), live);
        }
    }
    // The mark too: a file with bytes after its last page is whole only with its trailer.
    EXPECT_EQ(refused, places.size());
}

// What stands after the last whole page decides: exactly a trailer that
// holds (its mark, its length, its digest), or nothing at all in a backup
// of an earlier version (restored after the integrity check); a backup of
// a version that always carries its digest is damaged without it. A cut
// earlier backup is refused in Hungarian with the engine's words in the
// detail.
TEST_P(DigestTest, TheTrailerIsCheckedWholeAndPagesAloneAreAnEarlierBackup)
{
    if (!sqlite())
        GTEST_SKIP() << "an SQLite backup";
    addAssets(cn(), 30);
    setCompany(QStringLiteral("Mentett Kft."));
    const QString bak = file(QStringLiteral("jo.bak"));
    admin::backup(*master, db->name(), bak);
    const QByteArray bytes = readBytes(bak);
    const qsizetype pages = bytes.size() - kTrailer;
    const int pageSize = (quint8(bytes[16]) << 8) | quint8(bytes[17]);
    ASSERT_EQ(pages % pageSize, 0);
    // An earlier version's backup: the pages alone, schema version 4.
    const QByteArray old = asVersion4(bytes.left(pages), file(QStringLiteral("v4.sqlite")));
    ASSERT_EQ(old.size(), pages);
    const auto changed = [](QByteArray b, qsizetype at) {
        b[at] = char(b[at] ^ 0x20);
        return b;
    };
    const auto withLength = [&](qint64 length) {
        QByteArray b = bytes;
        for (int i = 0; i < 8; ++i)
            b[pages + i] = char((quint64(length) >> (56 - 8 * i)) & 0xff);
        return b;
    };
    // An earlier backup whose last page, a free one, ends with the mark.
    QByteArray markedOld;
    {
        const QString work = file(QStringLiteral("szabad.sqlite"));
        writeBytes(work, old);
        const QString name = QStringLiteral("free_%1").arg(QRandomGenerator::global()->generate());
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(work);
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec(QStringLiteral("create table ideiglenes (b blob)")));
            for (int i = 0; i < 20; ++i)
                ASSERT_TRUE(q.exec(QStringLiteral("insert into ideiglenes values (zeroblob(3000))")));
            ASSERT_TRUE(q.exec(QStringLiteral("drop table ideiglenes")));
        }
        QSqlDatabase::removeDatabase(name);
        markedOld = readBytes(work);
        ASSERT_EQ(markedOld.size() % pageSize, 0);
        markedOld.replace(markedOld.size() - 16, 16, QByteArray("vidrol-sha256-v1"));
        writeBytes(work, markedOld);
        ASSERT_EQ(plainCheck(work, "pragma integrity_check"), QStringLiteral("ok 30"));
    }
    const qsizetype name = old.indexOf("Eszköz 7 megnevezése");
    ASSERT_GT(name, 0);
    ASSERT_EQ(bytes.indexOf("Eszköz 7 megnevezése"), name);
    const struct {
        const char* what;
        QByteArray file;
        bool taken;
    } cases[] = {
        {"the backup as written", bytes, true},
        {"pages alone", old, true},
        {"pages alone, the last ending with the mark", markedOld, true},
        {"a mark byte changed", changed(bytes, bytes.size() - 5), false},
        {"a mark byte and a name byte changed", changed(changed(bytes, bytes.size() - 5), name), false},
        {"cut inside the trailer", bytes.left(bytes.size() - 20), false},
        {"cut to the length field", bytes.left(pages + 8), false},
        {"one byte after the trailer", bytes + 'x', false},
        {"the length one page short", withLength(pages - pageSize), false},
        {"the length one page long", withLength(pages + pageSize), false},
        {"pages alone, cut by a page", old.left(old.size() - pageSize), false},
        // Every backup of this version carries its digest: without it, cut
        // at its last page, nothing of it is taken on trust.
        {"this version cut at its last page", bytes.left(pages), false},
        {"this version cut at its last page, a name byte changed", changed(bytes.left(pages), name), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = file(QStringLiteral("eset.bak"));
        writeBytes(path, c.file);
        setCompany(QStringLiteral("Élő Kft."));
        const QByteArray before = checksum(liveFile());
        try {
            restoreAlone(path);
            EXPECT_TRUE(c.taken) << "restored";
            EXPECT_EQ(companyName(), QStringLiteral("Mentett Kft."));
            EXPECT_EQ(integrityOf(cn()), QStringLiteral("ok"));
        } catch (const ado::Error& e) {
            EXPECT_FALSE(c.taken) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("sérült"))) << e.description().toStdString();
            // No engine text in what the operator reads.
            EXPECT_FALSE(e.description().contains(QStringLiteral("malformed"))) << e.description().toStdString();
            EXPECT_EQ(checksum(liveFile()), before);
            if (!cn().isOpen())
                cn().open();
            EXPECT_EQ(companyName(), QStringLiteral("Élő Kft."));
        }
    }
    // This version's backup cut at its last page: the check alone refuses it, saying why.
    writeBytes(file(QStringLiteral("vagott.bak")), changed(bytes.left(pages), name));
    try {
        admin::checkBackup(*master, file(QStringLiteral("vagott.bak")));
        ADD_FAILURE() << "taken";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("\"vagott.bak\" mentés sérült"))) << e.description().toStdString();
        EXPECT_TRUE(e.description().contains(QStringLiteral("hiányzik az ellenőrzőösszeg"))) << e.description().toStdString();
    }
    // The cut earlier backup: the engine's finding is kept in the detail.
    writeBytes(file(QStringLiteral("csonka.bak")), old.left(old.size() - pageSize));
    try {
        admin::checkBackup(*master, file(QStringLiteral("csonka.bak")));
        ADD_FAILURE() << "taken";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.detail().contains(QStringLiteral("malformed"))) << e.detail().toStdString();
    }
}

// The child of the test below: the backup with address space left for one
// more thread's stack, not for two; exit code 0 when it was made.
[[noreturn]] void backupWithRoomForOneThread(const QString& folder, const QString& bak)
{
    ado::Connection m;
    m.setConnectionString(testdb::masterConnectionString(ado::Engine::SQLite, folder));
    m.open();
    pthread_attr_t attr;
    size_t stack = 8 << 20;
    if (pthread_getattr_default_np(&attr) == 0) {
        pthread_attr_getstacksize(&attr, &stack);
        pthread_attr_destroy(&attr);
    }
    // Threads take from the one heap: no arena of their own to reserve.
    mallopt(M_ARENA_MAX, 1);
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    const QByteArray st = status.readAll();
    const qsizetype at = st.indexOf("VmSize:");
    const qint64 size = st.mid(at + 7, st.indexOf('\n', at) - at - 7).trimmed().split(' ').value(0).toLongLong() * 1024;
    const rlim_t room = rlim_t(size) + 2 * stack - (64 << 10);
    const rlimit lim{room, room};
    setrlimit(RLIMIT_AS, &lim);
    int code = 0;
    try {
        server::admin::backup(m, QStringLiteral("ceg"), bak);
    } catch (const ado::Error&) {
        code = 3;
    }
    std::fflush(nullptr);
    std::_Exit(code);
}

// A digest thread the system cannot start (here: no address space left
// for a second thread's stack) leaves the work to the threads that did
// start; the backup is made whole and the program lives on.
TEST(BackupDigestThreads, AThreadThatCannotStartDoesNotEndTheProgram)
{
    // Forked: the child sees the folder made here.
    GTEST_FLAG_SET(death_test_style, "fast");
    QTemporaryDir data;
    {
        const QString name = QStringLiteral("threads_%1").arg(QRandomGenerator::global()->generate());
        {
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(QDir(data.path()).filePath(QStringLiteral("ceg.sqlite")));
            ASSERT_TRUE(d.open());
            QSqlQuery q(d);
            ASSERT_TRUE(q.exec(QStringLiteral("create table t (b blob)")));
            ASSERT_TRUE(q.exec(QStringLiteral("insert into t values (randomblob(600000))")));
            ASSERT_TRUE(q.exec(QStringLiteral("create table x_schemaver (verzio integer)")));
            ASSERT_TRUE(q.exec(QStringLiteral("insert into x_schemaver values (%1)").arg(server::schemaVersion())));
        }
        QSqlDatabase::removeDatabase(name);
    }
    const QString bak = QDir(data.path()).filePath(QStringLiteral("m.bak"));
    EXPECT_EXIT(backupWithRoomForOneThread(data.path(), bak), ::testing::ExitedWithCode(0), "");
    ado::Connection m;
    m.setConnectionString(testdb::masterConnectionString(ado::Engine::SQLite, data.path()));
    m.open();
    EXPECT_NO_THROW(admin::checkBackup(m, bak));
    QFile f(bak);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().endsWith("vidrol-sha256-v1"));
}

VIDROL_ENGINES(DigestTest);

} // namespace
