// File names the operator gives: found regardless of letter case.

#include "Files.h"

#include <QDir>
#include <QFileInfo>

namespace ado {

// The exact name is tried first. Otherwise the first entry whose name matches with case ignored is
// used, hidden and system files included. An empty or missing folder, or no match, gives "".
QString findFileNoCase(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return QString();
    if (QFileInfo(dir.filePath(fileName)).isFile())
        return dir.filePath(fileName);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return QString();
}

QString folderFile(const QString& folder, const QString& fileName)
{
    QString f = folder;
    // Trailing slashes are dropped but a lone "/" is kept, so "a//" gives "a/x" and "/" gives
    // "/x".
    while (f.size() > 1 && f.endsWith(QLatin1Char('/')))
        f.chop(1);
    return f.endsWith(QLatin1Char('/')) ? f + fileName : f + QLatin1Char('/') + fileName;
}

} // namespace ado
