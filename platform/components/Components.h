#pragma once

#include <QString>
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
