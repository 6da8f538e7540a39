// Private files: the umask of the program's start, the narrowing of the
// data folder, and the removal of an older version's pass files.

#include "Scripted.h"

#include "main_program/MaganFajlok.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t jogok(const QString& ut)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(ut).constData(), &st) != 0)
        return mode_t(-1);
    return st.st_mode & 07777;
}

void keszit(const QString& ut, bool mappa, mode_t jog)
{
    if (mappa) {
        ASSERT_TRUE(QDir().mkpath(ut));
    } else {
        QDir().mkpath(QFileInfo(ut).absolutePath());
        QFile f(ut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("adat");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(ut).constData(), jog), 0);
}

class MaganFajlokTest : public ::testing::Test {
protected:
    void SetUp() override { elozo = ::umask(022); }
    void TearDown() override { ::umask(elozo); }
    QString adatmappa() const { return QDir(adat.path()).filePath(QStringLiteral("Dorn-Vek")); }

    scripted::DataHome adat;
    mode_t elozo = 022;
};

TEST_F(MaganFajlokTest, StartNarrowsTheDataFolderAndLeavesSharedOnes)
{
    const QString a = adatmappa();
    QTemporaryDir kint;
    const QString kulso = QDir(kint.path()).filePath(QStringLiteral("kulso.txt"));
    keszit(kulso, false, 0644);
    const struct {
        const char* nev;   // "" is the data folder itself
        bool mappa;
        mode_t elotte;
        mode_t utana;
    } esetek[] = {
        {"", true, 0755, 0700},
        {"ceg.sqlite", false, 0644, 0600},
        {"ceg.sqlite-journal", false, 0644, 0600},
        {"sajat.sqlite", false, 0600, 0600},
        {"csoport.txt", false, 0640, 0600},
        {"Mentes", true, 0755, 0700},
        {"Mentes/m.bak", false, 0644, 0600},
        {"Mentes/.m.bak.4242-0a1b2c@gep.tmp", false, 0644, 0600},
        {"Mentes/mely/export.xls", false, 0604, 0600},
        // Group-writable: shared on purpose, left as it is; what is in it
        // is judged by its own rights.
        {"kozos", true, 02775, 02775},
        {"kozos/kozos.bak", false, 0664, 0664},
        {"kozos/olvashato.bak", false, 0644, 0600},
    };
    for (const auto& e : esetek)
        keszit(QDir(a).filePath(QString::fromLatin1(e.nev)), e.mappa, e.elotte);
    // A link is not followed: what it points at outside stays as it is.
    ASSERT_EQ(::symlink(QFile::encodeName(kulso).constData(), QFile::encodeName(QDir(a).filePath(QStringLiteral("link"))).constData()), 0);

    Vidrol::maganFajlok();
    for (const auto& e : esetek)
        EXPECT_EQ(jogok(QDir(a).filePath(QString::fromLatin1(e.nev))), e.utana) << e.nev;
    EXPECT_EQ(jogok(kulso), mode_t(0644));

    // From the start on, what the program makes is the user's alone.
    const QString uj = QDir(a).filePath(QStringLiteral("Mentes/uj/mappa"));
    ASSERT_TRUE(QDir().mkpath(uj));
    QFile f(QDir(uj).filePath(QStringLiteral("uj.bak")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(jogok(QDir(a).filePath(QStringLiteral("Mentes/uj"))), mode_t(0700));
    EXPECT_EQ(jogok(uj), mode_t(0700));
    EXPECT_EQ(jogok(f.fileName()), mode_t(0600));
}

TEST_F(MaganFajlokTest, StartRemovesAnOlderVersionsPassFiles)
{
    QTemporaryDir tmp;
    const QByteArray volt = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    keszit(QDir(tmp.path()).filePath(QStringLiteral("vidrol-pgpass-Ab12Cd")), false, 0600);
    keszit(QDir(tmp.path()).filePath(QStringLiteral("mas-program.tmp")), false, 0600);
    Vidrol::maganFajlok();
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("mas-program.tmp")});
    if (volt.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", volt);
}

TEST_F(MaganFajlokTest, NoDataFolderYet)
{
    EXPECT_NO_THROW(Vidrol::maganFajlok());
    EXPECT_FALSE(QDir(adatmappa()).exists());
}

} // namespace
