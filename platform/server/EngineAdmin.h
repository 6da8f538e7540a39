#pragma once

// The database administration of one engine (SqliteAdmin, PostgresAdmin):
// what listing, creating, copying and dropping the companies' databases
// means on it. Chosen from the connection's driver, so that the common
// rules of Admin.cpp (names, the template, the first rows) never test the
// engine.

#include "../ado/Connection.h"

#include <QStringList>
#include <functional>

namespace server::admin {

class EngineAdmin {
public:
    virtual ~EngineAdmin() = default;

    // The server as one process knows it: the data folder, or the server
    // and the login.
    virtual QString serverKey(ado::Connection& master) const = 0;
    // The companies' databases, without the reserved names.
    virtual QStringList databases(ado::Connection& master) const = 0;
    virtual bool databaseExists(ado::Connection& master, const QString& name) const = 0;
    // A database whose name equals name apart from letter case.
    virtual bool nameTakenApartFromCase(ado::Connection& master, const QString& name) const = 0;
    virtual void ensureTemplate(ado::Connection& master) const = 0;
    // The new database copied from the template, then firstRows run on
    // it; nothing of it is left when either fails (ado::Error).
    virtual void createFromTemplate(ado::Connection& master, const QString& name,
                                    const std::function<void()>& firstRows) const = 0;
    // The same, telling a failure by its step's code (Admin.h).
    virtual int createFromTemplateCoded(ado::Connection& master, const QString& name,
                                        const std::function<void()>& firstRows) const = 0;
    // After the common checks: the database exists, is not reserved, and
    // master is not on it.
    virtual void dropDatabase(ado::Connection& master, const QString& name) const = 0;
    virtual void createEmptyDatabase(ado::Connection& master, const QString& name) const = 0;
    virtual QString dataFolder(ado::Connection& master) const = 0;
    virtual QList<qint64> processesUsing(ado::Connection& master, const QStringList& databases) const = 0;
    virtual void terminateProcess(ado::Connection& master, qint64 pid) const = 0;
};

const EngineAdmin& sqliteAdmin();
const EngineAdmin& postgresAdmin();

inline const EngineAdmin& engineAdmin(const ado::Connection& master)
{
    return master.driver().pick(sqliteAdmin(), postgresAdmin());
}

} // namespace server::admin
