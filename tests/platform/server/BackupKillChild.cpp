// A backup or a restore in a process of its own, for tests that kill it
// midway: backup_kill_child backup|restore <database> <file>, the server's
// connection string (with its password) in VIDROL_KILL_MASTER. Writes
// "start" before the work, "p <percent>" on each step and "ok" when done.

#include "platform/ado/Connection.h"
#include "platform/server/Backup.h"
#include "platform/server/Procedures.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 || (args[1] != u"backup" && args[1] != u"restore")) {
        std::fprintf(stderr, "usage: backup_kill_child backup|restore <database> <file>\n");
        return 2;
    }
    try {
        ado::Connection master;
        master.setConnectionString(qEnvironmentVariable("VIDROL_KILL_MASTER"));
        master.open();
        server::install(&master);
        const auto progress = [](int p) {
            std::printf("p %d\n", p);
            std::fflush(stdout);
        };
        std::printf("start\n");
        std::fflush(stdout);
        if (args[1] == u"backup")
            server::admin::backup(master, args[2], args[3], progress);
        else
            server::admin::restore(master, args[2], args[3], progress);
        std::printf("ok\n");
        std::fflush(stdout);
        return 0;
    } catch (const ado::Error& e) {
        std::fprintf(stderr, "%s\n", e.description().toUtf8().constData());
        return 1;
    }
}
