/*
 * Writes a user ODBC data source by copying the user's odbc.ini to a temporary file beside it,
 * making every profile write on that copy, and then renaming the copy over the original. Each
 * write goes through a ProfileWriter kept in a function-local static, and the odbcinst-based
 * writer is used when no writer is set. userIniFile asks odbcinst for the path and falls back to
 * ~/.odbc.ini in the home folder.
 */
#include "DataSource.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <odbcinst.h>

// odbcinst's own rule for the user's file (ODBCINI, else the home folder
// of the account); exported by libodbcinst though not in its header.
extern "C" BOOL _odbcinst_UserINI(char* pszFileName, BOOL bVerify);

namespace reports::odbc {

namespace {

bool odbcinstWrite(const QString& section, const QString& key, const QString& value, const QString& file)
{
    const QByteArray s = section.toUtf8();
    const QByteArray k = key.toUtf8();
    const QByteArray v = value.toUtf8();
    const QByteArray f = QFile::encodeName(file);
    // When the key is null, both the key and the value go to odbcinst as null pointers.
    return SQLWritePrivateProfileString(s.constData(), key.isNull() ? nullptr : k.constData(),
                                        key.isNull() ? nullptr : v.constData(), f.constData());
}

ProfileWriter& writerHook()
{
    static ProfileWriter w;
    return w;
}

} // namespace

QString userIniFile()
{
    // The buffer starts zeroed, so if odbcinst fills in nothing, the first byte stays 0 and the
    // home-folder fallback is used.
    char buf[4096 + 1] = {0};
    _odbcinst_UserINI(buf, 0);
    if (buf[0])
        return QFile::decodeName(buf);
    return QDir::home().filePath(QStringLiteral(".odbc.ini"));
}

void setProfileWriter(ProfileWriter writer)
{
    writerHook() = std::move(writer);
}

bool writeUserDataSource(const QString& dsn, const QList<QPair<QString, QString>>& values, const QString& listedAs,
                         QString* error)
{
    // The writer is taken once, so every write in this call uses the same one.
    const ProfileWriter write = writerHook() ? writerHook() : ProfileWriter(odbcinstWrite);
    // A linked odbc.ini is replaced where it really is.
    const QString named = userIniFile();
    // canonicalFilePath resolves a link but is empty for a file that does not exist yet; in that
    // case the named path is used.
    const QString target = QFileInfo(named).canonicalFilePath();
    const QString ini = target.isEmpty() ? named : target;
    const QFileInfo info(ini);
    // For "/home/u/.odbc.ini" with pid 1234 this gives "/home/u/..odbc.ini.uj-1234". Because it
    // sits in the same folder, the final rename never crosses file systems.
    const QString tmp = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".uj-")
                      + QString::number(QCoreApplication::applicationPid());

    const auto fail = [&](const QString& what) {
        QFile::remove(tmp);
        if (error)
            *error = what;
        return false;
    };

    // Any leftover file with this name is removed first, because QFile::copy does not overwrite an
    // existing file.
    QFile::remove(tmp);
    if (info.exists()) {
        if (!QFile::copy(ini, tmp))
            return fail(QStringLiteral("Az ODBC beállítások nem másolhatók: %1").arg(ini));
        // The old entry goes whole, with anything an earlier writer left in it.
        if (!write(dsn, QString(), QString(), tmp))
            return fail(QStringLiteral("A régi \"%1\" adatforrás nem törölhető.").arg(dsn));
    }
    // The values are written in list order into the section named by dsn.
    for (const auto& [key, value] : values)
        if (!write(dsn, key, value, tmp))
            return fail(QStringLiteral("Az adatforrás \"%1\" értéke nem írható.").arg(key));
    if (!write(QStringLiteral("ODBC Data Sources"), dsn, listedAs, tmp))
        return fail(QStringLiteral("Az adatforrás nem vehető fel a listába."));
    // The rename replaces the old file in one step. If it fails, fail removes the copy and the old
    // file is left untouched.
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(ini).constData()) != 0)
        return fail(QStringLiteral("Az ODBC beállítások nem írhatók: %1").arg(ini));
    return true;
}

} // namespace reports::odbc
