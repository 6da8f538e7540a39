#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace ado { class Connection; class Driver; using Dialect = Driver; }

namespace tools {

// The generation script's runner: reads the script line by line (a line
// ends at CR or CR LF; a line feed alone stays in the line), runs each
// batch up to its "GO" line and each insert line alone, passes over the
// rest, and reports a failing command and goes on with the next line. A
// script that cannot be read, or holds nothing to run, is reported too.
class SzkriptFuttato {
public:
    // Runs one command; a failure is an exception (ado::Error).
    std::function<void(const QString& sql)> vegrehajt;
    // The status text of the work in progress.
    std::function<void(const QString& szoveg)> allapot;
    // Lets pending window events run.
    std::function<void()> esemenyek;
    // A failed step: the error's source and description, the command, and
    // the engine's own words ("" when there are none).
    std::function<void(const QString& forras, const QString& leiras, const QString& parancs,
                       const QString& reszletek)>
        hiba;
    // Copy the base data from the template tables after the script.
    bool alapadatok = false;
    // The SQL of the current date in the base-data statements.
    QString maiNap = QStringLiteral("current_date");

    void futtat(const QString& fajl);

    // The script's lines by the rule above.
    static QList<QByteArray> sorok(const QByteArray& tartalom);
    // The four base-data statements with the current date put in.
    static QStringList alapadatUtasitasok(const QString& maiNap);

private:
    void parancs(const QString& sql);
    void jelez(const QString& szoveg);
    // The script does not run: reported with its file as the command.
    void nemFuthat(const QString& fajl, const QString& leiras, const QString& reszletek = QString());
};

// The script of the engine of cn, sql/<engine>/abmind.sql in the program's folder.
QString generaloSzkript(const ado::Connection& cn);

} // namespace tools
