/*
 * Tests three of the library's report routines. ListaForrasBeallitas writes the MQIS ODBC data
 * source into the user odbc.ini named by ODBCINI. RegKulcsTorles deletes registry keys.
 * ListaNyomtatas hands a report definition, a recordset and parameter pairs to the report
 * component. One data-source fixture seeds a temporary odbc.ini and checks what is written;
 * another forks a real unixODBC client for each engine, which reads the live database through the
 * entry. The printing tests install a factory that returns either a recorder of the component's
 * calls or the real engine writing a PDF.
 */
#include "asset_library/ModVidroldll.h"
#include "asset_library/Vidroldll.h"

#include "../../platform/reports/PdfText.h"
#include "platform/ado/Connection.h"
#include "platform/registry/Registry.h"
#include "platform/reports/DataSource.h"
#include "platform/reports/ListaNyomtato.h"
#include "platform/reports/ReportDefinition.h"
#include "platform/reports/ReportPrinter.h"
#include "platform/ui/Messages.h"

#include "TestDb.h"

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ModVidroldll;

namespace {

// The odbc.ini as sections of key=value lines, in file order.
QMap<QString, QStringList> readIni(const QString& path)
{
    // An unopenable file gives an empty map, so a missing file compares as having no sections.
    QMap<QString, QStringList> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return out;
    QString section;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        // A "[name]" line starts a section: mid strips the brackets, and out[section] creates the
        // entry so an empty section still shows. Lines before any header go under the empty name.
        // Spaces are stripped from key=value lines, so "Driver = PostgreSQL Unicode" reads as
        // "Driver=PostgreSQLUnicode".
        if (line.startsWith(QLatin1Char('[')))
            section = line.mid(1, line.size() - 2), out[section];
        else if (!line.isEmpty())
            out[section].append(QString(line).remove(QLatin1Char(' ')));
    }
    return out;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // An unreadable or missing file gives an empty array, so before/after comparisons still work
    // when the file is absent.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class DataSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // ODBCINI points the user odbc.ini into the temporary folder. The assertion checks that
        // the library resolves the same path before any write happens.
        ini = dir.filePath(QStringLiteral("odbc.ini"));
        qputenv("ODBCINI", QFile::encodeName(ini));
        ASSERT_EQ(reports::odbc::userIniFile(), ini);
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is seeded with an unrelated data source that must survive, and with an older
        // MQIS entry whose extra keys, password included, must not survive the rewrite.
        f.write("[Masik]\nDriver=PostgreSQL Unicode\nDatabase=konyveles\n\n"
                "[MQIS]\nDriver=Régi\nServer=regi\nPassword=titok\nUID=sa\n");
        f.close();
        // A SQLite connection whose Data Source is the temporary folder and whose catalogue is
        // ceg2024; the Database written is expected to be that folder's ceg2024.sqlite.
        cn.setConnectionString(QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=ceg2024").arg(dir.path()));
        lib.setConnection(&cn);
        // The stored connection string is where the written Server and LastUser values come from.
        registry::write(QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Gelvora"), QStringLiteral("constring"),
                        QStringLiteral("Data Source=SRV1;User ID=sa;Initial Catalog=X"));
    }
    void TearDown() override
    {
        // Clears any profile writer a test installed, so the next test writes through the default
        // path.
        reports::odbc::setProfileWriter({});
        lib.setConnection(nullptr);
        registry::removeKey(QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Gelvora"));
        qunsetenv("ODBCINI");
    }
    QTemporaryDir dir;
    QString ini;
    ado::Connection cn;
    Vidroldll lib;
    ui::ScriptedResponder boxes;
};

} // namespace

TEST_F(DataSourceTest, WritesTheEntryWholeWithoutPassword)
{
    // The MQIS section must hold exactly these five lines in this order; the stored string's
    // password does not appear.
    ASSERT_TRUE(ListaForrasBeallitas());
    const auto sections = readIni(ini);
    EXPECT_EQ(sections.value(QStringLiteral("MQIS")),
              QStringList({QStringLiteral("Database=") + QDir(dir.path()).absoluteFilePath(QStringLiteral("ceg2024.sqlite")),
                           QStringLiteral("Description=MSMQInformationServerDatabase"),
                           QStringLiteral("Driver=SQLite3"), QStringLiteral("LastUser=sa"), QStringLiteral("Server=SRV1")}))
        << "server and user from the stored string, the database file from the live connection, no password";
    EXPECT_EQ(sections.value(QStringLiteral("ODBC Data Sources")), QStringList({QStringLiteral("MQIS=SQLite3")}));
    EXPECT_EQ(sections.value(QStringLiteral("Masik")).size(), 2) << "other data sources stay";
    EXPECT_FALSE(QString::fromUtf8(fileBytes(ini)).contains(QStringLiteral("titok")));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    // Only odbc.ini is left in the folder, hidden files included.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file is left";
}

TEST_F(DataSourceTest, AMissingFileIsMade)
{
    QFile::remove(ini);
    ASSERT_TRUE(ListaForrasBeallitas());
    EXPECT_EQ(readIni(ini).value(QStringLiteral("MQIS")).size(), 5);
    EXPECT_EQ(readIni(ini).value(QStringLiteral("ODBC Data Sources")), QStringList({QStringLiteral("MQIS=SQLite3")}));
}

TEST_F(DataSourceTest, NoStoredStringAndNoCatalogGiveEmptyValues)
{
    registry::removeKey(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Gelvora"));
    ado::Connection other;
    other.setConnectionString(QStringLiteral("Provider=PostgreSQL;Data Source=db1;User ID=u"));
    lib.setConnection(&other);
    // With a catalogue-less PostgreSQL connection, Server, LastUser and Database are written
    // empty, while Driver names the PostgreSQL Unicode driver.
    ASSERT_TRUE(ListaForrasBeallitas());
    const QStringList mqis = readIni(ini).value(QStringLiteral("MQIS"));
    EXPECT_TRUE(mqis.contains(QStringLiteral("Database=")));
    EXPECT_TRUE(mqis.contains(QStringLiteral("Server=")));
    EXPECT_TRUE(mqis.contains(QStringLiteral("LastUser=")));
    EXPECT_TRUE(mqis.contains(QStringLiteral("Driver=PostgreSQLUnicode")));
    // Puts back the fixture's connection so nothing after this test sees the destroyed local one.
    lib.setConnection(&cn);
}

TEST_F(DataSourceTest, AFailedWriteLeavesTheOldEntryAndTellsTheOperator)
{
    const QByteArray before = fileBytes(ini);
    // Each pass makes a different write fail: the Database key, the LastUser key, and the MQIS key
    // of the data-source list.
    for (const QString& failing : {QStringLiteral("Database"), QStringLiteral("LastUser"), QStringLiteral("MQIS")}) {
        boxes.clear();
        reports::odbc::setProfileWriter([failing](const QString& s, const QString& k, const QString& v, const QString& f) {
            if (k == failing)
                return false;
            // Every other write is forwarded to unixODBC's profile writer; a null key is passed on
            // as a null key and a null value.
            return SQLWritePrivateProfileString(s.toUtf8().constData(), k.isNull() ? nullptr : k.toUtf8().constData(),
                                                k.isNull() ? nullptr : v.toUtf8().constData(),
                                                QFile::encodeName(f).constData()) != 0;
        });
        EXPECT_FALSE(ListaForrasBeallitas()) << failing.toStdString();
        // For every failing step, the file stays byte-identical, one box is shown, and no extra
        // file is left in the folder.
        EXPECT_EQ(fileBytes(ini), before) << failing.toStdString();
        ASSERT_EQ(boxes.boxes().size(), 1);
        EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Registry bejegyzési hiba!"));
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hba!"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }
}

TEST_F(DataSourceTest, NoConnectionWritesNothing)
{
    lib.setConnection(nullptr);
    const QByteArray before = fileBytes(ini);
    // Without a connection nothing is written, the call gives false and exactly one box is shown.
    EXPECT_FALSE(ListaForrasBeallitas());
    EXPECT_EQ(fileBytes(ini), before);
    EXPECT_EQ(boxes.boxes().size(), 1);
}

// The registry routines: a key is deleted only when it exists and has no
// sub-keys, as the registry itself deletes keys.
TEST(RegKulcsTorlesTest, OnlyAnExistingKeyWithoutSubKeysGoes)
{
    // Builds Proba with the sub-keys Szint, Szint\Al and Masik, each holding one value.
    const QString k = QStringLiteral("Software\\Proba");
    ASSERT_TRUE(RegErtekIras(k, QStringLiteral("Szint"), QStringLiteral("a"), QStringLiteral("1")));
    ASSERT_TRUE(RegErtekIras(k, QStringLiteral("Szint\\Al"), QStringLiteral("b"), QStringLiteral("2")));
    ASSERT_TRUE(RegErtekIras(k, QStringLiteral("Masik"), QStringLiteral("c"), QStringLiteral("3")));
    // van tells whether the named value exists under the given full key.
    auto van = [&](const QString& kulcs, const char* nev) { return registry::contains(kulcs, QString(), QString::fromLatin1(nev)); };

    EXPECT_FALSE(RegKulcsTorles(k, QStringLiteral("Nincs")));
    // "Software\Prob" is only a prefix of "Software\Proba"; a name prefix must not match a key.
    EXPECT_FALSE(RegKulcsTorles(QStringLiteral("Software\\Prob"), QString())) << "a prefix of a name is no key";
    EXPECT_FALSE(RegKulcsTorles(k, QStringLiteral("Szint"))) << "it has a sub-key";
    EXPECT_TRUE(van(k + QStringLiteral("\\Szint"), "a"));
    EXPECT_TRUE(van(k + QStringLiteral("\\Szint\\Al"), "b"));

    // The match ignores letter case: "SZINT\al" finds Szint\Al, and deleting it then lets Szint
    // go.
    EXPECT_TRUE(RegKulcsTorles(k, QStringLiteral("SZINT\\al")));
    EXPECT_FALSE(van(k + QStringLiteral("\\Szint\\Al"), "b"));
    EXPECT_TRUE(RegKulcsTorles(k + QStringLiteral("\\Szint"), QString()));
    EXPECT_FALSE(van(k + QStringLiteral("\\Szint"), "a"));
    EXPECT_FALSE(RegKulcsTorles(k, QStringLiteral("Szint"))) << "already gone";
    EXPECT_TRUE(van(k + QStringLiteral("\\Masik"), "c")) << "the sibling stays";
    // Proba still has Masik under it, so it cannot be deleted; the direct removeKey call cleans
    // up.
    EXPECT_FALSE(RegKulcsTorles(k, QString()));
    registry::removeKey(k);
}

// A client of the written data source: the unixODBC driver manager with
// the engine's own ODBC driver reads the live database through "MQIS".
class OdbcKliensTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        // The base fixture opens the engine's test database first; db and cn() below come from it.
        testdb::DbTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        ini = dir.filePath(QStringLiteral("odbc.ini"));
        qputenv("ODBCINI", QFile::encodeName(ini));
        // What the chooser stored: the connection without its password.
        ado::Connection tarolt;
        tarolt.setConnectionString(db->connectionString());
        registry::write(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Gelvora"), QStringLiteral("constring"),
                        tarolt.connectionString());
        lib.setConnection(&cn());
    }
    void TearDown() override
    {
        lib.setConnection(nullptr);
        registry::removeKey(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Gelvora"));
        qunsetenv("ODBCINI");
        testdb::DbTest::TearDown();
    }
    // A client is another process: it reads the data source afresh (the
    // driver manager keeps what it read for a while within a process).
    // Gives the first column of the first row, or "HIBA: " and the
    // driver's diagnostics.
    static QString kliens(const QByteArray& kapcsolat, const QByteArray& sql)
    {
        // A pipe carries the child's one-line result to the parent: the child runs the ODBC client
        // and writes, the parent reads to end of file and reaps the child.
        int cso[2];
        if (::pipe(cso) != 0)
            return QStringLiteral("HIBA: pipe");
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(cso[0]);
            std::string ki = kliensben(kapcsolat, sql);
            // The result goes out in one write; _exit ends the child without running the test
            // process's destructors or exit handlers.
            [[maybe_unused]] ssize_t n = ::write(cso[1], ki.data(), ki.size());
            ::_exit(0);
        }
        ::close(cso[1]);
        QByteArray ki;
        char buf[512];
        ssize_t n;
        // The parent closed its write end above, so read returns 0 once the child exits and closes
        // its own end.
        while ((n = ::read(cso[0], buf, sizeof buf)) > 0)
            ki.append(buf, n);
        ::close(cso[0]);
        int st = 0;
        ::waitpid(pid, &st, 0);
        return QString::fromUtf8(ki);
    }
    static std::string kliensben(QByteArray kapcsolat, QByteArray sql)
    {
        SQLHENV env = SQL_NULL_HENV;
        SQLHDBC dbc = SQL_NULL_HDBC;
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        // Takes the first diagnostic record: the five-character SQLSTATE fits the 6-byte buffer
        // with its terminator, followed by the message text.
        auto hiba = [](SQLSMALLINT tipus, SQLHANDLE h) {
            SQLCHAR allapot[6] = {0};
            SQLCHAR szoveg[1024] = {0};
            SQLINTEGER nativ = 0;
            SQLSMALLINT hossz = 0;
            SQLGetDiagRec(tipus, h, 1, allapot, &nativ, szoveg, sizeof szoveg, &hossz);
            return "HIBA: " + std::string(reinterpret_cast<char*>(allapot)) + ": " + reinterpret_cast<char*>(szoveg);
        };
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
            return "HIBA: env";
        // ODBC 3 behaviour has to be declared on the environment before a connection handle may be
        // allocated from it.
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc)))
            return "HIBA: dbc";
        SQLCHAR ki[1024];
        SQLSMALLINT kiHossz = 0;
        // NOPROMPT makes the driver manager connect only from the DSN entry and the given string,
        // never opening a dialog.
        if (!SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(kapcsolat.data()), SQL_NTS, ki,
                                            sizeof ki, &kiHossz, SQL_DRIVER_NOPROMPT)))
            return hiba(SQL_HANDLE_DBC, dbc);
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt)))
            return hiba(SQL_HANDLE_DBC, dbc);
        if (!SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS)))
            return hiba(SQL_HANDLE_STMT, stmt);
        if (!SQL_SUCCEEDED(SQLFetch(stmt)))
            return hiba(SQL_HANDLE_STMT, stmt);
        // Only the first column of the first row is read, as text, up to 255 characters.
        char ertek[256] = {0};
        SQLLEN hossz = 0;
        if (!SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_CHAR, ertek, sizeof ertek, &hossz)))
            return hiba(SQL_HANDLE_STMT, stmt);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
        return ertek;
    }
    QTemporaryDir dir;
    QString ini;
    Vidroldll lib;
    ui::ScriptedResponder boxes;
};

TEST_P(OdbcKliensTest, AClientReadsTheAssetsThroughTheEntry)
{
    // The row goes in through the library's own connection; the forked client must then find it
    // through the MQIS entry.
    cn().execute(QStringLiteral("insert into t_vidrol (leltsz, nev) values ('ODBC-1', 'Nyomtato')"));
    ASSERT_TRUE(ListaForrasBeallitas());
    EXPECT_TRUE(boxes.boxes().isEmpty());
    const QByteArray irt = fileBytes(ini);
    // The written file is searched in lower case for either password key name.
    EXPECT_FALSE(irt.toLower().contains("password")) << irt.constData();
    EXPECT_FALSE(irt.toLower().contains("pwd")) << irt.constData();
    if (GetParam() == ado::Engine::PostgreSQL) {
        EXPECT_FALSE(irt.contains(qgetenv("VIDROL_TEST_PG_PASSWORD")));
    }

    // The password comes from the client's side, as any client gives it.
    QByteArray be = "DSN=MQIS;";
    if (GetParam() == ado::Engine::PostgreSQL)
        be += "PWD=" + qgetenv("VIDROL_TEST_PG_PASSWORD") + ";";
    EXPECT_EQ(kliens(be, "select nev from t_vidrol where leltsz = 'ODBC-1'"), QStringLiteral("Nyomtato")) << irt.constData();
    // The driver opened the data folder's file and made no other.
    if (GetParam() == ado::Engine::SQLite) {
        // A file with the database's name in the working directory would mean the driver created a
        // new database instead of opening the data folder's file.
        EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(db->name())));
    }
}

VIDROL_ENGINES(OdbcKliensTest);

namespace {

// Records the calls the library makes on the report component.
struct Calls {
    // Names each call in order; the other fields keep the last value each setter or the print call
    // received.
    QStringList order;
    QString file;
    reports::ParameterArray pairs;
    QStringList extra;
    int number = 0;
    int rows = 0;
    qint16 kezeloid = 0;
    ado::Connection* cn = nullptr;
    // When set, Nyomtatas records everything first and then throws reports::Error.
    bool fail = false;
};

class ScriptedPrinter : public reports::ListaNyomtato {
public:
    // Holds a reference, so each printer the factory makes records into the fixture's calls.
    explicit ScriptedPrinter(Calls& c) : c_(c) {}
    void setNyelv(const QString& n) override { c_.order << QStringLiteral("Nyelv=") + n; }
    void setConnection(ado::Connection* cn) override
    {
        c_.order << QStringLiteral("Connection");
        c_.cn = cn;
    }
    void setKezeloid(qint16 k) override
    {
        c_.order << QStringLiteral("Kezeloid");
        c_.kezeloid = k;
    }
    void setKimenet(int k) override { c_.order << QStringLiteral("Kimenet=%1").arg(k); }
    void setFejlecLablec(bool b) override { c_.order << QStringLiteral("FejlecLablec=%1").arg(b); }
    void Nyomtatas(ado::Recordset& rs, const QString& file, const reports::ParameterArray& pairs,
                   const QStringList& extra, int number) override
    {
        c_.order << QStringLiteral("Nyomtatas");
        c_.file = file;
        c_.pairs = pairs;
        c_.extra = extra;
        c_.number = number;
        // Only the row count of the recordset is kept.
        c_.rows = rs.recordCount();
        if (c_.fail)
            throw reports::Error(QStringLiteral("A nyomtató nem válaszol."));
    }

private:
    Calls& c_;
};

class ListaNyomtatasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The library looks definitions up as <folder>/listak/<name>, so Proba.rpt goes there and
        // setKonyvtarUtvonal points the library at the folder.
        QDir(dir.path()).mkdir(QStringLiteral("listak"));
        QFile f(QDir(dir.path()).filePath(QStringLiteral("listak/Proba.rpt")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The definition has a text line using the Vallalatnev parameter, a name column, and an
        // amount column formatted #,##0 with a total; only the real-engine test renders it.
        f.write("[report]\ntitle = Próba lista\n\n[text]\nline = Cég: {Vallalatnev}\n\n"
                "[detail]\ncolumn = Név | {nev} | 60\ncolumn = Összeg | {osszeg|#,##0} | 30 | right | total\n"
                "totals = Összesen\n");
        f.close();
        setKonyvtarUtvonal(dir.path());
        // Each print call gets a fresh recorder bound to this fixture's calls.
        reports::setFactory([this] { return std::make_unique<ScriptedPrinter>(calls); });
        lib.setConnection(&cn);
        lib.setKezeloid(12);
        // Two rows whose amounts add up to 125000 + 48500 = 173500, the total the PDF test
        // expects.
        rs = ado::Recordset({{QStringLiteral("nev"), ado::adVarChar, 50}, {QStringLiteral("osszeg"), ado::adNumeric, 18}},
                            {{QStringLiteral("Íróasztal"), 125000.0}, {QStringLiteral("Forgószék"), 48500.0}});
    }
    void TearDown() override
    {
        reports::setFactory({});
        setKonyvtarUtvonal(QString());
        lib.setConnection(nullptr);
        lib.setKezeloid(0);
    }
    QTemporaryDir dir;
    Calls calls;
    ado::Connection cn;
    Vidroldll lib;
    ado::Recordset rs;
    ui::ScriptedResponder boxes;
};

// The five settings the library makes on the component, in this order, before any print call.
const QStringList kSettings = {QStringLiteral("Nyelv=HU"), QStringLiteral("Connection"), QStringLiteral("Kezeloid"),
                               QStringLiteral("Kimenet=0"), QStringLiteral("FejlecLablec=1")};

} // namespace

TEST_F(ListaNyomtatasTest, CallsTheComponentInOrderWithTheParameterPairs)
{
    // Index 0 is never read. "@Vallalatnev=Próba Kft." splits at its first '=' into {@Vallalatnev}
    // and "Próba Kft."; "Keplet=a=b" likewise gives {Keplet} and "a=b".
    const QStringList params = {QStringLiteral("nem olvasott"), QStringLiteral("@Vallalatnev=Próba Kft."),
                                QStringLiteral("Keplet=a=b")};
    ASSERT_TRUE(ListaNyomtatas(QStringLiteral("Proba.rpt"), rs, false, params));
    EXPECT_EQ(calls.order, kSettings + QStringList{QStringLiteral("Nyomtatas")});
    EXPECT_EQ(calls.cn, &cn);
    EXPECT_EQ(calls.kezeloid, 12);
    EXPECT_EQ(calls.file, QDir(dir.path()).filePath(QStringLiteral("listak/Proba.rpt")));
    EXPECT_EQ(calls.rows, 2);
    // Besides the pairs, the component receives ten empty strings and the number 25.
    EXPECT_EQ(calls.extra, QStringList(10, QString()));
    EXPECT_EQ(calls.number, 25);
    ASSERT_EQ(calls.pairs.size(), 3);
    // The pairs are three rows as wide as the parameter list: row 0 empty, row 1 the braced names,
    // row 2 the values, with index 0 empty in each.
    EXPECT_EQ(calls.pairs[0], QStringList(3, QString()));
    EXPECT_EQ(calls.pairs[1], (QStringList{QString(), QStringLiteral("{@Vallalatnev}"), QStringLiteral("{Keplet}")}));
    EXPECT_EQ(calls.pairs[2], (QStringList{QString(), QStringLiteral("Próba Kft."), QStringLiteral("a=b")}));
    EXPECT_TRUE(boxes.boxes().isEmpty());
}

TEST_F(ListaNyomtatasTest, OnlyIndexZeroGivesNoParameter)
{
    // A one-element list holds only the unread index 0, so each of the three rows is a single
    // empty string.
    ASSERT_TRUE(ListaNyomtatas(QStringLiteral("Proba.rpt"), rs, false, {QStringLiteral("Vallalatnev=x")}));
    ASSERT_EQ(calls.pairs.size(), 3);
    for (const QStringList& row : calls.pairs)
        EXPECT_EQ(row, QStringList(1, QString()));
}

TEST_F(ListaNyomtatasTest, MissingFileIsReportedAndNotPrinted)
{
    EXPECT_FALSE(ListaNyomtatas(QStringLiteral("Nincs_ilyen.rpt"), rs, false, {}));
    // The file lookup happens after the five settings, so they are recorded but no print call is
    // made.
    EXPECT_EQ(calls.order, kSettings) << "no call beyond the five settings";
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("Nincs_ilyen.rpt")));
}

TEST_F(ListaNyomtatasTest, NameDifferingInLetterCaseIsFound)
{
    // The lookup ignores letter case, and the path handed on uses the file's real name.
    ASSERT_TRUE(ListaNyomtatas(QStringLiteral("PROBA.rpt"), rs, false, {}));
    EXPECT_EQ(calls.file, QDir(dir.path()).filePath(QStringLiteral("listak/Proba.rpt")));
}

TEST_F(ListaNyomtatasTest, FailuresAreShownAndGiveFalse)
{
    calls.fail = true;
    EXPECT_FALSE(ListaNyomtatas(QStringLiteral("Proba.rpt"), rs, false, {}));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("A nyomtató nem válaszol."));
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));

    // An operator id beyond 16 bits cannot be handed to the component.
    calls = Calls();
    boxes.clear();
    // 40000 exceeds qint16's 32767, so the library stops after Nyelv and Connection, before
    // setKezeloid, and shows one box.
    lib.setKezeloid(40000);
    EXPECT_FALSE(ListaNyomtatas(QStringLiteral("Proba.rpt"), rs, false, {}));
    EXPECT_EQ(calls.order, QStringList({QStringLiteral("Nyelv=HU"), QStringLiteral("Connection")}));
    EXPECT_EQ(boxes.boxes().size(), 1);
}

TEST_F(ListaNyomtatasTest, TheRealEngineRendersRowsAndParametersToPdf)
{
    const QString pdf = dir.filePath(QStringLiteral("proba.pdf"));
    reports::setFactory([pdf] {
        // The real ReportPrinter is forced to write a PDF file, which is then read back as text.
        auto p = std::make_unique<reports::ReportPrinter>();
        p->forceOutput(reports::PdfFajl, pdf);
        return p;
    });
    ASSERT_TRUE(ListaNyomtatas(QStringLiteral("Proba.rpt"), rs, false, {QString(), QStringLiteral("@Vallalatnev=Próba Kft.")}));
    EXPECT_TRUE(boxes.boxes().isEmpty());
    const QString text = pdftext::text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Cég: Próba Kft."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Íróasztal")));
    // The formatted amounts appear with a space as the thousands separator.
    EXPECT_TRUE(text.contains(QStringLiteral("125 000")));
    EXPECT_TRUE(text.contains(QStringLiteral("Forgószék")));
    EXPECT_TRUE(text.contains(QStringLiteral("173 500"))) << "the total";

    // A definition naming a field the rows lack: a clear box, False.
    QFile f(QDir(dir.path()).filePath(QStringLiteral("listak/Rossz.rpt")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // This definition names a field the recordset lacks; the box text must name that field.
    f.write("[text]\nline = {nincs_ilyen_mezo}\n");
    f.close();
    EXPECT_FALSE(ListaNyomtatas(QStringLiteral("Rossz.rpt"), rs, false, {}));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("nincs_ilyen_mezo")));
}
