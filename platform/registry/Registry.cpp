/*
 * Registry values live in one INI file, HKEY_CURRENT_USER.ini, inside the folder held by g_folder.
 * Every call opens its own QSettings on that file, so the folder is the only state shared between
 * calls. The key path and section are normalised and joined into one group, and the lowered value
 * name becomes the entry inside that group. Writes and removals sync at once and report the
 * QSettings status. removeKey drops a whole subtree, while removeSingleKey drops a key only when
 * it has no sub-keys.
 */
#include "Registry.h"

#include "platform/settings/IniStore.h"

#include <QDir>
#include <QSettings>

namespace registry {
namespace {

using ini::decodeName;
using ini::encodeName;
using ini::valueText;

// The folder is read again on every call, so after setStoreFolder all later operations use the new
// file.
ini::StoreFolder g_folder(QStringLiteral("registry"));

// Key paths are kept in one normal form: lower case, "\" as the only
// separator, no empty levels. "SOFTWARE\Dorn-Vek\" and "software/dorn-vek"
// are the same key.
QString normalisedPath(const QString& key)
{
    QString k = key;
    k.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QStringList parts = k.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    QStringList out;
    for (const QString& p : parts)
        out << p.trimmed().toLower();
    out.removeAll(QString());
    return out.join(QLatin1Char('\\'));
}

// The group of a key and section in the INI file.
QString groupOf(const QString& key, const QString& section)
{
    QString path = normalisedPath(key);
    const QString sec = normalisedPath(section);
    if (!sec.isEmpty())
        path = path.isEmpty() ? sec : path + QLatin1Char('\\') + sec;
    return encodeName(path);
}

QString valueKey(const QString& key, const QString& section, const QString& name)
{
    // The value name is trimmed and lowered but not split. The "/" is QSettings' separator between
    // the group and the entry.
    return groupOf(key, section) + QLatin1Char('/') + encodeName(name.trimmed().toLower());
}

} // namespace

QString storeFile()
{
    return QDir(g_folder.path()).filePath(QStringLiteral("HKEY_CURRENT_USER.ini"));
}

void setStoreFolder(const QString& f)
{
    g_folder.set(f);
}

QString read(const QString& key, const QString& section, const QString& name, const QString& defaultValue)
{
    QSettings s(storeFile(), QSettings::IniFormat);
    const QString k = valueKey(key, section, name);
    // contains is used so that a missing entry yields the caller's default rather than an empty
    // text.
    if (!s.contains(k))
        return defaultValue;
    return valueText(s.value(k));
}

bool contains(const QString& key, const QString& section, const QString& name)
{
    QSettings s(storeFile(), QSettings::IniFormat);
    return s.contains(valueKey(key, section, name));
}

bool write(const QString& key, const QString& section, const QString& name, const QString& value)
{
    // An empty key path or value name is refused, but an empty section is allowed.
    if (normalisedPath(key).isEmpty() || name.trimmed().isEmpty())
        return false;
    QSettings s(storeFile(), QSettings::IniFormat);
    if (!s.isWritable())
        return false;
    s.setValue(valueKey(key, section, name), value);
    // The sync happens before status is read, so a failed write to disk is reported here.
    s.sync();
    return s.status() == QSettings::NoError;
}

bool removeKey(const QString& key, const QString& section)
{
    const QString base = decodeName(groupOf(key, section));
    if (base.isEmpty())
        return false;
    QSettings s(storeFile(), QSettings::IniFormat);
    if (!s.isWritable())
        return false;
    const QStringList groups = s.childGroups();
    for (const QString& g : groups) {
        const QString path = decodeName(g);
        // The key itself and every key under it; with a section only that one.
        if (path == base || (section.isEmpty() && path.startsWith(base + QLatin1Char('\\'))))
            s.remove(g);
    }
    s.sync();
    return s.status() == QSettings::NoError;
}

bool removeSingleKey(const QString& key, const QString& section)
{
    const QString base = decodeName(groupOf(key, section));
    if (base.isEmpty())
        return false;
    QSettings s(storeFile(), QSettings::IniFormat);
    if (!s.isWritable())
        return false;
    // own keeps the group name as the file spells it, so remove hits exactly that group.
    QString own;
    const QStringList groups = s.childGroups();
    for (const QString& g : groups) {
        const QString path = decodeName(g);
        // Any deeper path means sub-keys exist, so the call returns before anything is removed.
        if (path.startsWith(base + QLatin1Char('\\')))
            return false;
        if (path == base)
            own = g;
    }
    if (own.isEmpty())
        return false;
    s.remove(own);
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace registry
