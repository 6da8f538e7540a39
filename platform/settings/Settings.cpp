/*
 * Reads and writes one INI file per application through QSettings, opening a fresh QSettings on
 * the file named by storeFile for each call. Section and key names are stored escaped by
 * encodeName. Lookups decode each stored group or key and compare it without regard to letter
 * case. A write reuses a name's stored spelling when one exists, and only a new name is encoded as
 * given.
 */
#include "Settings.h"
#include "IniStore.h"

#include <QDir>
#include <QSettings>

namespace settings {
namespace {

using ini::decodeName;
using ini::encodeName;
using ini::valueText;

// One folder shared by every call; setStoreFolder takes effect for the calls that follow it.
ini::StoreFolder g_folder(QStringLiteral("settings"));

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The stored (encoded) name of a section or key, letter case ignored;
// empty when there is none.
QString findGroup(QSettings& s, const QString& section)
{
    for (const QString& g : s.childGroups())
        if (sameName(decodeName(g), section))
            return g;
    return QString();
}

QString findKey(QSettings& s, const QString& key)
{
    for (const QString& k : s.childKeys())
        if (sameName(decodeName(k), key))
            return k;
    return QString();
}

} // namespace

void setStoreFolder(const QString& f)
{
    g_folder.set(f);
}

QString storeFile(const QString& app)
{
    // The application name is trimmed and lower-cased before escaping, so " Foo " and "foo" share
    // foo.ini.
    return QDir(g_folder.path()).filePath(encodeName(app.trimmed().toLower()) + QStringLiteral(".ini"));
}

QString get(const QString& app, const QString& section, const QString& key, const QString& defaultValue)
{
    // An empty name returns the default without opening the file.
    if (app.trimmed().isEmpty() || section.isEmpty() || key.isEmpty())
        return defaultValue;
    QSettings s(storeFile(app), QSettings::IniFormat);
    const QString g = findGroup(s, section);
    if (g.isEmpty())
        return defaultValue;
    s.beginGroup(g);
    const QString k = findKey(s, key);
    if (k.isEmpty())
        return defaultValue;
    // A value that was stored as a list comes back joined by ", ".
    return valueText(s.value(k));
}

bool save(const QString& app, const QString& section, const QString& key, const QString& value)
{
    if (key.isEmpty())
        return false;
    return saveAll(app, section, {{key, value}});
}

bool saveAll(const QString& app, const QString& section, const QList<QPair<QString, QString>>& values)
{
    if (app.trimmed().isEmpty() || section.isEmpty())
        return false;
    // Every key is checked before anything is written, so one empty key means nothing is written.
    for (const auto& kv : values)
        if (kv.first.isEmpty())
            return false;
    QSettings s(storeFile(app), QSettings::IniFormat);
    if (!s.isWritable())
        return false;
    // A section that matches without regard to letter case keeps its stored spelling: writing
    // "Ablak" after "ablak" updates the same group.
    QString g = findGroup(s, section);
    if (g.isEmpty())
        g = encodeName(section);
    s.beginGroup(g);
    for (const auto& [key, value] : values) {
        QString k = findKey(s, key);
        if (k.isEmpty())
            k = encodeName(key);
        s.setValue(k, value);
    }
    s.endGroup();
    s.sync();
    // sync writes the file at this point, so the status it leaves tells whether the write failed.
    return s.status() == QSettings::NoError;
}

bool remove(const QString& app, const QString& section, const QString& key)
{
    if (app.trimmed().isEmpty() || section.isEmpty())
        return false;
    QSettings s(storeFile(app), QSettings::IniFormat);
    if (!s.isWritable())
        return false;
    const QString g = findGroup(s, section);
    // A section that does not exist counts as already removed: the call succeeds without writing
    // anything.
    if (g.isEmpty())
        return true;
    if (key.isEmpty()) {
        s.remove(g);
    } else {
        s.beginGroup(g);
        const QString k = findKey(s, key);
        if (!k.isEmpty())
            s.remove(k);
        s.endGroup();
    }
    s.sync();
    return s.status() == QSettings::NoError;
}

QList<QPair<QString, QString>> all(const QString& app, const QString& section)
{
    QList<QPair<QString, QString>> out;
    if (app.trimmed().isEmpty() || section.isEmpty())
        return out;
    QSettings s(storeFile(app), QSettings::IniFormat);
    const QString g = findGroup(s, section);
    if (g.isEmpty())
        return out;
    s.beginGroup(g);
    // Keys come back decoded with their stored spelling, which may differ in case from the names
    // callers asked for.
    for (const QString& k : s.childKeys())
        out.append({decodeName(k), valueText(s.value(k))});
    return out;
}

} // namespace settings
