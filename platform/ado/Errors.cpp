// The engine's failures in the operator's words: a lost session, waits and
// time-outs, numbers out of range and the rest by their kind, the engine's
// own text kept as the detail.

#include "Internal.h"

#include "platform/money/Money.h"

#include <QRegularExpression>

namespace ado::detail {

bool isConnectionLost(const QSqlError& err)
{
    const QString state = err.nativeErrorCode().trimmed();
    // 08xxx connection exceptions; 57P01 administrator's shutdown (pg_ctl
    // stop, pg_terminate_backend), 57P02 crash shutdown, 57P03 not yet up.
    if (state.startsWith(QLatin1String("08")) || state == u"57P01" || state == u"57P02" || state == u"57P03")
        return true;
    static const char* const kLost[] = {
        "server closed the connection unexpectedly",
        "no connection to the server",
        "terminating connection",
        "connection to server was lost",
        "could not receive data from server",
        "could not send data to server",
        "ssl connection has been closed unexpectedly",
        "lost synchronization with server",
        "the database system is shutting down",
        "connection pointer is null",
    };
    const QString text = (err.databaseText() + u' ' + err.driverText()).toLower();
    for (const char* t : kLost)
        if (text.contains(QLatin1String(t)))
            return true;
    return false;
}

QString lostConnectionText(bool atCommit)
{
    if (atCommit)
        return QStringLiteral("Megszakadt a kapcsolat az adatbázis-kiszolgálóval a művelet lezárása közben, ezért nem "
                              "állapítható meg, hogy a művelet rögzítésre került-e. Kérjük, ellenőrizze az adatokat, "
                              "mielőtt megismétli. A program a következő műveletnél újra kapcsolódik.");
    return QStringLiteral("Megszakadt a kapcsolat az adatbázis-kiszolgálóval. A folyamatban lévő művelet elveszett, "
                          "belőle semmi sem került az adatbázisba. A program a következő műveletnél újra kapcsolódik; "
                          "kérjük, ismételje meg a műveletet, amikor a kiszolgáló ismét elérhető.");
}

Error sqlError(const QSqlError& err, const QString& source, int commandTimeout)
{
    QString text = err.databaseText().trimmed();
    if (text.isEmpty())
        text = err.text().trimmed();
    const QString state = err.nativeErrorCode().trimmed();
    bool ok = false;
    int code = state.toInt(&ok);
    if (!ok)
        code = 0;
    const QString lower = text.toLower();

    // What the operator reads is Hungarian; the engine's own words stay in
    // the detail, with the engine's code once (Qt's PostgreSQL driver ends
    // its text with it already).
    const QString detail = state.isEmpty() || code != 0 || text.contains(u'(' + state + u')')
                               ? text
                               : QStringLiteral("%1 (%2)").arg(text, state);
    if (isConnectionLost(err))
        return Error(lostConnectionText(false), source, code, detail, true);
    // PostgreSQL: 55P03 lock not available (lock_timeout) and 40P01
    // deadlock are another operator's work; 57014 is the statement_timeout,
    // which the shorter lock_timeout leaves to work that took longer itself
    // (with no time-out it is a cancel by request).
    // SQLite: 5 busy, 6 locked.
    if (state == u"57014" && commandTimeout != 0)
        return Error(commandTimeout > 0
                         ? QStringLiteral("A művelet hosszabb volt az időkorlátnál (%1 mp); növelje a "
                                          "parancs-időkorlátot, vagy próbálja újra.")
                               .arg(commandTimeout)
                         : QStringLiteral("A művelet hosszabb volt az időkorlátnál; növelje a parancs-időkorlátot, "
                                          "vagy próbálja újra."),
                     source, code, detail);
    if (state == u"57014")
        return Error(QStringLiteral("A műveletet megszakították; az adatbázisba nem került be belőle semmi."), source,
                     code, detail);
    const bool busy = state == u"55P03" || state == u"40P01" || lower.contains(QLatin1String("database is locked"))
                      || lower.contains(QLatin1String("database table is locked"));
    if (busy)
        return Error(QStringLiteral("A művelet nem fejeződött be az időkorlát alatt: egy másik kezelő még "
                                    "dolgozik ugyanezeken az adatokon. Próbálja újra, amikor végzett."),
                     source, code, detail);
    // 23514 of the amount limit's check "<table>_<column>_hatar"; SQLite's
    // trigger raises the same Hungarian text itself, which stays as it is.
    if (state == u"23514") {
        static const QRegularExpression limit(
            QStringLiteral("relation \"([^\"]+)\" violates check constraint \"([^\"]+)_hatar\""));
        const QRegularExpressionMatch m = limit.match(text);
        if (m.hasMatch() && m.captured(2).startsWith(m.captured(1) + u'_'))
            return Error(money::amountLimitText(m.captured(1) + u'.' + m.captured(2).mid(m.captured(1).size() + 1)),
                         source, code, detail);
    }
    // The texts the amount guard raises, without the engine's frame around
    // them: SQLite's triggers, and PostgreSQL's (23514 beyond the limit,
    // 22P02 not a number).
    static const QRegularExpression guard(
        QStringLiteral("((?:%1|%2)[A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z_][A-Za-z0-9_]*)")
            .arg(QRegularExpression::escape(money::amountLimitText(QString())),
                 QRegularExpression::escape(money::notANumberText(QString()))));
    const QRegularExpressionMatch g = guard.match(text);
    if (g.hasMatch())
        return Error(g.captured(1), source, code, detail);
    // A refusal of the program's own trigger (SQLite's raise(abort), the
    // extended code 1811; PostgreSQL's raise exception without a code of
    // its own, P0001) is the operator's text: on PostgreSQL the first line
    // without its "ERROR:  " (in the server's language).
    if (state == u"1811" || state == u"P0001") {
        QString message = text;
        if (state == u"P0001") {
            message = message.section(u'\n', 0, 0);
            if (const int at = message.indexOf(QLatin1String(":  ")); at >= 0)
                message = message.mid(at + 3);
        }
        message = message.trimmed();
        if (!message.isEmpty())
            return Error(message, source, code, detail);
    }
    // 22003 numeric value out of range ("integer out of range", "numeric
    // field overflow"); SQLite's "integer overflow" of sum().
    if (state == u"22003" || lower.contains(QLatin1String("integer out of range"))
        || lower.contains(QLatin1String("numeric field overflow")) || lower.contains(QLatin1String("integer overflow")))
        return Error(QStringLiteral("Egy szám kívül esik a megengedett tartományon."), source, code, detail);

    // The rest by kind: SQLSTATE on PostgreSQL, the engine's words on SQLite.
    struct Kind {
        const char* state;
        const char* words;
        const char* says;
    };
    static const Kind kKinds[] = {
        {"42501", "permission denied", "Nincs jogosultsága ehhez a művelethez az adatbázisban."},
        {"23505", "unique constraint failed", "Ez az érték már szerepel az adatbázisban, pedig egyedinek kell lennie."},
        {"23503", "foreign key constraint failed",
         "A művelet nem hajtható végre: más adatok hivatkoznak erre az adatra, vagy nem létező adatra hivatkozik."},
        {"23502", "not null constraint failed", "Egy kötelező adat hiányzik; a művelet nem hajtható végre."},
        {"53100", "database or disk is full", "Megtelt a lemez; az adatbázisba nem lehet írni."},
        {"25006", "attempt to write a readonly database", "Az adatbázis csak olvasható; a módosítás nem menthető."},
        {"XX001", "database disk image is malformed", "Az adatbázisfájl sérült; a művelet nem hajtható végre."},
        {"", "file is not a database", "A fájl nem adatbázis, vagy sérült; a művelet nem hajtható végre."},
    };
    for (const Kind& k : kKinds)
        if ((*k.state && state == QLatin1String(k.state)) || lower.contains(QLatin1String(k.words)))
            return Error(QString::fromUtf8(k.says), source, code, detail);
    if (text.isEmpty())
        return Error(QStringLiteral("Ismeretlen adatbázishiba: az adatbázis-kezelő nem adott leírást a hibáról."),
                     source, code, QString());
    return Error(QStringLiteral("Az adatbázis-kezelő hibát jelzett, a művelet nem hajtható végre."), source, code,
                 detail);
}

} // namespace ado::detail
