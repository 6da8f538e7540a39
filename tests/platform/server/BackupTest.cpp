// Backup and restore of a database, and new databases from the template
// with the new-database tool's failure codes, on both engines.

#include "TestDb.h"

#include "platform/server/Admin.h"
#include "platform/server/Backup.h"
#include "platform/server/Procedures.h"
#include "platform/server/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sodium.h>

namespace admin = server::admin;

namespace {

QString uniqueName(const char* prefix)
{
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(prefix))
        .arg(QCoreApplication::applicationPid())
        .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
}

class BackupTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        master = cn().connectionTo(QStringLiteral("master"));
        master->open();
    }
    void TearDown() override
    {
        for (const QString& n : made)
            try {
                if (admin::databaseExists(*master, n))
                    master->execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(n));
            } catch (...) {
            }
        master.reset();
        testdb::DbTest::TearDown();
    }
    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }
    QString companyName()
    {
        return cn().execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString();
    }
    void setCompany(const QString& name)
    {
        cn().execute(QStringLiteral("update x_vallalat set vallnev = ?"), ado::positional({name}));
    }
    // The test's own connection is another session on PostgreSQL.
    void restoreAlone(const QString& backup, QList<int>* seen = nullptr)
    {
        cn().close();
        admin::restore(*master, db->name(), backup, [seen](int p) {
            if (seen)
                seen->append(p);
        });
        cn().open();
    }
    void writeBytes(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir folder;
    std::unique_ptr<ado::Connection> master;
    QStringList made;
};

TEST_P(BackupTest, RoundTripBringsTheRowBackWithProgressTo100)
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

TEST_P(BackupTest, RefusedFilesChangeNothing)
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

TEST_P(BackupTest, FailedBackupLeavesNoFileAndKeepsTheOlderOne)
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

TEST_P(BackupTest, RestoreRefusedWhileAnotherSessionUsesTheDatabase)
{
    if (GetParam() != ado::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite has no sessions";
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    setCompany(QStringLiteral("Közben Kft."));
    try {
        admin::restore(*master, db->name(), bak);   // cn() is still open on it
        ADD_FAILURE() << "restored";
    } catch (const ado::Error& e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("másik kapcsolat"))) << e.description().toStdString();
    }
    EXPECT_EQ(companyName(), QStringLiteral("Közben Kft."));
}

TEST_P(BackupTest, RestoreRefusedOnTheDatabaseOfTheConnectionItself)
{
    const QString bak = file(QStringLiteral("m.bak"));
    admin::backup(*master, db->name(), bak);
    EXPECT_THROW(admin::restore(cn(), db->name(), bak), ado::Error);
}

// The new-database tool's way: as typed, with a stored hash, failure codes.
class FromTemplateTest : public BackupTest {
protected:
    QString hash()
    {
        return cn().execute(QStringLiteral("select jelszo from x_kezelok where kod = '99'")).value(0).toString();
    }
};

TEST_P(FromTemplateTest, CompanyAsTypedAndTheOperatorsHash)
{
    const QString name = uniqueName("uj");
    made << name;
    EXPECT_EQ(admin::createFromTemplate(*master, name, QStringLiteral("  Új Cég Kft.  "), QStringLiteral("Főnök"), hash()), 0);
    auto n = master->connectionTo(name);
    n->open();
    EXPECT_EQ(n->execute(QStringLiteral("select vallnev from x_vallalat")).value(0).toString(),
              QStringLiteral("  Új Cég Kft.  "));
    ado::Recordset op = n->execute(QStringLiteral("select nev, kod, jelszo from x_kezelok"));
    ASSERT_EQ(op.recordCount(), 1);
    EXPECT_EQ(op.value(0).toString(), QStringLiteral("Főnök"));
    EXPECT_EQ(op.value(1).toString(), QStringLiteral("99"));
    const QByteArray pw = testdb::Database::operatorPassword().toUtf8();
    EXPECT_EQ(crypto_pwhash_str_verify(op.value(2).toString().toLatin1().constData(), pw.constData(), quint64(pw.size())), 0);
    n->close();

    // Taken: the same name in other letter case, and the reserved names.
    for (const QString& taken : {name.toUpper(), QStringLiteral("Master"), QStringLiteral("postgres"),
                                 QStringLiteral("TEMPLATE1"), QStringLiteral("t_etalondb")}) {
        EXPECT_TRUE(admin::nameTaken(*master, taken)) << taken.toStdString();
        EXPECT_THROW(admin::createFromTemplate(*master, taken, QStringLiteral("X"), QStringLiteral("Főnök"), hash()),
                     ado::Error);
    }
    EXPECT_FALSE(admin::nameTaken(*master, name + QStringLiteral("x")));
    EXPECT_THROW(admin::createFromTemplate(*master, QStringLiteral("2024ceg"), QStringLiteral("X"), QStringLiteral("F"), hash()),
                 ado::Error);
}

TEST_P(FromTemplateTest, TemplateInUseGivesCode1AndLeavesNothing)
{
    const QString name = uniqueName("uj");
    made << name;
    std::unique_ptr<ado::Connection> m = std::move(master);
    QTemporaryDir other;
    if (GetParam() == ado::Engine::PostgreSQL) {
        admin::ensureTemplate(*m);
        auto holder = m->connectionTo(QString::fromLatin1(admin::kTemplateDatabase));
        holder->open();
        EXPECT_EQ(admin::createFromTemplate(*m, name, QStringLiteral("Cég"), QStringLiteral("Főnök"), hash()),
                  admin::kTemplateUnusable);
        holder->close();
        EXPECT_FALSE(admin::nameTaken(*m, name));
    } else {
        // A template file that is no database, in a data folder of its own.
        QFile t(QDir(other.path()).filePath(QStringLiteral("t_etalondb.sqlite")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        t.write(QByteArray(4096, 'x'));
        t.close();
        ado::Connection om;
        om.setConnectionString(testdb::masterConnectionString(ado::Engine::SQLite, other.path()));
        om.open();
        EXPECT_EQ(admin::createFromTemplate(om, name, QStringLiteral("Cég"), QStringLiteral("Főnök"), hash()),
                  admin::kTemplateUnusable);
        EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList{QStringLiteral("t_etalondb.sqlite")});
    }
    master = std::move(m);
}

VIDROL_ENGINES(BackupTest);
VIDROL_ENGINES(FromTemplateTest);

} // namespace
