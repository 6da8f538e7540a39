/*
 * Picks and runs the database structure merger. ujDorAbver builds the test factory's merger when
 * one is set, else a TablaOsszeolvaszto. Egyesites checks the shared connection and the
 * destination server, then opens a connection to the destination database. It reports the declared
 * and the already present table counts, then upgrades each declared table in its own transaction,
 * reporting after every commit. Any exception ends in one fatal ErrorEvents and 0.
 */
#include "DorAbver.h"

#include "main_program/ProcessState.h"
#include "platform/ado/Connection.h"
#include "platform/ui/ErrorDescription.h"
#include "procedures/MealTicket.h"

namespace tools {

namespace {

DorAbverFactory& factory()
{
    static DorAbverFactory f;
    return f;
}

} // namespace

qint16 TablaOsszeolvaszto::Egyesites(const QString&, const QString& forrasAdatbazis, const QString&, const QString&,
                                     const QString& celSzerver, const QString& celAdatbazis, const QString&,
                                     const QString&, const QString&)
{
    const Vidrol::Allapot& s = Vidrol::allapot();
    try {
        if (!s.AktKapcsolat)
            throw ado::Error(QStringLiteral("Nincs adatbázis-kapcsolat."), QStringLiteral("DorAbver"));
        // An empty destination server passes; otherwise it must equal, ignoring case, this
        // computer's name or the shared connection's data source.
        if (!celSzerver.isEmpty() && celSzerver.compare(s.GepNev, Qt::CaseInsensitive) != 0
            && celSzerver.compare(s.AktKapcsolat->dataSource(), Qt::CaseInsensitive) != 0)
            throw ado::Error(QStringLiteral("A(z) %1 kiszolgáló nem érhető el ebből a programból.").arg(celSzerver),
                             QStringLiteral("DorAbver"));
        auto cel = s.AktKapcsolat->connectionTo(celAdatbazis);
        cel->open();
        const auto& tablak = mealticket::tables();
        qint16 megvan = 0;
        for (const auto& t : tablak)
            if (cel->dialect().tableExists(*cel, t.name))
                ++megvan;
        emit ConnectionSucces(forrasAdatbazis, celAdatbazis, qint16(tablak.size()), megvan);
        qint16 kesz = 0;
        // Each table commits on its own, so tables upgraded before a failure keep their changes.
        for (const auto& t : tablak) {
            ado::Transaction tx(*cel);
            const QString mi = mealticket::upgradeTable(*cel, t);
            tx.commit();
            emit StateReport(mi.isEmpty() ? QStringLiteral("%1 rendben").arg(t.name) : QStringLiteral("%1: %2").arg(t.name, mi),
                             ++kesz);
        }
        return 1;
    } catch (...) {
        emit ErrorEvents(ui::currentErrorDescription(), true);
        return 0;
    }
}

std::unique_ptr<DorAbver> ujDorAbver()
{
    if (factory())
        return factory()();
    return std::make_unique<TablaOsszeolvaszto>();
}

void setDorAbverFactory(DorAbverFactory f)
{
    factory() = std::move(f);
}

} // namespace tools
