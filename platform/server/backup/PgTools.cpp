// Running the PostgreSQL tools (pg_dump, pg_restore): finding them, their
// arguments and environment (the password in the child's alone), their
// progress and their failures.

#include "Internal.h"

#include <QProcess>
#include <QStandardPaths>
#include <csignal>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace server::admin::detail {

QString pgTool(const char* name)
{
    const QString n = QString::fromLatin1(name);
    QString path = QStandardPaths::findExecutable(n);
    if (path.isEmpty())
        path = QStandardPaths::findExecutable(n, {QStringLiteral("/usr/lib/postgresql/15/bin")});
    if (path.isEmpty())
        fail(QStringLiteral("A(z) %1 program nem található. Telepítse a postgresql-client-15 csomagot!").arg(n));
    return path;
}

// Server address and user of the connection as the tools take them.
QStringList pgConnectionArgs(const ado::Connection& master)
{
    QString host = master.dataSource().trimmed();
    QString port;
    if (const qsizetype comma = host.lastIndexOf(u','); comma >= 0) {
        port = host.mid(comma + 1).trimmed();
        host = host.left(comma).trimmed();
    }
    QStringList args;
    if (!host.isEmpty())
        args << QStringLiteral("--host=") + host;
    if (!port.isEmpty())
        args << QStringLiteral("--port=") + port;
    const QString user = master.providerProperty(QStringLiteral("User ID")).toString();
    if (!user.isEmpty())
        args << QStringLiteral("--username=") + user;
    args << QStringLiteral("--no-password");
    return args;
}

// The environment of one run of a tool: the password, when there is one,
// in PGPASSWORD of the child alone (never in a file, never in the
// program's own environment); no pass file of the user is read.
QProcessEnvironment toolEnvironment(const QString& password)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    env.insert(QStringLiteral("PGPASSFILE"), QStringLiteral("/dev/null"));
    if (!password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), password);
    return env;
}

// A line handler for a tool's verbose output: each line holding marker is
// one more of tables done, reported up to 99 (100 once the tool succeeded).
std::function<void(const QString&)> tableProgress(const QString& marker, int tables, const BackupProgress& progress)
{
    return [marker, tables, progress, done = 0, last = -1](const QString& line) mutable {
        if (!line.contains(marker))
            return;
        const int percent = qMin(99, ++done * 100 / tables);
        if (percent != last) {
            last = percent;
            report(progress, percent);
        }
    };
}

// Runs a tool to its end; each line it writes to stderr goes to onLine.
ToolRun runTool(const QString& program, const QStringList& args, const QProcessEnvironment& env,
                const std::function<void(const QString&)>& onLine)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(program);
    p.setArguments(args);
#ifdef __linux__
    // The tool ends with the program: a killed program leaves no dump or
    // restore running on for nobody.
    const pid_t parent = ::getpid();
    p.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
#endif
    p.start(QIODevice::ReadOnly);
    if (!p.waitForStarted(30000))
        fail(QStringLiteral("A(z) %1 program nem indítható.").arg(QFileInfo(program).fileName()), p.errorString());
    ToolRun r;
    QByteArray pending;
    const auto takeLines = [&](bool all) {
        pending += p.readAllStandardError();
        for (;;) {
            qsizetype nl = pending.indexOf('\n');
            if (nl < 0) {
                if (!all || pending.isEmpty())
                    break;
                nl = pending.size();
            }
            const QString line = QString::fromUtf8(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            if (line.isEmpty())
                continue;
            if (line.contains(QLatin1String("error:")) || line.contains(QLatin1String("FATAL:"))
                || line.contains(QLatin1String("fatal:")) || line.contains(QLatin1String("detail:")))
                r.errors << line;
            if (onLine)
                onLine(line);
        }
    };
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(100);
        r.out += p.readAllStandardOutput();
        takeLines(false);
    }
    r.out += p.readAllStandardOutput();
    takeLines(true);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return r;
}

int majorOf(int versionNum)
{
    return versionNum >= 100000 ? versionNum / 10000 : versionNum / 100;
}

// pg_dump refuses a newer server; say so before it runs.
void checkToolVersion(ado::Connection& master, const QString& dump)
{
    const int server = master.execute(QStringLiteral("show server_version_num")).value(0).toInt();
    QProcess p;
    p.start(dump, {QStringLiteral("--version")});
    p.waitForFinished(30000);
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("(\\d+)(?:\\.(\\d+))?")).match(QString::fromUtf8(p.readAllStandardOutput()));
    const int tool = m.hasMatch() ? m.captured(1).toInt() : 0;
    if (tool > 0 && majorOf(server) > tool)
        fail(QStringLiteral("Az adatbázis-kiszolgáló (PostgreSQL %1) újabb, mint a mentőprogram (pg_dump %2); "
                            "a pg_dump újabb kiszolgálóról nem készít mentést. Telepítse a kiszolgálóval egyező "
                            "változatú postgresql-client csomagot!")
                 .arg(majorOf(server))
                 .arg(tool));
}

// The tool's error lines without its name in front.
QString toolText(const ToolRun& r)
{
    QStringList lines = r.errors;
    for (QString& l : lines)
        l.remove(QRegularExpression(QStringLiteral("^pg_(dump|restore):\\s*")));
    return lines.join(u'\n');
}

// A tool's failure: our sentence, with the tool's own lines in the detail.
[[noreturn]] void toolFailed(const QString& what, const ToolRun& r, int maxLines)
{
    for (const QString& l : r.errors)
        if (l.contains(QLatin1String("server version mismatch")) || l.contains(QLatin1String("aborting because of server version")))
            fail(QStringLiteral("%1\nA kiszolgáló újabb, mint a mentőprogram (pg_dump 15). Telepítse a kiszolgálóval "
                                "egyező változatú postgresql-client csomagot!")
                     .arg(what),
                 toolText(r));
    QStringList lines = toolText(r).split(u'\n', Qt::SkipEmptyParts);
    if (lines.size() > maxLines)
        lines = lines.mid(0, maxLines);
    fail(what, lines.isEmpty() ? QStringLiteral("exit code %1").arg(r.exitCode) : lines.join(QLatin1Char('\n')));
}

} // namespace server::admin::detail
