/*
 * Runs the settings store against a throwaway folder: SetUp points settings::setStoreFolder at a
 * subfolder of a fresh temporary directory, and TearDown restores the folder that held the store
 * file before, so no test touches the real settings. Each test writes with save and reads back
 * through get, all and remove, checking that section and key texts round-trip, that names match
 * regardless of letter case, that each application has its own file, and that refused writes
 * return false.
 */
#include "platform/settings/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kApp = QStringLiteral("Vidroldllproj");

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // storeFile gives a file path, while setStoreFolder takes a folder, so the folder is cut
        // from the path before it is redirected.
        saved = QFileInfo(settings::storeFile(kApp)).absolutePath();
        // The "settings" subfolder does not exist yet; a later test finds the store file there
        // after a save.
        settings::setStoreFolder(dir.filePath(QStringLiteral("settings")));
    }
    void TearDown() override { settings::setStoreFolder(saved); }
    QTemporaryDir dir;
    QString saved;
};

TEST_F(SettingsTest, SectionsWithAnyTextRoundTrip)
{
    // Window places: "<form name>;<caption>"; grid widths: dotted keys.
    const QList<QPair<QString, QString>> cases = {
        {QStringLiteral("VidrolTorzs;Tárgyi eszköz törzs"), QStringLiteral("Top")},
        {QStringLiteral("Ktgoszt;Költségfelosztás"), QStringLiteral("Width")},
        {QStringLiteral("Gridek"), QStringLiteral("Ktgoszt.Grd2..3")},
        {QStringLiteral("a/b\\c;d=e [f] %g_h"), QStringLiteral("k/1\\2 = 3")},
        {QStringLiteral(" ; "), QStringLiteral(";")},
    };
    // The values 1, 101, 201, 301 and 401 differ, so a read landing in the wrong section shows as
    // the wrong number.
    for (int i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(settings::save(kApp, cases[i].first, cases[i].second, QString::number(i * 100 + 1)));
    for (int i = 0; i < cases.size(); ++i)
        EXPECT_EQ(settings::get(kApp, cases[i].first, cases[i].second, QStringLiteral("-1")), QString::number(i * 100 + 1))
            << qPrintable(cases[i].first);
    // Sections are not confused with one another.
    EXPECT_EQ(settings::get(kApp, QStringLiteral("VidrolTorzs"), QStringLiteral("Top"), QStringLiteral("0")),
              QStringLiteral("0"));
    EXPECT_EQ(settings::get(kApp, QStringLiteral("VidrolTorzs;Más felirat"), QStringLiteral("Top"), QStringLiteral("0")),
              QStringLiteral("0"));
}

TEST_F(SettingsTest, NamesIgnoreLetterCaseAndKeepTheirFirstSpelling)
{
    ASSERT_TRUE(settings::save(kApp, QStringLiteral("Startup"), QStringLiteral("Excel_utvonal"), QStringLiteral("/usr/bin/x")));
    // The application, section and key are all spelled in another case than at the save, yet the
    // value is found.
    EXPECT_EQ(settings::get(QStringLiteral("VIDROLDLLPROJ"), QStringLiteral("startup"), QStringLiteral("EXCEL_UTVONAL")),
              QStringLiteral("/usr/bin/x"));
    // Saving again under other spellings overwrites the same entry: all gives one pair, keeping
    // the key's first spelling with the new value.
    ASSERT_TRUE(settings::save(kApp, QStringLiteral("STARTUP"), QStringLiteral("excel_utvonal"), QStringLiteral("/y")));
    const auto all = settings::all(kApp, QStringLiteral("startup"));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].first, QStringLiteral("Excel_utvonal"));
    EXPECT_EQ(all[0].second, QStringLiteral("/y"));
}

TEST_F(SettingsTest, AllAndRemove)
{
    const QString sec = QStringLiteral("Dalvkarton;Eszköz karton");
    for (const char* k : {"Top", "Left", "Height", "Width", "State"})
        ASSERT_TRUE(settings::save(kApp, sec, QString::fromLatin1(k), QStringLiteral("15")));
    // An entry in another section, which the section removal below must leave alone.
    ASSERT_TRUE(settings::save(kApp, QStringLiteral("Gridek"), QStringLiteral("x.y..0"), QStringLiteral("1500")));
    EXPECT_EQ(settings::all(kApp, sec).size(), 5);

    ASSERT_TRUE(settings::remove(kApp, sec, QStringLiteral("state")));
    EXPECT_EQ(settings::get(kApp, sec, QStringLiteral("State"), QStringLiteral("0")), QStringLiteral("0"));
    EXPECT_EQ(settings::all(kApp, sec).size(), 4);

    // Without a key, remove drops the whole section, here named in capitals.
    ASSERT_TRUE(settings::remove(kApp, sec.toUpper()));
    EXPECT_TRUE(settings::all(kApp, sec).isEmpty());
    EXPECT_EQ(settings::get(kApp, QStringLiteral("Gridek"), QStringLiteral("x.y..0")), QStringLiteral("1500"));
    // Removing a section that does not exist still counts as success.
    EXPECT_TRUE(settings::remove(kApp, QStringLiteral("nincs ilyen")));
}

TEST_F(SettingsTest, ApplicationsHaveTheirOwnFiles)
{
    ASSERT_TRUE(settings::save(kApp, QStringLiteral("Startup"), QStringLiteral("Adatbazisnev"), QStringLiteral("a")));
    ASSERT_TRUE(settings::save(QStringLiteral("Vidrol"), QStringLiteral("Startup"), QStringLiteral("Adatbazisnev"),
                               QStringLiteral("b")));
    EXPECT_EQ(settings::get(kApp, QStringLiteral("Startup"), QStringLiteral("Adatbazisnev")), QStringLiteral("a"));
    EXPECT_EQ(settings::get(QStringLiteral("Vidrol"), QStringLiteral("Startup"), QStringLiteral("Adatbazisnev")),
              QStringLiteral("b"));
    EXPECT_NE(settings::storeFile(kApp), settings::storeFile(QStringLiteral("Vidrol")));
    EXPECT_TRUE(QFile::exists(settings::storeFile(kApp)));
}

TEST_F(SettingsTest, RefusedWritesAreReported)
{
    EXPECT_FALSE(settings::save(kApp, QString(), QStringLiteral("k"), QStringLiteral("v")));
    EXPECT_FALSE(settings::save(kApp, QStringLiteral("s"), QString(), QStringLiteral("v")));
    // A plain file named "blocker" means "blocker/settings" cannot become a folder, so the save
    // must fail.
    QFile blocker(dir.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    settings::setStoreFolder(dir.filePath(QStringLiteral("blocker/settings")));
    EXPECT_FALSE(settings::save(kApp, QStringLiteral("Startup"), QStringLiteral("k"), QStringLiteral("v")));
}

} // namespace
