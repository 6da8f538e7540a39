/*
 * Tests the Rutinok routines: registry reads and writes through a file-backed store, text helpers,
 * the machine's IP address, calling members by name, and swapping the factory that create() uses.
 * The fixture points the registry store at a temporary folder in SetUp and restores the earlier
 * folder in TearDown, so no test touches the store used outside the tests. Each test gets a fresh
 * Rutinok object. The factory test resets the global factory before it ends, so later tests get
 * the plain object again.
 */
#include "platform/registry/Registry.h"
#include "platform/rutinok/Rutinok.h"
#include "platform/ui/Members.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RutinokTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Keeps the folder of the current store file, so that TearDown can put it back.
        saved = QFileInfo(registry::storeFile()).absolutePath();
        registry::setStoreFolder(dir.path());
    }
    void TearDown() override { registry::setStoreFolder(saved); }
    QTemporaryDir dir;
    QString saved;
    gelvora::Rutinok r;
};

TEST_F(RutinokTest, BothSpellingsOfTheKeyReachOneValue)
{
    // The key is first read under one letter case, before anything is written, and yields the
    // default. It is then written under another case, where RegIr returns 0 on success, and read
    // back under the first case with HKEY_CURRENT_USER given explicitly. Key, section and value
    // names therefore match without regard to letter case.
    EXPECT_EQ(r.RegOlvas(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Gelvora"), QStringLiteral("constring"),
                         QStringLiteral("nincs")),
              QStringLiteral("nincs"));
    EXPECT_EQ(r.RegIr(QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Gelvora"), QStringLiteral("constring"),
                      QStringLiteral("Provider=SQLite;Data Source=/tmp/x;Initial Catalog=ceg")),
              0);
    EXPECT_EQ(r.RegOlvas(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Gelvora"), QStringLiteral("constring"),
                         QStringLiteral("nincs"), gelvora::HKEY_CURRENT_USER),
              QStringLiteral("Provider=SQLite;Data Source=/tmp/x;Initial Catalog=ceg"));
    // What the routines write is the registry's own value.
    EXPECT_EQ(registry::read(QStringLiteral("software\\dorn-vek"), QStringLiteral("gelvora"), QStringLiteral("CONSTRING")),
              QStringLiteral("Provider=SQLite;Data Source=/tmp/x;Initial Catalog=ceg"));
    // Another hive has no store here.
    EXPECT_EQ(r.RegOlvas(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Gelvora"), QStringLiteral("constring"),
                         QStringLiteral("nincs"), qint32(0x80000002u)),
              QStringLiteral("nincs"));
}

TEST_F(RutinokTest, RegIrReportsAStoreThatCannotBeWritten)
{
    // A folder that cannot be created or written makes RegIr return nonzero; TearDown still
    // restores the saved folder.
    registry::setStoreFolder(QStringLiteral("/proc/nincs/ilyen"));
    EXPECT_NE(r.RegIr(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Zumerak"), QStringLiteral("PrinterDevice"),
                      QStringLiteral("PDF")),
              0);
}

TEST_F(RutinokTest, NullLevagasAndTokens)
{
    // A string made of a single NUL character.
    const QString nul(QChar(0));
    // NullLevagas keeps the text before the first NUL. A text without NUL is returned unchanged,
    // and a leading NUL or an empty input yields an empty text.
    EXPECT_EQ(r.NullLevagas(QStringLiteral("C:\\WINDOWS\\system32") + nul + QStringLiteral("szemét")),
              QStringLiteral("C:\\WINDOWS\\system32"));
    EXPECT_EQ(r.NullLevagas(QStringLiteral("nincs benne")), QStringLiteral("nincs benne"));
    EXPECT_EQ(r.NullLevagas(nul + QStringLiteral("x")), QString());
    EXPECT_EQ(r.NullLevagas(QString()), QString());

    const QString list = QStringLiteral("a;b;c;d;e;f;g;h;i;j;k;l;m;");
    // With 13 letters each followed by ';', passing true leaves the empty piece after the last ';'
    // out of the count (13), while false counts it (14). An empty text has no tokens.
    EXPECT_EQ(r.TokenSzam(list, QStringLiteral(";"), true), 13);
    EXPECT_EQ(r.TokenSzam(list, QStringLiteral(";"), false), 14);
    EXPECT_EQ(r.TokenSzam(QString(), QStringLiteral(";"), true), 0);
    // Tokens are numbered from 1. Index 0, and an index past the count, both yield an empty text.
    EXPECT_EQ(r.Token(list, QStringLiteral(";"), 1), QStringLiteral("a"));
    EXPECT_EQ(r.Token(list, QStringLiteral(";"), 13), QStringLiteral("m"));
    EXPECT_EQ(r.Token(list, QStringLiteral(";"), 0), QString());
    EXPECT_EQ(r.Token(list, QStringLiteral(";"), 15), QString());
}

TEST_F(RutinokTest, IPCimIsOneOfTheMachinesAddresses)
{
    const QString ip = r.IPCim();
    QHostAddress a;
    ASSERT_TRUE(a.setAddress(ip)) << qPrintable(ip);
    // The address must parse, and it must be either loopback or one of the machine's interface
    // addresses.
    EXPECT_TRUE(a.isLoopback() || QNetworkInterface::allAddresses().contains(a)) << qPrintable(ip);
}

TEST_F(RutinokTest, MembersCanBeCalledByName)
{
    // Member names are matched without regard to letter case ("regir", "REGOLVAS"), and the result
    // comes back as a QVariant.
    ASSERT_EQ(ui::invokeMember(&r, QStringLiteral("regir"),
                               {QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Zumerak"),
                                QStringLiteral("PrinterDevice"), QStringLiteral("PDF")})
                  .toInt(),
              0);
    EXPECT_EQ(ui::invokeMember(&r, QStringLiteral("REGOLVAS"),
                               {QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Zumerak"),
                                QStringLiteral("PrinterDevice"), QStringLiteral("nincs")})
                  .toString(),
              QStringLiteral("PDF"));

    // The drill-down hands the caller's connection back.
    QObject form, grid, connection;
    // invokeMemberInOut may write results back into args. After the call, the third element must
    // still be the caller's connection and the fourth must still be 7.
    QVariantList args{QVariant::fromValue(&form), QVariant::fromValue(&grid), QVariant::fromValue(&connection), 7};
    ui::invokeMemberInOut(&r, QStringLiteral("KibontFormGrid2"), args);
    EXPECT_EQ(args[2].value<QObject*>(), &connection);
    EXPECT_EQ(args[3].toInt(), 7);
}

// A stand-in that callers get from create() in tests.
class FakeRutinok : public gelvora::Rutinok {
public:
    // Returns a fixed address, so the test can tell which object create() returned.
    QString IPCim() override { return QStringLiteral("10.1.2.3"); }
};

TEST_F(RutinokTest, TestsCanPutAStandInInPlace)
{
    // Once a factory is set, create() returns its object, and invokeMember reaches the overriding
    // IPCim through the lowercase name.
    gelvora::setFactory([] { return std::make_unique<FakeRutinok>(); });
    EXPECT_EQ(gelvora::create()->IPCim(), QStringLiteral("10.1.2.3"));
    EXPECT_EQ(ui::invokeMember(gelvora::create().get(), QStringLiteral("ipcim")).toString(), QStringLiteral("10.1.2.3"));
    // An empty factory restores the default: create() then yields a plain Rutinok, not the derived
    // class.
    gelvora::setFactory({});
    EXPECT_NE(dynamic_cast<gelvora::Rutinok*>(gelvora::create().get()), nullptr);
    EXPECT_EQ(dynamic_cast<FakeRutinok*>(gelvora::create().get()), nullptr);
}

} // namespace
