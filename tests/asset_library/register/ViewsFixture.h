#pragma once

#include "../period/PeriodFixture.h"

#include "asset_library/LibForm.h"
#include "asset_library/ModVidroldll.h"
#include "asset_library/Vidroldll.h"
#include "platform/ado/Connection.h"
#include "platform/server/Procedures.h"
#include "platform/settings/Settings.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <ostream>
#include <memory>

// Failures show texts, not their characters one by one.
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << "{" << l.join(" ¦ ").toStdString() << "}";
}

namespace viewstest {

using Body = std::function<QList<ado::Recordset>(const ado::Params&)>;

// The server's procedures, some of them replaced for one connection by
// stand-ins that record their calls.
class StandIns : public ado::ProcedureCatalog {
public:
    bool has(const QString& name) const override
    {
        return bodies.contains(name.toLower()) || server::catalog()->has(name);
    }
    QList<ado::Recordset> run(ado::Connection& cn, const QString& name, const ado::Params& args) override
    {
        auto it = bodies.constFind(name.toLower());
        if (it == bodies.constEnd())
            return server::catalog()->run(cn, name, args);
        // The call is logged with the name as given and only the parameter values, before the body
        // runs.
        QVariantList values;
        for (const ado::Param& p : args)
            values << p.value;
        calls.append({name, values});
        return (*it)(args);
    }
    void set(const QString& name, Body body) { bodies.insert(name.toLower(), std::move(body)); }

    QMap<QString, Body> bodies;
    QList<QPair<QString, QVariantList>> calls;
};

inline ado::FieldInfo field(const QString& name, int type, int size = 0)
{
    ado::FieldInfo f;
    f.name = name;
    f.type = type;
    f.definedSize = size;
    return f;
}

// A fresh database with the library handed the connection, its operator,
// settings of their own, and every box recorded.
class ViewsTest : public testdb::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        settings::setStoreFolder(store.path());
        standIns = std::make_shared<StandIns>();
        cn().setProcedureCatalog(standIns);
        lib.setConnection(&cn());
        // The operator id is read from the template's x_kezelok row with kod '99'.
        kezelo = cn().execute(QStringLiteral("select id from x_kezelok where kod = '99'")).value(0).toInt();
        lib.setKezeloid(kezelo);
        lib.setNyelv(QStringLiteral("HU"));
        reg = std::make_unique<periodtest::Register>(cn());
    }
    void TearDown() override
    {
        // Gathered into QPointers first: deleting one form can take others with it, and their
        // pointers then turn null, which makes the later delete a no-op.
        QList<QPointer<LibForm>> forms;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<LibForm*>(w))
                forms << f;
        for (const QPointer<LibForm>& f : forms)
            delete f.data();
        QApplication::processEvents();
        reg.reset();
        // The library drops its connection before the base teardown ends the connection's life.
        lib.setConnection(nullptr);
        DbTest::TearDown();
    }

    QStringList texts() const
    {
        QStringList out;
        for (const ui::Message& m : boxes.boxes())
            out << m.title + " | " + m.text;
        return out;
    }

    QTemporaryDir store;
    qint32 kezelo = 0;   // the template's operator
    std::shared_ptr<StandIns> standIns;
    Vidroldll lib;
    std::unique_ptr<periodtest::Register> reg;
    ui::ScriptedResponder boxes;
};

// Runs steps on the next modal form once it is shown, then closes it.
inline void whileShown(std::function<void(QWidget*)> steps)
{
    // The zero timer lets the caller enter the modal form's own event loop. The callback then
    // waits up to 5000 ms for the form to appear.
    QTimer::singleShot(0, [steps] {
        QPointer<QWidget> form;
        (void)QTest::qWaitFor([&] { return (form = QApplication::activeModalWidget()) != nullptr; }, 5000);
        if (!form) {
            ADD_FAILURE() << "no modal form";
            return;
        }
        steps(form.data());
        // The steps may already have closed the form, so the pointer and visibility are checked
        // before closing it.
        if (form && form->isVisible())
            form->close();
    });
}

} // namespace viewstest
