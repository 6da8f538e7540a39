/*
 * Closes the open year: it shows the last depreciation run, the last counted movement and the open
 * year, and when the year may be closed, moves akt_ev on by one. aktivalas reads the parameters,
 * fills the labels, enables the button through zarhato and records the year in ev_; command1Click
 * acts only on that recorded year, so it must follow a refresh that reached its end.
 */
#include "Evzaras.h"

#include "ModVidroldll.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dates.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QLabel>
#include <QPushButton>

VIDROL_REGISTER_FORM(Evzaras);

Evzaras::Evzaras(QWidget* parent) : PeriodForm(parent)
{
    setObjectName(QStringLiteral("Evzaras"));
    setWindowTitle(QStringLiteral("Év zárása"));

    Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("Utolsó Écs.elszámolás:"));
    Lb_Utecsdat = makeValueLabel(QStringLiteral("Lb_Utecsdat"));
    Label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("Utolsó mozgás dátuma:"));
    Lb_Utmozdat = makeValueLabel(QStringLiteral("Lb_Utmozdat"));
    Label3 = makeLabel(QStringLiteral("Label3"), QStringLiteral("Aktuális év:"));
    Lb_Aktev = makeValueLabel(QStringLiteral("Lb_Aktev"));
    Command1 = makeButton(QStringLiteral("Command1"), QStringLiteral("Mehet az év zárása"));

    arrange({{Label1, Lb_Utecsdat}, {Label2, Lb_Utmozdat}, {Label3, Lb_Aktev}},
            {Command1});
    wire(Command1, [this] { command1Click(); }, [this] { aktivalas(); });
}

bool Evzaras::zarhato(const QDate& utolsoEcs, int aktEv, const QDate& utolsoMozgas)
{
    // Example: open year Y with a last run of 31 December Y and a last movement on 15 November Y
    // closes; a run of 30 November Y, or a movement after the run, does not.
    return aktEv != 0 && utolsoEcs.isValid() && utolsoMozgas.isValid() && utolsoEcs.month() == 12
           && utolsoEcs.day() == 31 && utolsoEcs.year() == aktEv && utolsoEcs >= utolsoMozgas;
}

void Evzaras::aktivalas()
{
    // Cleared first, so any early return or failure below leaves command1Click with nothing to
    // close.
    ev_ = 0;
    try {
        ado::Connection& cn = ModVidroldll::kapcsolat();
        const period::Parameters par = period::readParameters(cn, objectName());
        const QString ecsdat = par.ecsdat;
        Lb_Utecsdat->setText(ecsdat);

        // A missing open year is shown as such and never closed.
        const int aktEv = par.aktEv.isNull() ? 0 : par.aktEv.toInt();

        QString maxdatum = period::lastMovementDate(cn);
        if (maxdatum.isEmpty() && aktEv != 0)
            maxdatum = QString::number(aktEv) + QStringLiteral(".12.31");
        Lb_Utmozdat->setText(maxdatum);

        if (aktEv == 0) {
            Lb_Aktev->setText(QStringLiteral("Nincs"));
            Command1->setEnabled(false);
            ui::error(QStringLiteral("Nincs megadva az aktuális év, az év nem zárható le!"), QStringLiteral("Hiba!"), this);
            return;
        }
        Lb_Aktev->setText(QString::number(aktEv));

        if (ecsdat.isEmpty()) {
            Command1->setEnabled(false);
            ui::error(QStringLiteral("Még nem volt értékcsökkenés elszámolás, az év nem zárható le!"), QStringLiteral("Hiba!"), this);
            return;
        }
        // Only reached with an open year and a recorded run; the button may still stay off if
        // zarhato refuses.
        ev_ = aktEv;
        Command1->setEnabled(zarhato(ado::parseDate(ecsdat), aktEv, ado::parseDate(maxdatum)));
    } catch (const std::exception&) {
        Command1->setEnabled(false);
        showFailure();
    }
}

void Evzaras::command1Click()
{
    if (ev_ == 0)
        return;
    const QString ev = QString::number(ev_);
    if (!ui::ask(QStringLiteral("Biztos, hogy lezárja a ") + ev + QStringLiteral(". évet?"), QStringLiteral("Kérdés"), this))
        return;
    Command1->setEnabled(false);
    try {
        // Closes exactly the year shown, and only while its conditions still
        // hold: another operator may have closed it or posted meanwhile.
        const QDate evVege(ev_, 12, 31);
        int modositott = 0;
        {
            ui::BusyCursor busy;
            // The where clause repeats the closing rule in the database; modositott receives the
            // number of rows changed.
            ModVidroldll::kapcsolat().execute(
                QStringLiteral("update t_param set akt_ev=akt_ev+1 where akt_ev=? and ecsdat=? "
                               "and not exists (select 1 from t_forgalom where stno=1 and datum>?)"),
                ado::positional({ev_, evVege, evVege}), &modositott);
        }
        // No row changed means the year or the run date no longer matched, or a movement with stno
        // 1 is now dated after year end.
        if (modositott < 1) {
            ui::error(QStringLiteral("A ") + ev + QStringLiteral(". év nem zárható le: az adatok időközben megváltoztak "
                                                                "(az évet már lezárták, vagy új tétel került be). "
                                                                "Nyissa meg újra az ablakot!"),
                      QStringLiteral("Hiba!"), this);
            return;
        }
        ui::info(QStringLiteral("A ") + ev + QStringLiteral(". év lezárva!"), QStringLiteral("Üzenet"), this);
    } catch (const std::exception&) {
        showFailure();
    }
}
