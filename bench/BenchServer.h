#pragma once

// The servers a benchmark runs on: SQLite in a folder of the run always,
// PostgreSQL when VIDROL_TEST_PG_HOST (and _PORT, _USER, _PASSWORD) name one.

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/server/Admin.h"
#include "platform/server/Procedures.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace bench {

inline QString env(const char* name)
{
    return qEnvironmentVariable(name).trimmed();
}

struct Server {
    ado::Engine engine;
    QString masterString;   // connection string of "master"
};

inline QString connectionString(const Server& s, const QString& database)
{
    QString cs = s.masterString;
    return cs.replace(QStringLiteral("Initial Catalog=master"), QStringLiteral("Initial Catalog=") + database);
}

inline std::unique_ptr<ado::Connection> open(const QString& cs)
{
    auto cn = std::make_unique<ado::Connection>();
    cn->setConnectionString(cs);
    cn->setCommandTimeout(3600);
    cn->open();
    server::install(cn.get());
    return cn;
}

// Drops a database of the run; the server may still be ending the session
// of a connection just closed, so a refusal is tried again for a while.
inline void dropDatabase(ado::Connection& master, const QString& name)
{
    for (int attempt = 1;; ++attempt) {
        try {
            server::admin::dropDatabase(master, name);
            return;
        } catch (const ado::Error&) {
            if (attempt == 50)
                throw;
            QThread::msleep(100);
        }
    }
}

// Rounds of a measure and its baselines, taken one after the other in the
// same run; what counts is the median of the rounds' own ratios.
constexpr int kRounds = 5;

// The middle value; the mean of the two middle ones for an even count.
inline double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype m = v.size() / 2;
    return v.size() % 2 ? v.at(m) : (v.at(m - 1) + v.at(m)) / 2;
}

// A measure against the goal its benchmark states: a line that begins with
// "MISS:" when missed, "ok:" when met.
inline void goal(const char* engine, const QString& what, double ratio, double limit)
{
    std::printf("%s: %s %s %.2fx %s %.4gx\n", ratio <= limit ? "ok" : "MISS", engine, qPrintable(what), ratio,
                ratio <= limit ? "<=" : ">", limit);
    std::fflush(stdout);
}

// The sizes given on the command line, else the defaults.
inline QList<int> sizes(int argc, char** argv, const QList<int>& defaults)
{
    QList<int> out;
    for (int i = 1; i < argc; ++i)
        out << QString::fromLocal8Bit(argv[i]).toInt();
    return out.isEmpty() ? defaults : out;
}

// Runs the benchmark on every server; 1 with the error printed when one fails.
inline int onEveryServer(const std::function<void(const Server&)>& run)
{
    try {
        QTemporaryDir folder;
        run({ado::Engine::SQLite, QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=master").arg(folder.path())});
        if (!env("VIDROL_TEST_PG_HOST").isEmpty()) {
            QString host = env("VIDROL_TEST_PG_HOST");
            if (!env("VIDROL_TEST_PG_PORT").isEmpty())
                host += QLatin1Char(',') + env("VIDROL_TEST_PG_PORT");
            const QString cs =
                QStringLiteral("Provider=PostgreSQL;Data Source=%1;Initial Catalog=master;User ID=%2;Password=\"%3\"")
                    .arg(host, env("VIDROL_TEST_PG_USER"),
                         qEnvironmentVariable("VIDROL_TEST_PG_PASSWORD").replace(QLatin1Char('"'), QStringLiteral("\"\"")));
            run({ado::Engine::PostgreSQL, cs});
        }
    } catch (const ado::Error& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.source()), qPrintable(e.description()));
        return 1;
    }
    return 0;
}

} // namespace bench
