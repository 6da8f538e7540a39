/*
 * Shows the last depreciation run, the last counted movement and the open year, proposes an end
 * date, and runs the stored procedure T_Ecsszam up to the date the operator picks. aktivalas fills
 * the three value labels; javasoltDatum and command1Click read those labels back as their only
 * source, so the labels' text is the state the methods share. After a successful run aktivalas is
 * called again, so the labels and the proposal move on.
 */
#include "EcsSzamitas.h"

#include "ModVidroldll.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dates.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

VIDROL_REGISTER_FORM(EcsSzamitas);

namespace {
const QString kNincs = QStringLiteral("Nincs");
}

EcsSzamitas::EcsSzamitas(QWidget* parent) : PeriodForm(parent)
{
    setObjectName(QStringLiteral("EcsSzamitas"));
    setWindowTitle(QStringLiteral("ECS elszámolás"));

    Label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("Utolsó elszámolás:"));
    Lb_Utelsz = makeValueLabel(QStringLiteral("Lb_Utelsz"));
    Label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("Utolsó mozgás:"));
    Lb_Utmoz = makeValueLabel(QStringLiteral("Lb_Utmoz"));
    Label5 = makeLabel(QStringLiteral("Label5"), QStringLiteral("Aktuális év:"));
    Lb_Aktev = makeValueLabel(QStringLiteral("Lb_Aktev"));
    Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("Az elszámolás határideje"), true);
    Label1->setAlignment(Qt::AlignCenter);
    DatVal = new ui::DateEdit(this);
    DatVal->setObjectName(QStringLiteral("DatVal"));
    DatVal->setDate(ado::today());
    Command1 = makeButton(QStringLiteral("Command1"), QStringLiteral("Elszámolás indítása"));

    arrange({{Label2, Lb_Utelsz}, {Label3, Lb_Utmoz}, {Label5, Lb_Aktev}},
            {Label1, DatVal, Command1});
    wire(Command1, [this] { command1Click(); }, [this] { aktivalas(); });
}

void EcsSzamitas::aktivalas()
{
    try {
        ado::Connection& cn = ModVidroldll::kapcsolat();
        const period::Parameters par = period::readParameters(cn, objectName());
        // Only the first ten characters, the date part, are shown; javasoltDatum and command1Click
        // parse this text back.
        Lb_Utelsz->setText(par.ecsdat.left(10));
        const qint64 aktev = par.aktEv.toLongLong();
        // A zero or non-numeric year (toLongLong gives 0) is shown as Nincs, which keeps the
        // button disabled.
        Lb_Aktev->setText(aktev == 0 ? kNincs : QString::number(aktev));

        const QString utmozdat = period::lastMovementDate(cn);
        Lb_Utmoz->setText(utmozdat.isEmpty() ? kNincs : utmozdat);

        // A counted movement and an open year are both needed; a missing last run does not disable
        // the button, since the first run has none.
        Command1->setEnabled(Lb_Utmoz->text() != kNincs && Lb_Aktev->text() != kNincs);
        DatVal->setDate(javasoltDatum());
    } catch (const std::exception&) {
        Command1->setEnabled(false);
        showFailure();
    }
}

// The month after the last run; with no run yet, the month of the last
// counted movement (the first run may go up to its end).
QDate EcsSzamitas::javasoltDatum() const
{
    const QDate utelsz = ado::parseDate(Lb_Utelsz->text());
    if (utelsz.isValid())
        return period::lastDayOfMonth(utelsz.addDays(1 - utelsz.day()).addMonths(1));
    const QDate utmoz = ado::parseDate(Lb_Utmoz->text());
    if (utmoz.isValid())
        return period::lastDayOfMonth(utmoz);
    return period::lastDayOfMonth(ado::today());
}

void EcsSzamitas::command1Click()
{
    const QDate utmoz = ado::parseDate(Lb_Utmoz->text());
    const QDate utelsz = ado::parseDate(Lb_Utelsz->text());
    const double aktev = ModVidroldll::SzamErtek(Lb_Aktev->text());
    // The date as the field shows it; a text that reads as none is refused.
    const QDate picked = DatVal->date();

    // The picked date must lie in the open year, not before the last run and not before the last
    // movement; an unreadable movement label refuses the run.
    const bool allowed = picked.isValid() && utmoz.isValid() && double(picked.year()) == aktev
                         && (!utelsz.isValid() || picked >= utelsz) && picked >= utmoz;
    if (!allowed) {
        ui::info(QStringLiteral("A megadott dátumig nem számolható el Écs!"), QStringLiteral("Rossz adatok"), this);
        return;
    }

    // Disabled during the call so a second click cannot start a second run; aktivalas enables it
    // again afterwards, while a failure leaves it off.
    Command1->setEnabled(false);
    try {
        const QString datum = ModVidroldll::SqlDatum(QVariant(picked), 1).left(10);
        {
            ui::BusyCursor busy;
            ModVidroldll::kapcsolat().call(QStringLiteral("T_Ecsszam"),
                                           ado::positional({datum, 0, ModVidroldll::state().AktKezeloid, QStringLiteral("n")}));
        }
        ui::info(QStringLiteral("Az értékcsökkenések ") + datum + QStringLiteral("-ig elszámolva!"), QStringLiteral("Üzenet"), this);
    } catch (const std::exception&) {
        showFailure();
        return;
    }
    aktivalas();
}

bool EcsSzamitas::formKeyDown(QWidget* target, QKeyEvent* ev)
{
    if (PeriodForm::formKeyDown(target, ev))
        return true;
    // Enter in the date field or in a child of it moves focus to the button instead of starting
    // the run, and is taken even when the button is off.
    if ((ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter) && (target == DatVal || DatVal->isAncestorOf(target))) {
        if (Command1->isEnabled())
            Command1->setFocus();
        return true;
    }
    return false;
}
