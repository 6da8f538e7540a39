#pragma once

// Scripted stand-ins of the outside dialogs, and the process state reset
// every test of the program needs.

#include "main_program/ProcessState.h"
#include "platform/ado/Connection.h"
#include "platform/components/Components.h"
#include "platform/registry/Registry.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>
#include <variant>

namespace scripted {

// The chooser answers from a list, one answer per Valaszt.
struct Chooser {
    QStringList answers;
    int calls = 0;
    int created = 0;
    QString kulcs;
};

class ChooserStandIn : public components::SqlServerValaszto {
public:
    explicit ChooserStandIn(Chooser& s) : s_(s) { ++s_.created; }
    void setKulcs(const QString& k) override { s_.kulcs = k; }
    void Valaszt() override { current_ = s_.answers.value(s_.calls++); }
    QString KapcsolatSzoveg() const override { return current_; }

private:
    Chooser& s_;
    QString current_;
};

// One step per Megjelenit: log in as an operator, cancel, or fail.
struct LoginStep {
    enum Kind { Login, Cancel, Fail } kind = Login;
    QString id = QStringLiteral("1");
    QString name = QStringLiteral("  Rendszergazda  ");
};

struct Login {
    QList<LoginStep> steps;
    int calls = 0;
    int created = 0;
    QString nyelv;
    // What the dialog was handed at its last show.
    bool gotConnection = false;
    ado::Connection* connection = nullptr;
    QString connectionText;
    bool connectionOpen = false;
};

class LoginStandIn : public components::Bejelentkezes {
public:
    explicit LoginStandIn(Login& s) : s_(s) { ++s_.created; }
    void setConnection(const components::LoginConnection& c) override
    {
        if (const auto* p = std::get_if<ado::Connection*>(&c)) {
            s_.gotConnection = true;
            s_.connection = *p;
            s_.connectionText.clear();
            s_.connectionOpen = *p && (*p)->isOpen();
        } else {
            s_.gotConnection = false;
            s_.connection = nullptr;
            s_.connectionText = std::get<QString>(c);
        }
    }
    QString KezeloNev() const override { return name_; }
    void setNyelv(const QString& n) override { s_.nyelv = n; }
    void Megjelenit() override
    {
        const LoginStep step = s_.steps.value(s_.calls++);
        cancelled_ = step.kind == LoginStep::Cancel;
        if (step.kind == LoginStep::Fail)
            throw ado::Error(QStringLiteral("A bejelentkező ablak nem nyitható meg."), QStringLiteral("Bejelentkezes"));
        id_ = step.id;
        name_ = step.name;
    }
    bool Megszakitva() const override { return cancelled_; }
    QString Kezeloid() const override { return id_; }

private:
    Login& s_;
    bool cancelled_ = true;
    QString id_;
    QString name_;
};

inline void install(Chooser& c, Login& l)
{
    components::factories().sqlServerValaszto = [&c] { return std::make_unique<ChooserStandIn>(c); };
    components::factories().bejelentkezes = [&l] { return std::make_unique<LoginStandIn>(l); };
}

// Forgets the process state, the registry values and the stand-ins.
inline void reset()
{
    Vidrol::allapotTorles();
    components::resetFactories();
    registry::removeKey(QStringLiteral("SOFTWARE\\Dorn-Vek"));
    Vidrol::setGepAdatForras({});
    Vidrol::setProgramMappa(QString());
}

} // namespace scripted
