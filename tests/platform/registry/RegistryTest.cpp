/*
 * Exercises a store of string values addressed by key, section and name, kept in a file whose
 * folder setStoreFolder chooses. The fixture points the store at a fresh temporary folder before
 * each test and restores the earlier folder afterwards, so tests never see each other's values.
 * The tests show that key, section and name match regardless of letter case, and that the section
 * acts as one more key level. They also show that removeKey drops either one section or a whole
 * key, and that a write reports failure when its folder cannot be made.
 */
#include "platform/registry/Registry.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The folder of the store in use before the test, kept so that TearDown can put it back.
        saved = QFileInfo(registry::storeFile()).absolutePath();
        // The "reg" subfolder does not exist yet, so the first write must create it.
        registry::setStoreFolder(dir.filePath(QStringLiteral("reg")));
    }
    void TearDown() override { registry::setStoreFolder(saved); }
    QTemporaryDir dir;
    QString saved;
};

TEST_F(RegistryTest, KeySectionAndNameIgnoreLetterCase)
{
    ASSERT_TRUE(registry::write(QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Gelvora"),
                                QStringLiteral("T_Reportelerut"), QStringLiteral("/opt/Vidrol\\Listak")));
    EXPECT_EQ(registry::read(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("gelvora"),
                             QStringLiteral("t_reportelerut"), QStringLiteral("nincs")),
              QStringLiteral("/opt/Vidrol\\Listak"));
    // A trailing backslash on the key is ignored as well.
    EXPECT_TRUE(registry::contains(QStringLiteral("software\\DORN-VEK\\"), QStringLiteral("GELVORA"),
                                   QStringLiteral("T_REPORTELERUT")));

    // Writing through the other spelling replaces the one value.
    ASSERT_TRUE(registry::write(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Gelvora"),
                                QStringLiteral("t_reportelerut"), QStringLiteral("másik")));
    // The second write hit the same entry, so reading with the first spelling returns the new
    // value.
    EXPECT_EQ(registry::read(QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Gelvora"),
                             QStringLiteral("T_Reportelerut")),
              QStringLiteral("másik"));
}

TEST_F(RegistryTest, MissingValueGivesDefaultAndKeysStayApart)
{
    ASSERT_TRUE(registry::write(QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Zumerak"),
                                QStringLiteral("PrinterDevice"), QStringLiteral("PDF")));
    EXPECT_EQ(registry::read(QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Gelvora"),
                             QStringLiteral("PrinterDevice"), QStringLiteral("nincs")),
              QStringLiteral("nincs"));
    // Appending the section to the key and passing no section reaches the same value.
    EXPECT_EQ(registry::read(QStringLiteral("SOFTWARE\\Dorn-Vek\\Zumerak"), QString(),
                             QStringLiteral("PrinterDevice"), QStringLiteral("nincs")),
              QStringLiteral("PDF"));   // the section is one more level of the key
    // A key that is only a prefix of the written key does not see its values.
    EXPECT_FALSE(registry::contains(QStringLiteral("SOFTWARE\\Dorn"), QStringLiteral("Zumerak"),
                                    QStringLiteral("PrinterDevice")));
}

TEST_F(RegistryTest, ValuesComeBackUnchanged)
{
    // Commas, surrounding blanks, a leading @, semicolons and equals signs, accented letters,
    // backslashes, a newline and quotes must all come back exactly as written.
    const QStringList values = {
        QString(), QStringLiteral("a,b"), QStringLiteral(" blank around "), QStringLiteral("@x"),
        QStringLiteral("Provider=SQLite;Data Source=/home/x;Initial Catalog=ceg"), QStringLiteral("árvíztűrő ŐÜ"),
        QStringLiteral("C:\\Program Files\\Word"), QStringLiteral("két\nsor"), QStringLiteral("\"idézet\""),
    };
    for (int i = 0; i < values.size(); ++i) {
        // Names carry blanks, accents, a percent-free index and a semicolon. Reading with
        // name.toUpper() checks that case folding covers accented letters too.
        const QString name = QStringLiteral("érték %1;_x").arg(i);
        ASSERT_TRUE(registry::write(QStringLiteral("SoftWare\\Microsoft\\Word Viewer\\8.0"), QStringLiteral("Options"),
                                    name, values[i]));
        EXPECT_EQ(registry::read(QStringLiteral("SOFTWARE\\microsoft\\word viewer\\8.0"), QStringLiteral("options"),
                                 name.toUpper(), QStringLiteral("nincs")),
                  values[i])
            << i;
    }
}

TEST_F(RegistryTest, RemoveKeyTakesSubkeysOrOneSection)
{
    const QString key = QStringLiteral("SOFTWARE\\Dorn-Vek");
    ASSERT_TRUE(registry::write(key, QStringLiteral("Gelvora"), QStringLiteral("a"), QStringLiteral("1")));
    ASSERT_TRUE(registry::write(key, QStringLiteral("Zumerak"), QStringLiteral("a"), QStringLiteral("2")));
    ASSERT_TRUE(registry::write(QStringLiteral("SOFTWARE\\Dorn-Vekx"), QStringLiteral("Gelvora"), QStringLiteral("a"),
                                QStringLiteral("3")));

    // With a section given, removeKey drops only that section of the key.
    ASSERT_TRUE(registry::removeKey(QStringLiteral("software\\dorn-vek"), QStringLiteral("ZUMERAK")));
    EXPECT_FALSE(registry::contains(key, QStringLiteral("Zumerak"), QStringLiteral("a")));
    EXPECT_TRUE(registry::contains(key, QStringLiteral("Gelvora"), QStringLiteral("a")));

    // Without a section, it drops the key together with all its sections.
    ASSERT_TRUE(registry::removeKey(QStringLiteral("Software\\Dorn-VEK")));
    EXPECT_FALSE(registry::contains(key, QStringLiteral("Gelvora"), QStringLiteral("a")));
    // A key whose name only starts the same stays.
    EXPECT_TRUE(registry::contains(QStringLiteral("SOFTWARE\\Dorn-Vekx"), QStringLiteral("Gelvora"), QStringLiteral("a")));
}

TEST_F(RegistryTest, WriteReportsAStoreThatCannotBeWritten)
{
    // A plain file where the store's folder should be.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    // A plain file at this path makes the later store folder "blocker/reg" impossible to create.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    registry::setStoreFolder(dir.filePath(QStringLiteral("blocker/reg")));
    EXPECT_FALSE(registry::write(QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Gelvora"),
                                 QStringLiteral("a"), QStringLiteral("1")));
    // The failed write left nothing readable behind.
    EXPECT_EQ(registry::read(QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Gelvora"), QStringLiteral("a"),
                             QStringLiteral("nincs")),
              QStringLiteral("nincs"));
}

TEST_F(RegistryTest, ValuesSurviveInTheFile)
{
    ASSERT_TRUE(registry::write(QStringLiteral("SOFTWARE\\Dorn-Vek"), QStringLiteral("Gelvora"),
                                QStringLiteral("MindigSqlServerValaszto"), QStringLiteral("Igen")));
    QFile f(registry::storeFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The value is on disk, not only in memory, and the store file lies inside the temporary
    // folder.
    EXPECT_TRUE(f.readAll().contains("Igen"));
    EXPECT_TRUE(registry::storeFile().startsWith(dir.path()));
}

} // namespace
