/*
 * Starts a private PostgreSQL cluster through scripts/pg-cluster.sh and builds connection strings
 * for it. The constructor runs "start", optionally in the C locale, and reads the cluster's
 * directory, host, port, user and password from the script's printed export words. Any script
 * failure, or output with no directory or host, leaves a message in failure_. down and up pass the
 * directory to the script, and the destructor stops the cluster once a directory is known.
 */
#include "PrivateCluster.h"

#include "TestDb.h"

#include <QDir>
#include <QProcess>

namespace testdb {

PrivateCluster::PrivateCluster(Locale locale)
{
    QStringList args{QStringLiteral("start")};
    if (locale == Locale::C)
        args << QStringLiteral("c-locale");
    QString exports;
    if (!script(args, &exports))
        return;
    // "export VIDROL_TEST_PG_DIR=... VIDROL_TEST_PG_HOST=... ..."
    for (const QString& word : exports.simplified().split(u' ')) {
        const qsizetype eq = word.indexOf(u'=');
        // Words without '=', such as "export" itself, are skipped.
        if (eq < 0)
            continue;
        const QString key = word.left(eq);
        const QString value = word.mid(eq + 1);
        if (key == u"VIDROL_TEST_PG_DIR")
            dir_ = value;
        else if (key == u"VIDROL_TEST_PG_HOST")
            host_ = value;
        else if (key == u"VIDROL_TEST_PG_PORT")
            port_ = value;
        else if (key == u"VIDROL_TEST_PG_USER")
            user_ = value;
        else if (key == u"VIDROL_TEST_PG_PASSWORD")
            password_ = value;
    }
    // A zero exit alone is not success: the cluster counts only if a directory and host were
    // printed.
    if (dir_.isEmpty() || host_.isEmpty())
        failure_ = QStringLiteral("pg-cluster.sh start printed no cluster");
}

PrivateCluster::~PrivateCluster()
{
    // Stop runs only once start has reported a directory.
    if (!dir_.isEmpty())
        script({QStringLiteral("stop"), dir_});
}

QString PrivateCluster::connectionString(const QString& database) const
{
    return QStringLiteral("Provider=PostgreSQL;Data Source=%1,%2;Initial Catalog=%3;User ID=%4;Password=\"%5\"")
        .arg(host_, port_, database, user_, password_);
}

bool PrivateCluster::down()
{
    return script({QStringLiteral("down"), dir_});
}

bool PrivateCluster::up()
{
    return script({QStringLiteral("up"), dir_});
}

bool PrivateCluster::script(const QStringList& args, QString* out)
{
    QProcess p;
    p.setProgram(QDir(sourceDir()).filePath(QStringLiteral("scripts/pg-cluster.sh")));
    p.setArguments(args);
    p.start();
    // Generous bounds: a safety net, not a measure.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        failure_ = QStringLiteral("pg-cluster.sh %1: %2").arg(args.join(u' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    // Standard output is returned only on success, and only when the caller asked for it.
    if (out)
        *out = QString::fromLocal8Bit(p.readAllStandardOutput());
    return true;
}

} // namespace testdb
