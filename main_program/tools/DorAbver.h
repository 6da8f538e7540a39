#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace tools {

// The structure compare-and-merge component: Egyesites merges the source
// database's structure into the destination's and reports through the
// three signals, on the caller's thread, before it returns.
class DorAbver : public QObject {
    Q_OBJECT
public:
    explicit DorAbver(QObject* parent = nullptr) : QObject(parent) {}
    // Arguments: source server, database, login, password; destination
    // server, database, login, password; working folder.
    virtual qint16 Egyesites(const QString& forrasSzerver, const QString& forrasAdatbazis, const QString& forrasLogin,
                             const QString& forrasJelszo, const QString& celSzerver, const QString& celAdatbazis,
                             const QString& celLogin, const QString& celJelszo, const QString& mappa) = 0;

signals:
    void ConnectionSucces(const QString& SourceDatabaseName, const QString& DestDatabaseName, qint16 SourceObjectsCount,
                          qint16 DestObjectsCount);
    void StateReport(const QString& CurrentEvent, qint16 ReadyObjectsCount);
    void ErrorEvents(const QString& ErrorStringWithCrLf, bool VoltFatalisHiba);
};

// The built merger: the source is the meal-ticket product's declared
// tables (the template's structure); the destination a database on the
// shared connection's server (the server named by this computer's name,
// or none). Missing tables and columns are added. Passwords are not used:
// the shared connection's credentials reach the destination. 1 when the
// destination is up to date, 0 after a fatal error.
class TablaOsszeolvaszto : public DorAbver {
    Q_OBJECT
public:
    using DorAbver::DorAbver;
    qint16 Egyesites(const QString& forrasSzerver, const QString& forrasAdatbazis, const QString& forrasLogin,
                     const QString& forrasJelszo, const QString& celSzerver, const QString& celAdatbazis,
                     const QString& celLogin, const QString& celJelszo, const QString& mappa) override;
};

using DorAbverFactory = std::function<std::unique_ptr<DorAbver>()>;
std::unique_ptr<DorAbver> ujDorAbver();
// Tests put their own in place; an empty factory restores the built one.
void setDorAbverFactory(DorAbverFactory f);

} // namespace tools
