/*
 * Implements the shared routines over the registry wrapper, Qt string splitting and the network
 * interface list. A process-wide factory decides which implementation create hands out. Token and
 * TokenSzam share one splitting rule in items.
 */
#include "Rutinok.h"

#include "platform/registry/Registry.h"

#include <QHostAddress>
#include <QNetworkInterface>

namespace gelvora {
namespace {

Factory& factory()
{
    // A function-local static, so the factory exists on first use; an empty function means no
    // override is set.
    static Factory f;
    return f;
}

QStringList items(const QString& text, const QString& sep, bool closingSeparator)
{
    // Empty text has no items; an empty separator leaves the whole text as one item.
    if (text.isEmpty())
        return {};
    if (sep.isEmpty())
        return {text};
    QStringList parts = text.split(sep);
    // Only with closingSeparator is a trailing separator dropped: "a;b;" gives 2 items, otherwise
    // 3 with an empty last one.
    if (closingSeparator && text.endsWith(sep))
        parts.removeLast();
    return parts;
}

// Order of preference: an IPv4 address of an interface that is up, then a
// global IPv6 address, then the loopback address.
QString machineAddress()
{
    QString v6;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& ni : interfaces) {
        const auto flags = ni.flags();
        // Interfaces that are down, not running or loopback are skipped; the first IPv4 address
        // found wins, and an IPv6 address is only remembered as a fallback.
        if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning)
            || (flags & QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& e : ni.addressEntries()) {
            const QHostAddress a = e.ip();
            if (a.isLoopback())
                continue;
            if (a.protocol() == QAbstractSocket::IPv4Protocol)
                return a.toString();
            if (v6.isEmpty() && a.protocol() == QAbstractSocket::IPv6Protocol && !a.isLinkLocal())
                v6 = a.toString();
        }
    }
    return v6.isEmpty() ? QStringLiteral("127.0.0.1") : v6;
}

} // namespace

Rutinok::Rutinok(QObject* parent) : RutinokInterface(parent) {}

QString Rutinok::RegOlvas(const QString& kulcs, const QString& szekcio, const QString& nev, const QString& alapertek,
                          qint32 hive)
{
    // Any other hive gets the default back without the store being read.
    if (hive != HKEY_CURRENT_USER)
        return alapertek;
    return registry::read(kulcs, szekcio, nev, alapertek);
}

qint16 Rutinok::RegIr(const QString& kulcs, const QString& szekcio, const QString& nev, const QString& ertek)
{
    return registry::write(kulcs, szekcio, nev, ertek) ? 0 : 1;
}

QString Rutinok::NullLevagas(const QString& szoveg)
{
    const qsizetype nul = szoveg.indexOf(QChar(0));
    return nul < 0 ? szoveg : szoveg.left(nul);
}

int Rutinok::TokenSzam(const QString& szoveg, const QString& elvalaszto, bool zaroElvalaszto)
{
    return int(items(szoveg, elvalaszto, zaroElvalaszto).size());
}

QString Rutinok::Token(const QString& szoveg, const QString& elvalaszto, int sorszam)
{
    // Token never drops a trailing separator, so item 3 of "a;b;" is the empty item.
    const QStringList list = items(szoveg, elvalaszto, false);
    if (sorszam < 1 || sorszam > list.size())
        return QString();
    return list.at(sorszam - 1);
}

QString Rutinok::IPCim()
{
    return machineAddress();
}

void Rutinok::KibontFormGrid2(QObject*& form, QObject* grid, QObject*& kapcsolat, qint32& kezeloid)
{
    // No detail view belongs to the asset grids: the caller keeps its form,
    // connection and operator.
    Q_UNUSED(form);
    Q_UNUSED(grid);
    Q_UNUSED(kapcsolat);
    Q_UNUSED(kezeloid);
}

std::unique_ptr<RutinokInterface> create()
{
    // A factory set through setFactory wins; otherwise the real implementation is made.
    if (factory())
        return factory()();
    return std::make_unique<Rutinok>();
}

void setFactory(Factory f)
{
    factory() = std::move(f);
}

} // namespace gelvora
