#include "Registry.h"

#include <QDir>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace registry {
namespace {

QMutex g_mutex;
QString g_folder;   // empty: the user's configuration folder

QString folder()
{
    QMutexLocker lock(&g_mutex);
    if (!g_folder.isEmpty())
        return g_folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vidrol/registry");
}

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

// INI names may only hold letters, digits, '-' and '.' safely: everything
// else (and '_', the escape) is written as _XX per UTF-8 byte.
QString encode(const QString& name)
{
    QString out;
    const QByteArray utf8 = name.toUtf8();
    for (char c : utf8) {
        const uchar u = static_cast<uchar>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("_%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString decode(const QString& enc)
{
    QByteArray bytes;
    for (int i = 0; i < enc.size(); ++i) {
        if (enc[i] == QLatin1Char('_') && i + 2 < enc.size()) {
            bool ok = false;
            const int v = enc.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                bytes += static_cast<char>(v);
                i += 2;
                continue;
            }
        }
        bytes += enc[i].toLatin1();
    }
    return QString::fromUtf8(bytes);
}

// The group of a key and section in the INI file.
QString groupOf(const QString& key, const QString& section)
{
    QString path = normalisedPath(key);
    const QString sec = normalisedPath(section);
    if (!sec.isEmpty())
        path = path.isEmpty() ? sec : path + QLatin1Char('\\') + sec;
    return encode(path);
}

QString valueKey(const QString& key, const QString& section, const QString& name)
{
    return groupOf(key, section) + QLatin1Char('/') + encode(name.trimmed().toLower());
}

QString valueText(const QVariant& v)
{
    // A hand-edited value with commas reads back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

} // namespace

QString storeFile()
{
    return QDir(folder()).filePath(QStringLiteral("HKEY_CURRENT_USER.ini"));
}

void setStoreFolder(const QString& f)
{
    QMutexLocker lock(&g_mutex);
    g_folder = f;
}

QString read(const QString& key, const QString& section, const QString& name, const QString& defaultValue)
{
    QSettings s(storeFile(), QSettings::IniFormat);
    const QString k = valueKey(key, section, name);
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
    if (normalisedPath(key).isEmpty() || name.trimmed().isEmpty())
        return false;
    QSettings s(storeFile(), QSettings::IniFormat);
    if (!s.isWritable())
        return false;
    s.setValue(valueKey(key, section, name), value);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool removeKey(const QString& key, const QString& section)
{
    const QString base = decode(groupOf(key, section));
    if (base.isEmpty())
        return false;
    QSettings s(storeFile(), QSettings::IniFormat);
    if (!s.isWritable())
        return false;
    const QStringList groups = s.childGroups();
    for (const QString& g : groups) {
        const QString path = decode(g);
        // The key itself and every key under it; with a section only that one.
        if (path == base || (section.isEmpty() && path.startsWith(base + QLatin1Char('\\'))))
            s.remove(g);
    }
    s.sync();
    return s.status() == QSettings::NoError;
}

} // namespace registry
