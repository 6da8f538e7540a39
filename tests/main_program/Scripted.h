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

#include "main_program/tools/ToolForms.h"

namespace scripted {

// Puts back, when it goes, the tools and routines registered under the
// names when it came, so later tests find the real tools again.
class ToolKeeper {
public:
    explicit ToolKeeper(const QStringList& names)
    {
        for (const QString& n : names)
            kept_.append({n, tools::toolFactory(n), tools::toolRoutine(n)});
    }
    ~ToolKeeper()
    {
        for (const Kept& k : kept_) {
            tools::unregister(k.name);
            if (k.factory)
                tools::registerTool(k.name, k.factory);
            else if (k.routine)
                tools::registerRoutine(k.name, k.routine);
        }
    }
    ToolKeeper(const ToolKeeper&) = delete;
    ToolKeeper& operator=(const ToolKeeper&) = delete;

private:
    struct Kept {
        QString name;
        tools::ToolFactory factory;
        tools::ToolRoutine routine;
    };
    QList<Kept> kept_;
};

} // namespace scripted

#include <QTemporaryDir>

namespace scripted {

// The user's data folder (where the backup folder "Mentes" lives) in a
// temporary folder for the lifetime of the object.
class DataHome {
public:
    DataHome() : had_(qEnvironmentVariableIsSet("XDG_DATA_HOME")), old_(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", dir_.path().toLocal8Bit());
    }
    ~DataHome()
    {
        if (had_)
            qputenv("XDG_DATA_HOME", old_);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    bool had_;
    QByteArray old_;
};

} // namespace scripted
