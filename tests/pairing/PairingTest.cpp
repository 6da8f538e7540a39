// The program and the real asset library share one platform: a box raised
// inside the library reaches the responder the program installed, both
// sides use the same connections, and a procedure registered on one side
// is the one the other side calls.

#include "TestDb.h"

#include "asset_library/Vidroldll.h"
#include "platform/server/Procedures.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "procedures/Period.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs f on the library's modal window as soon as its loop runs, then closes it.
void onModal(std::function<void(QWidget*)> f)
{
    QTimer::singleShot(0, [f] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w) {
            ADD_FAILURE() << "no modal window";
            return;
        }
        f(w);
        if (QApplication::activeModalWidget() == w)
            w->close();
    });
}

bool showModal(Vidroldll& lib, const QString& form)
{
    QVariant method = QStringLiteral("show");
    return lib.Show(form, QString(), &method, 1);
}

} // namespace

TEST(Pairing, ABoxRaisedInsideTheLibraryReachesTheProgramsResponder)
{
    ui::ScriptedResponder boxes;
    Vidroldll lib;
    EXPECT_FALSE(showModal(lib, QStringLiteral("NincsIlyenForm")));
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Hiba!"));
    EXPECT_TRUE(boxes.boxes()[0].text.contains(QStringLiteral("NincsIlyenForm")));
}

class PairingDb : public testdb::DbTest {};

TEST_P(PairingDb, BothSidesUseTheSharedConnectionAndOneCatalog)
{
    ui::ScriptedResponder boxes;
    const int year = cn().execute(QStringLiteral("select akt_ev from t_param")).value(0).toInt();
    cn().execute(QStringLiteral("insert into t_vidrol (leltsz, nev) values ('L1', 'Gép')"));
    const int id = cn().execute(QStringLiteral("select id from t_vidrol")).value(0).toInt();
    cn().execute(QStringLiteral("insert into t_forgalom (torzs_id, mn, datum, stno) values (?, '01', ?, 1)"),
                 ado::positional({id, QDate(year, 1, 15)}));

    // A procedure registered on the program's side is the one the library's form calls.
    struct Restore {
        ~Restore() { server::registerPeriodProcedures(); }
    } restore;
    QVariantList seen;
    server::registerProcedure({QStringLiteral("T_Ecsszam"),
                               {QStringLiteral("datum"), QStringLiteral("mod"), QStringLiteral("kezelo_id"),
                                QStringLiteral("jelzo")},
                               [&](server::ProcContext& ctx) {
                                   seen << ctx.arg(QStringLiteral("datum")) << ctx.arg(QStringLiteral("kezelo_id"));
                                   return QList<ado::Recordset>{};
                               }});

    Vidroldll lib;
    lib.setConnection(&cn());
    lib.setKezeloid(1);
    lib.setNyelv(QStringLiteral("HU"));

    QString aktev;
    onModal([&](QWidget* w) {
        // The form reads its parameters when it becomes active.
        auto* label = w->findChild<QLabel*>(QStringLiteral("Lb_Aktev"));
        ASSERT_TRUE(label);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !label->text().isEmpty(); }));
        aktev = label->text();
        w->findChild<ui::DateEdit*>(QStringLiteral("DatVal"))->setDate(QDate(year, 1, 31));
        auto* start = w->findChild<QPushButton*>(QStringLiteral("Command1"));
        ASSERT_TRUE(start && start->isEnabled());
        start->click();
    });
    EXPECT_TRUE(showModal(lib, QStringLiteral("EcsSzamitas")));

    EXPECT_EQ(aktev, QString::number(year));   // read inside the library through the shared connection
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[0].toString().startsWith(QString::number(year) + QStringLiteral(".01.31")));
    EXPECT_EQ(seen[1].toInt(), 1);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Üzenet"));

    // A connection opened after the library worked does not displace the shared one.
    auto other = cn().connectionTo(db->name());
    other->open();
    EXPECT_NE(other->sqlDatabase().connectionName(), cn().sqlDatabase().connectionName());
    EXPECT_EQ(other->execute(QStringLiteral("select count(*) from t_vidrol")).value(0).toInt(), 1);
    EXPECT_EQ(cn().execute(QStringLiteral("select count(*) from t_vidrol")).value(0).toInt(), 1);
    other->close();
    EXPECT_EQ(cn().execute(QStringLiteral("select count(*) from t_forgalom")).value(0).toInt(), 1);
}

VIDROL_ENGINES(PairingDb);
