#include "Settings.h"

#include <QDir>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>

namespace settings {
namespace {

QMutex g_mutex;
QString g_folder;   // empty: the user's configuration folder

QString folder()
{
    QMutexLocker lock(&g_mutex);
    if (!g_folder.isEmpty())
        return g_folder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vidrol/settings");
}

// INI names and file names may only hold letters, digits, '-' and '.'
// safely: everything else (and '_', the escape) is written as _XX per
// UTF-8 byte, so ';', blanks, '/' and '\' in a section survive unchanged.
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

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The stored (encoded) name of a section or key, letter case ignored;
// empty when there is none.
QString findGroup(QSettings& s, const QString& section)
{
    for (const QString& g : s.childGroups())
        if (sameName(decode(g), section))
            return g;
    return QString();
}

QString findKey(QSettings& s, const QString& key)
{
    for (const QString& k : s.childKeys())
        if (sameName(decode(k), key))
            return k;
    return QString();
}

QString valueText(const QVariant& v)
{
    // A hand-edited value with commas reads back as a list.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

} // namespace

void setStoreFolder(const QString& f)
{
    QMutexLocker lock(&g_mutex);
    g_folder = f;
}

QString storeFile(const QString& app)
{
    return QDir(folder()).filePath(encode(app.trimmed().toLower()) + QStringLiteral(".ini"));
}

QString get(const QString& app, const QString& section, const QString& key, const QString& defaultValue)
{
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
    return valueText(s.value(k));
}

bool save(const QString& app, const QString& section, const QString& key, const QString& value)
{
    if (app.trimmed().isEmpty() || section.isEmpty() || key.isEmpty())
        return false;
    QSettings s(storeFile(app), QSettings::IniFormat);
    if (!s.isWritable())
        return false;
    QString g = findGroup(s, section);
    if (g.isEmpty())
        g = encode(section);
    s.beginGroup(g);
    QString k = findKey(s, key);
    if (k.isEmpty())
        k = encode(key);
    s.setValue(k, value);
    s.endGroup();
    s.sync();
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
    for (const QString& k : s.childKeys())
        out.append({decode(k), valueText(s.value(k))});
    return out;
}

} // namespace settings
