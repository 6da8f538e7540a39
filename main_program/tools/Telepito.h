#pragma once

#include "platform/ado/Recordset.h"

#include <QString>
#include <memory>
#include <optional>

namespace ado { class Connection; }

namespace tools {

// The installer of the meal-ticket product's two databases (the working
// database Kavrunel and its template KavrunelEtalon) from the files that
// ship in the program's AB folder. The database list refresh would run it
// on this computer's server; it is switched off.
constexpr bool kTelepitoBekapcsolva = false;

// What the installer asks of the server.
class TelepitoSzerver {
public:
    virtual ~TelepitoSzerver() = default;
    // A shipped file, relative to the program's folder (the folder
    // name's letter case does not matter).
    virtual bool szallitott(const QString& fajl) const = 0;
    // Copies a shipped file into the server's data folder under the name
    // cel; without felulir an existing file is a failure (ado::Error).
    virtual void masol(const QString& fajl, const QString& cel, bool felulir) = 0;
    // Makes the database from the files of the data folder.
    virtual void csatol(const QString& adatbazis, const QString& adatFajl, const QString& naploFajl) = 0;
    // The program version the database belongs to (E_PARAM.Verzio):
    // nullopt when the database cannot be opened, "" inside when the
    // version cannot be read.
    virtual std::optional<std::optional<QString>> verzio(const QString& adatbazis) = 0;
    virtual QList<qint64> folyamatok(const QString& adatbazis) = 0;
    virtual void leallit(qint64 folyamat) = 0;
    // Takes the database off the server.
    virtual void lecsatol(const QString& adatbazis) = 0;
    // The database list of the refresh, read again.
    virtual ado::Recordset lista() = 0;
};

// Where the installer writes its steps: the operation-log window.
class TelepitoNaplo {
public:
    virtual ~TelepitoNaplo() = default;
    virtual void mutat() = 0;
    virtual void sor(const QString& szoveg, int oszlop, qint32 szin) = 0;
    // The structure merge of the operation-log window.
    virtual void osszeolvaszt(const QString& szerkezetFajl) = 0;
    virtual void esemenyek() {}
};

// The installer's state after its checks.
namespace telepitoAllapot {
inline const QString kIgen = QStringLiteral("Igen");
inline const QString kNincsAB = QStringLiteral("Nem-nincsilyenAB");
inline const QString kMasVerzio = QStringLiteral("Nem-nemegyezoVerzio");
inline const QString kMentesVissza = QStringLiteral("Nem-nemegyezoVerzioMentesVissza");
}

// Runs the installer with the refresh's list; returns the list read
// again. A failure that the steps do not pass over reaches the caller.
// The last state is written into allapot when given ("" when the
// template's files are missing).
ado::Recordset telepites(TelepitoSzerver& szerver, TelepitoNaplo& naplo, const ado::Recordset& lista,
                         const QString& programVerzio, const QString& programMappa, QString* allapot = nullptr);

// The installer's steps on the server layer of the connection's server.
std::unique_ptr<TelepitoSzerver> adminTelepitoSzerver(ado::Connection& cn);

} // namespace tools
