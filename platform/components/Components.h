#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <variant>

class QWidget;
namespace ado { class Connection; }

// The outside dialogs the main program calls, each behind an interface
// with the members its callers use, in the order they use them. The real
// dialogs are made by factories(); tests replace a factory with a script.
namespace components {

// Server and database chooser: returns the connection string of the
// chosen database ("" when the operator chose nothing).
class SqlServerValaszto {
public:
    virtual ~SqlServerValaszto() = default;
    // Registry key under which the chooser keeps its own settings.
    virtual void setKulcs(const QString& kulcs) = 0;
    virtual void Valaszt() = 0;
    virtual QString KapcsolatSzoveg() const = 0;
};

// The login dialog is handed either an open connection or a connection
// string with its password (then it opens a connection of its own).
using LoginConnection = std::variant<ado::Connection*, QString>;

class Bejelentkezes {
public:
    virtual ~Bejelentkezes() = default;
    virtual void setConnection(const LoginConnection& c) = 0;
    virtual QString KezeloNev() const = 0;
    virtual void setNyelv(const QString& nyelv) = 0;
    virtual void Megjelenit() = 0;
    virtual bool Megszakitva() const = 0;
    // The operator's key (x_kezelok.id) as text.
    virtual QString Kezeloid() const = 0;
};

// Operators and their rights.
class KezeloJogosultsag {
public:
    virtual ~KezeloJogosultsag() = default;
    virtual void setConnection(ado::Connection* c) = 0;
    virtual void setNyelv(const QString& nyelv) = 0;
    virtual void Megjelenit() = 0;
};

// Master data ("ALTTORZS") and ready queries ("ALTLEK").
class TorzsKarbantarto {
public:
    virtual ~TorzsKarbantarto() = default;
    virtual void setMod(const QString& mod) = 0;
    virtual QString Mod() const = 0;
    virtual void setConnection(ado::Connection* c) = 0;
    virtual void setKezeloid(qint16 id) = 0;
    virtual void setNyelv(const QString& nyelv) = 0;
    virtual void Megjelenit() = 0;
};

// Rows of any table of the database, edited directly.
class Adatmanipulacio {
public:
    virtual ~Adatmanipulacio() = default;
    virtual void setConnection(ado::Connection* c) = 0;
    virtual void Megjelenit() = 0;
};

// The browse-and-pick dialog: shows the rows of a browse procedure and
// returns one column of the row the operator picks. Each lookup makes a
// new one, sets the members in the order they are declared here, calls
// Megjelenit and reads Valasztott.
class Tallozo {
public:
    virtual ~Tallozo() = default;
    virtual void setConnection(ado::Connection* cn) = 0;
    virtual void setNyelv(const QString& nyelv) = 0;
    virtual void setKezeloid(qint32 id) = 0;
    virtual void setFelirat(const QString& felirat) = 0;
    // "NAME " or "NAME 'argument'": a browse procedure (its name holds
    // "_talloz_") with literal arguments only.
    virtual void setTallozoEljaras(const QString& hivas) = 0;
    // Index of the column the rows are sorted by (a number; 0 = first).
    virtual void setRendezoOszlop(const QVariant& oszlop) = 0;
    // The column whose value is returned.
    virtual void setKulcsmezo(const QString& mezo) = 0;
    // The row to start on: the one whose key (or sort column) begins so.
    virtual void setKezdoErtek(const QString& ertek) = 0;
    // Modal; returns when the operator has picked or cancelled. The flags
    // and the last two arguments are taken for the callers' sake; the
    // dialog only browses and picks.
    virtual void Megjelenit(bool a, bool b, bool c, bool& d, QString& e) = 0;
    // The Kulcsmezo of the picked row; "" when nothing was picked.
    virtual QString Valasztott() const = 0;

    // The process-wide instance the main window gives its marker letter.
    static Tallozo& folyamatPeldany();
    void setJelzobetu(const QString& betu) { jelzobetu_ = betu; }
    QString Jelzobetu() const { return jelzobetu_; }

private:
    QString jelzobetu_;
};

// Operators of code "99" manage the rights and may delete all data: the
// code compared without regard to letter case, never trimmed ("99 " and
// "099" are other codes).
bool jogKezeloKod(const QString& kod);

struct Factories {
    std::function<std::unique_ptr<SqlServerValaszto>()> sqlServerValaszto;
    std::function<std::unique_ptr<Bejelentkezes>()> bejelentkezes;
    std::function<std::unique_ptr<KezeloJogosultsag>()> kezeloJogosultsag;
    std::function<std::unique_ptr<TorzsKarbantarto>()> torzsKarbantarto;
    std::function<std::unique_ptr<Adatmanipulacio>()> adatmanipulacio;
    std::function<std::unique_ptr<Tallozo>()> tallozo;
    // The upload dialog, owned by the given window.
    std::function<void(QWidget* owner)> dorKuldGUI;
};

// The factories in use; every entry starts with the real dialog.
Factories& factories();
// Puts the real dialogs back (tests).
void resetFactories();

// The upload entry: this system has no maker's server to send to, so it
// tells the operator so and sends nothing.
void DorKuldGUI(QWidget* owner);

} // namespace components
