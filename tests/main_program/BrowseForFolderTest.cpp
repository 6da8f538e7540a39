// The folder picker: what the dialog is asked for each form of the
// arguments, and what comes back.

#include "main_program/tools/basBrowse.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <gtest/gtest.h>

using tools::MappaKeres;

namespace {

// Each test gets its own home directory and a replaced folder picker that records every request
// and answers with valasz, so BrowseForFolder is checked without a dialog.
class BrowseForFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A home of the test's own with the special folders the cases start in.
        ASSERT_TRUE(home.isValid());
        // The old values are kept; qgetenv returns a null array for an unset variable, which
        // TearDown uses to unset rather than restore.
        for (const char* v : {"HOME", "XDG_CONFIG_HOME"})
            regi << qMakePair(QByteArray(v), qgetenv(v));
        qputenv("HOME", QFile::encodeName(home.path()));
        // The config directory is never created, and PickerArguments asserts that the standard
        // locations then resolve to Desktop and Documents under the new home.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        for (const char* f : {"Desktop", "Documents"})
            ASSERT_TRUE(QDir(home.path()).mkpath(QString::fromLatin1(f)));
        // The gyoker/al tree lives in a second temporary directory outside the home, so the home
        // is a start outside the root.
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("gyoker/al")));
        gyoker = QDir(dir.path()).filePath(QStringLiteral("gyoker"));
        al = QDir(gyoker).filePath(QStringLiteral("al"));
        tools::setMappaValaszto([this](QWidget*, const MappaKeres& k) {
            kert << k;
            return valasz;
        });
    }
    void TearDown() override
    {
        // An empty function puts the default picker back for later tests.
        tools::setMappaValaszto({});
        for (const auto& [nev, ertek] : regi)
            if (ertek.isNull())
                qunsetenv(nev.constData());
            else
                qputenv(nev.constData(), ertek);
    }

    QTemporaryDir home;
    QList<QPair<QByteArray, QByteArray>> regi;
    QTemporaryDir dir;
    QString gyoker;
    QString al;
    QString valasz;
    QList<MappaKeres> kert;
};

// A missing or empty root means no restriction and a home start. A root path is also the start,
// unless the start exists inside it. A number, even as text, names a special folder: 5 gives
// documents as root and start, 0 starts at the desktop without a root, and 4711 and the start 0x28
// open at home.
TEST_F(BrowseForFolderTest, PickerArguments)
{
    // These checks confirm the environment took effect before the table relies on the paths.
    const QString home = QDir::homePath();
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    ASSERT_EQ(home, this->home.path());
    ASSERT_EQ(desktop, QDir(home).filePath(QStringLiteral("Desktop")));
    ASSERT_EQ(docs, QDir(home).filePath(QStringLiteral("Documents")));
    const struct {
        const char* nev;
        QVariant kezdo;
        QVariant gyok;
        QString vartKezdo;
        QString vartGyoker;
    } cases[] = {
        {"both missing: the whole tree, at home", {}, {}, home, ""},
        {"an empty root is a missing root", {}, QString(), home, ""},
        {"a root path restricts the tree and is selected", {}, gyoker, gyoker, gyoker},
        {"a start inside the root", al, gyoker, al, gyoker},
        {"a start outside the root: the root", home, gyoker, gyoker, gyoker},
        {"a start that does not exist: the root", gyoker + "/nincs", gyoker, gyoker, gyoker},
        {"a start without a root", al, {}, al, ""},
        {"a numeric root text is a special folder", {}, QStringLiteral("5"), docs, docs},
        {"special folder 0, the desktop, restricts nothing", {}, 0, desktop, ""},
        {"an unknown special folder is the desktop", {}, 4711, home, ""},
        {"a special start folder", 0x28, {}, home, ""},
    };
    for (const auto& c : cases) {
        kert.clear();
        tools::BrowseForFolder(nullptr, QStringLiteral("Válasszon mappát"), c.kezdo, c.gyok);
        // Each call must ask the picker exactly once and pass the title through unchanged.
        ASSERT_EQ(kert.size(), 1) << c.nev;
        EXPECT_EQ(kert[0].cim, QStringLiteral("Válasszon mappát")) << c.nev;
        EXPECT_EQ(kert[0].gyoker, c.vartGyoker) << c.nev;
        EXPECT_EQ(kert[0].kezdo, c.vartKezdo) << c.nev;
    }
}

// An answer is returned only if it is an existing folder inside the root; a cancel, a missing
// folder or one outside the root each give an empty string.
TEST_F(BrowseForFolderTest, WhatComesBack)
{
    valasz = al;
    EXPECT_EQ(tools::BrowseForFolder(nullptr, QString(), QVariant(), gyoker), al);
    valasz.clear();
    EXPECT_EQ(tools::BrowseForFolder(nullptr, QString()), QString()) << "cancelled";
    valasz = QDir(al).filePath(QStringLiteral("nincs"));
    EXPECT_EQ(tools::BrowseForFolder(nullptr, QString()), QString()) << "not a folder";
    valasz = dir.path();
    EXPECT_EQ(tools::BrowseForFolder(nullptr, QString(), QVariant(), gyoker), QString()) << "outside the root";
}

TEST_F(BrowseForFolderTest, QtDialogStaysInsideTheRoot)
{
    // Without the recording picker, qtMappaValaszto opens a real QFileDialog. The zero timer fires
    // once the modal loop runs, so that dialog is then the active modal widget.
    tools::setMappaValaszto({});
    QString latott;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Cím"));
        EXPECT_TRUE(d->testOption(QFileDialog::DontUseNativeDialog));
        // The operator goes above the root.
        d->setDirectory(dir.path());
        // Emitting directoryEntered imitates the operator entering the folder above the root; the
        // dialog is expected to move back to the root, which latott captures.
        emit d->directoryEntered(dir.path());
        latott = QDir(d->directory()).absolutePath();
        d->setDirectory(al);
        // Accepting with al selected must yield a non-empty path.
        QMetaObject::invokeMethod(d, "accept");
    });
    const QString v = tools::qtMappaValaszto(nullptr, MappaKeres{QStringLiteral("Cím"), gyoker, gyoker});
    EXPECT_EQ(latott, gyoker);
    EXPECT_FALSE(v.isEmpty());
}

} // namespace
