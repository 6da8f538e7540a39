/*
 * Form that shows the last run recorded in t_forgalom, the last counted movement and the open
 * year, and offers to reverse that run. aktivalas runs at every activation: it fills the labels
 * and stores the run's document number and date in bbizsz_ and futasDatum_. command1Click then
 * uses these to confirm with the operator and call the stored procedure T_UtEcs_Storno. The button
 * is enabled only when the run's item is the newest counted movement.
 */
#include "UtEcsStorno.h"

#include "ModVidroldll.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dialect.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

VIDROL_REGISTER_FORM(UtEcsStorno);

UtEcsStorno::UtEcsStorno(QWidget* parent) : PeriodForm(parent)
{
    setObjectName(QStringLiteral("UtEcsStorno"));
    setWindowTitle(QStringLiteral("Utolsó Écs Visszavonása"));

    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("Utolsó Écs.elszámolás:"));
    Lb_Utecsdat = makeValueLabel(QStringLiteral("Lb_Utecsdat"));
    Lb_Utecsid = makeValueLabel(QStringLiteral("Lb_Utecsid"), right);
    Label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("Utolsó mozgás dátuma:"));
    Lb_Utmozdat = makeValueLabel(QStringLiteral("Lb_Utmozdat"));
    Lb_UtmozId = makeValueLabel(QStringLiteral("Lb_UtmozId"), right);
    Label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("Aktuális év:"));
    Lb_Aktev = makeValueLabel(QStringLiteral("Lb_Aktev"));
    Command1 = makeButton(QStringLiteral("Command1"), QStringLiteral("Utolsó Écs Storno"));

    arrange({{Label1, Lb_Utecsdat, Lb_Utecsid}, {Label2, Lb_Utmozdat, Lb_UtmozId}, {Label3, Lb_Aktev}},
            {Command1});
    wire(Command1, [this] { command1Click(); }, [this] { aktivalas(); });
}

void UtEcsStorno::showEvent(QShowEvent* ev)
{
    PeriodForm::showEvent(ev);
    // At every show the form is centred on its own screen, or on the primary screen when it has
    // none.
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect r = frameGeometry();
        r.moveCenter(s->availableGeometry().center());
        move(r.topLeft());
    }
}

void UtEcsStorno::aktivalas()
{
    // The labels are cleared first, so a failed read leaves them blank rather than stale.
    Lb_Utecsdat->clear();
    Lb_Utecsid->clear();
    Lb_Utmozdat->clear();
    Lb_UtmozId->clear();
    Lb_Aktev->clear();
    try {
        ado::Connection& cn = ModVidroldll::kapcsolat();
        const ado::Dialect& d = cn.dialect();
        const period::Parameters par = period::readParameters(cn, objectName());
        Lb_Utecsdat->setText(par.ecsdat);

        Lb_Utmozdat->setText(period::lastMovementDate(cn));
        // A null year reads as 0.
        Lb_Aktev->setText(QString::number(par.aktEv.toLongLong()));

        qint64 tetelId = 0;
        // Picks the newest item with mn '99' whose document is in t_ecsadmin; a null document
        // number comes back as -1.
        ado::Recordset ecs = cn.execute(
            QStringLiteral("select t_forgalom.id as idd, coalesce(t_forgalom.bbizsz,-1) as bbizsz, %1 as datum "
                           "from t_forgalom "
                           "inner join t_ecsadmin on t_ecsadmin.bizsz=t_forgalom.bbizsz "
                           "where t_forgalom.stno=1 and t_forgalom.mn='99' "
                           "order by t_forgalom.id desc limit 1")
                .arg(d.dateText(QStringLiteral("t_forgalom.datum"))));
        if (ecs.recordCount() > 0) {
            tetelId = ecs.value(QStringLiteral("idd")).toLongLong();
            Lb_Utecsid->setText(QString::number(tetelId));
            bbizsz_ = ecs.value(QStringLiteral("bbizsz")).toInt();
            futasDatum_ = ecs.value(QStringLiteral("datum")).toString();
        }

        ado::Recordset utolso = cn.execute(QStringLiteral("select id as idd from t_forgalom where stno=1 order by id desc limit 1"));
        if (utolso.recordCount() < 1) {
            Command1->setEnabled(false);
            return;
        }
        const qint64 mozgasId = utolso.value(QStringLiteral("idd")).toLongLong();
        Lb_UtmozId->setText(QString::number(mozgasId));

        // A closed year's run is offered as well: the server refuses it
        // with its reason.
        Command1->setEnabled(bbizsz_ >= 0 && mozgasId != 0 && tetelId != 0 && mozgasId == tetelId);
    } catch (const std::exception&) {
        // Any failure disables the action before it is reported.
        Command1->setEnabled(false);
        showFailure();
    }
}

void UtEcsStorno::command1Click()
{
    // The date named is that of the run being reversed, which is what the
    // operator confirms even when the parameter row says otherwise.
    const QString datum = futasDatum_.isEmpty() ? Lb_Utecsdat->text() : futasDatum_;
    if (!ui::ask(QStringLiteral("Biztos, hogy sztornózza a ") + datum + QStringLiteral(".-i Écs-t?"), QStringLiteral("Kérdés"), this))
        return;
    // The button is disabled before the call so the reversal cannot be started twice; only the
    // next aktivalas enables it again.
    Command1->setEnabled(false);
    try {
        {
            // The busy cursor ends with its block, before the confirmation box appears.
            ui::BusyCursor busy;
            ModVidroldll::kapcsolat().call(QStringLiteral("T_UtEcs_Storno"), ado::positional({bbizsz_}));
        }
        ui::info(QStringLiteral("A ") + datum + QStringLiteral(".-i Écs elszámolás lesztornózva!"), QStringLiteral("Üzenet"), this);
    } catch (const std::exception&) {
        showFailure();
    }
}
