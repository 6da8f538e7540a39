// The generation script's runner: line rule, batches, single lines,
// failures passed over, the base data; and the shipped scripts on both
// engines.

#include "Scripted.h"

#include "TestDb.h"
#include "main_program/tools/SzkriptFuttato.h"
#include "main_program/tools/frmabvalaszt.h"
#include "main_program/tools/hibauzenet.h"
#include "platform/money/Money.h"
#include "platform/server/Admin.h"
#include "platform/server/GenerationScript.h"
#include "platform/server/Schema.h"
#include "platform/server/SchemaTables.h"
#include "platform/server/YearCatchUp.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using tools::SzkriptFuttato;

namespace {

// parancsok holds every command handed to vegrehajt, failing ones included. utolsoAllapot starts
// as "-" so that a run which never set a status can be told apart from one that ended by clearing
// it.
struct Futas {
    QStringList parancsok;
    QStringList hibak;      // command texts reported
    QStringList allapotok;  // status texts in order
    QString utolsoAllapot = QStringLiteral("-");
};

// Runs the script text; commands containing "HIBAS" fail.
Futas futtat(const QByteArray& szkript, bool alapadatok = false)
{
    // The temporary folder and the script inside it are removed when futtat returns, after the
    // run.
    QTemporaryDir dir;
    const QString fajl = dir.filePath(QStringLiteral("abmind.sql"));
    QFile f(fajl);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(szkript);
    f.close();
    Futas out;
    SzkriptFuttato r;
    // Commands that contain "HIBAS" throw with the source "szerver", which the hiba callback below
    // checks.
    r.vegrehajt = [&](const QString& sql) {
        out.parancsok << sql;
        if (sql.contains(QLatin1String("HIBAS")))
            throw ado::Error(QStringLiteral("nincs ilyen tábla"), QStringLiteral("szerver"));
    };
    r.allapot = [&](const QString& t) {
        out.allapotok << t;
        out.utolsoAllapot = t;
    };
    // The fourth argument, the detail, is ignored here; AFailureCarriesTheEnginesWords checks it.
    r.hiba = [&](const QString& forras, const QString& leiras, const QString& parancs, const QString&) {
        EXPECT_EQ(forras, QStringLiteral("szerver"));
        EXPECT_EQ(leiras, QStringLiteral("nincs ilyen tábla"));
        out.hibak << parancs;
    };
    r.alapadatok = alapadatok;
    // "MA()" marks the current-date expression, so the base data statements can be checked for it
    // and for the absence of GETDATE.
    r.maiNap = QStringLiteral("MA()");
    r.futtat(fajl);
    return out;
}

// The expected commands show how the runner joins lines. Each line of a batch ends in " \r", so
// "create table a (x int)\r\ngo" becomes "create table a (x int) \r". Lines that run alone keep
// their text without that ending, and lines outside a started batch are skipped up to its GO.
TEST(SzkriptFuttato, BatchesSingleLinesAndPassedOver)
{
    const struct {
        const char* nev;
        QByteArray szkript;
        QStringList parancsok;
    } cases[] = {
        {"lower-case go ends a batch",
         "create table a (x int)\r\ngo\r\ncreate table b (y int)\r\nGo\r\n",
         {"create table a (x int) \r", "create table b (y int) \r"}},
        {"blanks around GO do not end it",
         "create table a (x int)\r\n GO \r\n, y int)\r\nGO\r\n",
         {"create table a (x int) \r GO  \r, y int) \r"}},
        {"lines between batches and their GO are passed over",
         "SET ANSI_NULLS ON\r\nGO\r\n-- megjegyzes\r\n\r\ndrop table x\r\nGO\r\ncreate index i on a (x)\r\nGO\r\n",
         {"create index i on a (x) \r"}},
        {"inserts inside a procedure batch are not classified",
         "CREATE PROCEDURE p AS\r\nINSERT INTO a VALUES (1)\r\ninsert into a values (2)\r\nGO\r\ninsert into a values (3)\r\n",
         {"CREATE PROCEDURE p AS \rINSERT INTO a VALUES (1) \rinsert into a values (2) \r", "insert into a values (3)"}},
        {"identity insert lines run alone",
         "SET IDENTITY_INSERT t ON\r\ninsert into t values (1)\r\nSET IDENTITY_INSERT t OFF\r\n",
         {"SET IDENTITY_INSERT t ON", "insert into t values (1)", "SET IDENTITY_INSERT t OFF"}},
        {"create, table and insert on one line start a batch",
         "create table t as insert\r\nGO\r\n", {"create table t as insert \r"}},
        {"alter table without drop constraint starts a batch; with it is passed over",
         "ALTER TABLE a DROP CONSTRAINT c\r\nALTER TABLE a ADD x int\r\nGO\r\n", {"ALTER TABLE a ADD x int \r"}},
        {"a drop constraint line inside a batch is collected",
         "ALTER TABLE a ADD x int\r\nALTER TABLE a DROP CONSTRAINT c\r\nGO\r\n",
         {"ALTER TABLE a ADD x int \rALTER TABLE a DROP CONSTRAINT c \r"}},
        {"a line feed alone does not end a line",
         "insert into a values (1)\ninsert into a values (2)\r\n", {"insert into a values (1)\ninsert into a values (2)"}},
        {"a carriage return alone ends a line",
         "create view v as select 1\rGO\rinsert into a values (1)\r", {"create view v as select 1 \r", "insert into a values (1)"}},
        {"a batch cut off by the end of the file still runs",
         "insert into a values (1)\r\ncreate table z (x int)\r\n, y int)", {"insert into a values (1)", "create table z (x int) \r, y int) \r"}},
        {"the byte-order mark is dropped from a longer line",
         "\xFF\xFEinsert into a values (1)\r\n\xFF\xFE\r\n", {"insert into a values (1)"}},
    };
    for (const auto& c : cases) {
        Futas f = futtat(c.szkript);
        EXPECT_EQ(f.parancsok, c.parancsok) << c.nev;
        EXPECT_TRUE(f.hibak.isEmpty()) << c.nev;
        // Every run ends by clearing the status text.
        EXPECT_EQ(f.utolsoAllapot, QString()) << c.nev;
    }
}

// Each kind of statement sets its own status text when it is first met. The run ends by clearing
// it, which is the final empty entry.
TEST(SzkriptFuttato, StatusTextsFollowTheRules)
{
    const Futas f = futtat("create table a (x int)\r\nGO\r\ncreate index i on a (x)\r\nGO\r\n"
                           "alter table a add y int\r\nGO\r\ncreate view v as select 1\r\nGO\r\n"
                           "create proc p as select 1\r\nGO\r\ninsert into a values (1)\r\n");
    EXPECT_EQ(f.allapotok, (QStringList{QStringLiteral("Adattáblák generálása"), QStringLiteral("Indexek létrehozása"),
                                        QStringLiteral("Adatbázis integrítás biztosítása"),
                                        QStringLiteral("Nézettáblák létrehozása"),
                                        QStringLiteral("Tárolt eljárások létrehozása"),
                                        QStringLiteral("Konstans adatok generálása"), QString()}));
}

// Failing commands are reported with their exact text and the run goes on. With the base data
// switched on, its statements run after the script.
TEST(SzkriptFuttato, FailingCommandsAreReportedAndPassedOver)
{
    const Futas f = futtat("create table HIBAS (x int)\r\nGO\r\ninsert into HIBAS values (1)\r\n"
                           "create table jo (x int)\r\nGO\r\n",
                           true);
    EXPECT_EQ(f.hibak, (QStringList{QStringLiteral("create table HIBAS (x int) \r"),
                                    QStringLiteral("insert into HIBAS values (1)")}));
    // Seven commands in all: the two failing ones, the good create, and the four base data
    // statements.
    ASSERT_EQ(f.parancsok.size(), 2 + 1 + 4);
    EXPECT_EQ(f.parancsok[2], QStringLiteral("create table jo (x int) \r"));
    // The base data: four statements, the current date in place of the other server's.
    const QStringList alap = SzkriptFuttato::alapadatUtasitasok(QStringLiteral("MA()"));
    EXPECT_EQ(f.parancsok.mid(3), alap);
    EXPECT_TRUE(alap[0].startsWith(QLatin1String("INSERT INTO F_TUKOR(X_MSZID,ERVDATTOL,")));
    EXPECT_TRUE(alap[3].contains(QLatin1String("SELECT AFAKLC, MA(), ERVDATIG, JELZO, FELIRAT FROM X_UJAFAKLC")));
    for (const QString& s : alap)
        EXPECT_FALSE(s.contains(QLatin1String("GETDATE")));
    EXPECT_TRUE(f.allapotok.contains(QStringLiteral("Alapadatok feltöltése....")));
    EXPECT_EQ(f.utolsoAllapot, QString());
}

// A script that cannot be read or holds nothing to run is told once, with
// the system's words where it has some, and nothing runs, not even the base data.
TEST(SzkriptFuttato, AScriptThatDoesNotRunIsTold)
{
    // Every case must give exactly one report whose text starts with the expected phrase and ends
    // with the path. The path is also passed as the command, nothing runs even though base data is
    // switched on, and the status ends empty. rendszerSzavai tells whether the detail carries the
    // system's own text.
    QTemporaryDir dir;
    const auto irott = [&](const char* nev, const QByteArray& tartalom) {
        QFile f(dir.filePath(QString::fromLatin1(nev)));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(tartalom);
        return f.fileName();
    };
    const struct {
        const char* nev;
        QString fajl;
        QString kezdet;
        bool rendszerSzavai;
    } cases[] = {
        {"missing", QStringLiteral("/nincs/ilyen/abmind.sql"),
         QStringLiteral("A generáló script nem nyitható meg: /nincs/ilyen/abmind.sql"), true},
        {"a folder", dir.path(), QStringLiteral("A generáló script nem nyitható meg: ") + dir.path(), true},
        // Opens, and every read of it fails.
        {"unreadable", QStringLiteral("/proc/self/mem"), QStringLiteral("A generáló script nem olvasható: /proc/self/mem"),
         true},
        {"empty", irott("ures.sql", ""), QStringLiteral("A generáló script üres, nincs benne végrehajtható utasítás: "),
         false},
        {"nothing to run", irott("semmi.sql", "\xFF\xFE\r\n-- megjegyzes\r\nSET ANSI_NULLS ON\r\nGO\r\n\r\n"),
         QStringLiteral("A generáló script üres, nincs benne végrehajtható utasítás: "), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nev);
        SzkriptFuttato r;
        QStringList parancsok, hibak, fajlok, reszletek;
        QString allapot = QStringLiteral("-");
        r.vegrehajt = [&](const QString& sql) { parancsok << sql; };
        r.allapot = [&](const QString& t) { allapot = t; };
        r.hiba = [&](const QString&, const QString& leiras, const QString& parancs, const QString& reszlet) {
            hibak << leiras;
            fajlok << parancs;
            reszletek << reszlet;
        };
        r.alapadatok = true;
        r.futtat(c.fajl);
        EXPECT_TRUE(parancsok.isEmpty());
        ASSERT_EQ(hibak.size(), 1);
        EXPECT_TRUE(hibak[0].startsWith(c.kezdet)) << hibak[0].toStdString();
        EXPECT_TRUE(hibak[0].endsWith(c.fajl)) << hibak[0].toStdString();
        EXPECT_EQ(fajlok[0], c.fajl);
        EXPECT_EQ(reszletek[0].isEmpty(), !c.rendszerSzavai) << reszletek[0].toStdString();
        EXPECT_EQ(allapot, QString());
    }
}

// A failing command's report carries the engine's own words beside the description.
TEST(SzkriptFuttato, AFailureCarriesTheEnginesWords)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("abmind.sql")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("insert into a values (1)\r\n");
    f.close();
    SzkriptFuttato r;
    QStringList reszletek;
    // The fourth constructor argument is the engine's detail, which must arrive unchanged as the
    // report's last argument.
    r.vegrehajt = [](const QString&) {
        throw ado::Error(QStringLiteral("Az adatbázis-kezelő hibát jelzett."), QStringLiteral("szerver"), 1,
                         QStringLiteral("no such table: a"));
    };
    r.hiba = [&](const QString&, const QString&, const QString&, const QString& reszlet) { reszletek << reszlet; };
    r.futtat(f.fileName());
    EXPECT_EQ(reszletek, QStringList{QStringLiteral("no such table: a")});
}

// For each engine, the built script is read from ../bin/sql relative to the test binary. Every
// line feed must be preceded by a carriage return, and the text must equal the engine's rendered
// part followed by the template with CRLF line ends.
TEST(SzkriptFuttato, ShippedScriptsAreCrLfAndEveryInsertRunsAlone)
{
    for (ado::Engine e : {ado::Engine::SQLite, ado::Engine::PostgreSQL}) {
        QFile f(QDir(QCoreApplication::applicationDirPath())
                    .filePath(QStringLiteral("../bin/sql/%1/abmind.sql").arg(server::script::engineFolder(e))));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        const QByteArray text = f.readAll();
        EXPECT_EQ(text.count('\n'), text.count("\r\n"));
        QFile sablon(testdb::sourceDir() + QStringLiteral("/sql/abmind_sablon.sql"));
        ASSERT_TRUE(sablon.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(text),
                  server::script::rendered(e) + server::script::withCrLf(QString::fromUtf8(sablon.readAll())));
        int inserts = 0;
        for (const QByteArray& sor : SzkriptFuttato::sorok(text))
            if (server::script::lineRule(QString::fromUtf8(sor)) == server::script::LineRule::Insert)
                ++inserts;
        // Starts at 1 for the x_schemaver row. The shipped scripts must have more insert lines
        // than the base rows plus that one.
        int basic = 1;   // x_schemaver
        for (const server::BasicRows& t : server::basicRows())
            basic += int(t.rows.size());
        EXPECT_GT(inserts, basic);
    }
}

// The shipped script run into a new, empty database of each engine.
class GeneralasTest : public testdb::DbTest {
protected:
    // The process state gets a connection of its own, opened on the fixture database. The program
    // folder is ../bin so the shipped scripts are found, a master connection is opened, and every
    // error window is caught, recording its message and its detail (empty when the detail label is
    // hidden).
    void SetUp() override
    {
        testdb::DbTest::SetUp();
        scripted::reset();
        Vidrol::Allapot& s = Vidrol::allapot();
        s.kapcsolat = std::make_unique<ado::Connection>();
        s.AktKapcsolat = s.kapcsolat.get();
        s.AktConstring = db->connectionString();
        s.AktKapcsolat->setConnectionString(s.AktConstring);
        s.AktKapcsolat->open();
        Vidrol::setProgramMappa(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin")));
        master = cn().connectionTo(QStringLiteral("master"));
        master->open();
        // The mask keeps 28 bits, which fit in 7 hex digits; zeros pad the number to that width,
        // giving names such as "gen00a3f1c".
        nev = QStringLiteral("gen%1").arg(QRandomGenerator::global()->generate() & 0xfffffff, 7, 16, QLatin1Char('0'));
        tools::setHibaAblakMegjelenites([this](tools::frmhiba& w) {
            hibak << w.labuzenet->text();
            reszletek << (w.labreszletek->isHidden() ? QString() : w.labreszletek->text());
        });
    }
    void TearDown() override
    {
        // The error window and its list are shared across tests;
        // WithoutTheBaseDataTheTemplateTablesStayThere counts the list's entries, so it is emptied
        // here.
        tools::setHibaAblakMegjelenites({});
        tools::hibaAblak().lsthibak->clear();
        // The database is dropped only on PostgreSQL, and any failure is swallowed so the rest of
        // the teardown still runs.
        try {
            if (GetParam() == ado::Engine::PostgreSQL)
                master->execute(QStringLiteral("drop database if exists \"%1\" with (force)").arg(nev));
        } catch (...) {
        }
        master.reset();
        scripted::reset();
        testdb::DbTest::TearDown();
    }

    std::unique_ptr<ado::Connection> master;
    QString nev;
    QStringList hibak;
    QStringList reszletek;   // the engine's words under each report's text
};

// A query that returns no rows yields only the column descriptions. Each column becomes "name type
// size", with the name in lower case so two databases compare regardless of the case of column
// names.
QStringList oszlopok(ado::Connection& cn, const QString& tabla)
{
    QStringList out;
    const ado::Recordset rs = cn.execute(QStringLiteral("select * from %1 where 1=0").arg(tabla));
    for (const ado::FieldInfo& f : rs.fields())
        out << QStringLiteral("%1 %2 %3").arg(f.name.toLower()).arg(f.type).arg(f.definedSize);
    return out;
}

TEST_P(GeneralasTest, MakesTheTablesAndColumnsOfTheSchemaAndTheBaseData)
{
    server::admin::createEmptyDatabase(*master, nev);
    auto uj = cn().connectionTo(nev);
    uj->open();
    EXPECT_TRUE(uj->dialect().tables(*uj).isEmpty());

    tools::frmabvalaszt w;
    w.chkalap->setChecked(true);
    w.general(*uj);
    EXPECT_TRUE(hibak.isEmpty()) << hibak.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(w.Label1->text(), QString());

    // Every schema table in the new database must have the same columns, types and sizes as the
    // fixture's database.
    for (const server::schema::Table& t : server::schema::tables())
        EXPECT_EQ(oszlopok(*uj, t.name), oszlopok(cn(), t.name)) << t.name.toStdString();
    EXPECT_EQ(uj->execute(QStringLiteral("select verzio from x_schemaver")).value(0).toInt(), server::schemaVersion());
    // f_tukor is skipped because the base data adds rows to it; its count is checked below.
    for (const server::BasicRows& t : server::basicRows()) {
        if (t.table.compare(QLatin1String("f_tukor"), Qt::CaseInsensitive) == 0)
            continue;
        EXPECT_EQ(uj->execute(QStringLiteral("select count(*) from %1").arg(t.table)).value(0).toInt(), t.rows.size())
            << t.table.toStdString();
    }
    EXPECT_EQ(uj->execute(QStringLiteral("select akt_ev from t_param")).value(0).toInt(), QDate::currentDate().year());
    // A program opening it finds it current.
    server::createSchema(*uj);

    // The base data: the template tables copied, valid from today.
    const auto szam = [&](const char* sql) { return uj->execute(QString::fromLatin1(sql)).value(0).toInt(); };
    // 23 rows from the script plus 6 from the base data; without base data the count is 23.
    EXPECT_EQ(szam("select count(*) from f_tukor"), 23 + 6);
    EXPECT_EQ(szam("select count(*) from f_tukor where szam = '381' and ervdattol is not null and ervdatig is null"), 1);
    EXPECT_EQ(szam("select count(*) from F_NAPLO"), 3);
    EXPECT_EQ(szam("select count(*) from X_PARTNER"), 2);
    EXPECT_EQ(szam("select count(*) from X_AFAKLC"), 6);
    EXPECT_EQ(uj->execute(QStringLiteral("select ervdattol from X_AFAKLC where afaklc = '27'")).value(0).toDate(),
              QDate::currentDate());
    // New rows get their own numbers after the script's.
    uj->execute(QStringLiteral("insert into t_mozgas (mn, mnev, btip) values ('98', 'Próba', '9')"));
}

// The generated database keeps the amount guards and the closing's check
// that createSchema makes.
TEST_P(GeneralasTest, TheGeneratedDatabaseRefusesWhatTheSchemaRefuses)
{
    server::admin::createEmptyDatabase(*master, nev);
    auto uj = cn().connectionTo(nev);
    uj->open();
    tools::frmabvalaszt w;
    w.general(*uj);
    ASSERT_TRUE(hibak.isEmpty()) << hibak.join(QLatin1Char('\n')).toStdString();

    // The two placeholders are the id and brutto.
    const QString insert = QStringLiteral("insert into t_forgalom (id, torzs_id, mn, datum, stno, brutto) "
                                          "values (?, 1, '00', '2024-01-01', 1, ?)");
    const struct {
        QVariant value;
        QString refusal;
    } cases[] = {
        {qlonglong(10000000000000), money::amountLimitText(QStringLiteral("t_forgalom.brutto"))},
        {QStringLiteral("abc"), money::notANumberText(QStringLiteral("t_forgalom.brutto"))},
    };
    // id is raised before every insert, so the refused attempts and the stored row never share an
    // id.
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        try {
            uj->execute(insert, ado::positional({++id, c.value}));
            ADD_FAILURE() << "stored";
        } catch (const ado::Error& e) {
            EXPECT_EQ(e.description(), c.refusal);
        }
    }
    // A value just under the limit is stored, and it is the only row.
    uj->execute(insert, ado::positional({++id, QStringLiteral("9999999999999.99")}));
    EXPECT_EQ(uj->execute(QStringLiteral("select count(*) from t_forgalom")).value(0).toInt(), 1);

    // The closing's check of the year's catch-up: the item came after the run marked.
    uj->execute(QStringLiteral("update t_param set akt_ev = 2024, ecsdat = '2024-12-31', ecs_naplo_id = 0, "
                               "ecs_storno_db = 0"));
    try {
        uj->execute(QStringLiteral("update t_param set akt_ev = akt_ev + 1"));
        ADD_FAILURE() << "closed";
    } catch (const ado::Error& e) {
        EXPECT_EQ(e.description(), server::catchup::closingRefusal());
    }
    EXPECT_EQ(uj->execute(QStringLiteral("select akt_ev from t_param")).value(0).toInt(), 2024);
    uj->close();
}

// chkalap is left unchecked, so no base data is loaded: F_NAPLO stays empty while the template
// tables keep their rows.
TEST_P(GeneralasTest, WithoutTheBaseDataTheTemplateTablesStayThere)
{
    server::admin::createEmptyDatabase(*master, nev);
    auto uj = cn().connectionTo(nev);
    uj->open();
    tools::frmabvalaszt w;
    w.general(*uj);
    EXPECT_TRUE(hibak.isEmpty()) << hibak.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(uj->execute(QStringLiteral("select count(*) from F_NAPLO")).value(0).toInt(), 0);
    EXPECT_EQ(uj->execute(QStringLiteral("select count(*) from F_UJNAPLO")).value(0).toInt(), 3);
    EXPECT_EQ(uj->execute(QStringLiteral("select count(*) from f_tukor")).value(0).toInt(), 23);

    // Run again over the made database: every create fails, each is reported and listed,
    // with the engine's reason under the text.
    w.general(*uj);
    // On the second run every create fails. The list holds one entry for every two reports caught
    // by the hook, and each report has a detail from the engine.
    EXPECT_GT(hibak.size(), 10);
    EXPECT_EQ(tools::hibaAblak().lsthibak->count() * 2, hibak.size());
    ASSERT_EQ(reszletek.size(), hibak.size());
    // The first detail is expected to say that the object already exists.
    EXPECT_TRUE(reszletek[0].contains(QLatin1String("already exists"), Qt::CaseInsensitive))
        << reszletek[0].toStdString();
    for (qsizetype i = 0; i < reszletek.size(); ++i)
        EXPECT_FALSE(reszletek[i].isEmpty()) << hibak[i].toStdString();
}

VIDROL_ENGINES(GeneralasTest);

} // namespace
