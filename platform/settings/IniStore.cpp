/*
 * Escapes names so they can be used as INI keys and file names, turns a stored value back into
 * text, and works out which folder a store lives in. StoreFolder keeps the set folder under a
 * mutex, so set and path may run on different threads.
 */
#include "IniStore.h"

#include <QByteArray>
#include <QStandardPaths>
#include <QStringList>

namespace ini {

QString encodeName(const QString& name)
{
    QString out;
    const QByteArray utf8 = name.toUtf8();
    for (char c : utf8) {
        const uchar u = static_cast<uchar>(c);
        // Only ASCII letters, digits, '-' and '.' pass through unchanged; every other UTF-8 byte
        // becomes '_' plus two upper-case hex digits, so '_' itself becomes _5F.
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("_%1").arg(u, 2, 16, QLatin1Char('0')).toUpper();
    }
    return out;
}

QString decodeName(const QString& enc)
{
    QByteArray bytes;
    for (int i = 0; i < enc.size(); ++i) {
        // A '_' counts as an escape only when two characters follow it and they read as hex;
        // otherwise it is kept as a literal character.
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

QString valueText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QStringLiteral(", "));
    return v.toString();
}

StoreFolder::StoreFolder(const QString& leaf)
    : m_leaf(leaf)
{
}

void StoreFolder::set(const QString& folder)
{
    QMutexLocker lock(&m_mutex);
    m_folder = folder;
}

QString StoreFolder::path() const
{
    QMutexLocker lock(&m_mutex);
    if (!m_folder.isEmpty())
        return m_folder;
    // With no folder set, or an empty one, the path is worked out again on each call from the
    // user's configuration location.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/vidrol/") + m_leaf;
}

} // namespace ini
