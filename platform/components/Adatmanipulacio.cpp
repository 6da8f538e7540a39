/*
 * The direct table editor. manipulalhatoTablak lists the schema's tables that exist in the
 * database, leaving out x_kezelok, and AdatmanipulacioAblak shows them beside an editor place.
 * Picking a list item calls tablaMegnyitas, which checks the name again, asks the current editor
 * whether it may be left, puts a fresh TablaSzerkeszto in its place and loads it. If the open is
 * refused, the list's selection goes back to the table that stays open. AdatmanipulacioDialogus is
 * the component entry that runs the window modally on its connection.
 */
#include "Adatmanipulacio.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Dialect.h"
#include "platform/server/SchemaTables.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>

namespace components {

namespace {

// A large table is opened with its first rows only.
constexpr int kSorKorlat = 5000;

// Operators, their codes and password hashes are kept only in the rights
// editor.
bool kezeloTabla(const QString& nev)
{
    // Letter case is ignored, so "X_KEZELOK" is refused too.
    return nev.compare(QStringLiteral("x_kezelok"), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList manipulalhatoTablak(ado::Connection& cn)
{
    QStringList out;
    const ado::Dialect& d = cn.dialect();
    // Schema order is kept; a schema table that this database lacks is left out, not reported.
    for (const server::schema::Table& t : server::schema::tables())
        if (!kezeloTabla(t.name) && d.tableExists(cn, t.name))
            out << t.name;
    return out;
}

AdatmanipulacioAblak::AdatmanipulacioAblak(ado::Connection& cn, QWidget* parent)
    : TableEditorDialog(cn, parent, QStringLiteral("Adatmanipulacio"), QStringLiteral("Adatmanipuláció"),
                        QSize(1040, 640), 220)
{
    auto* figyelmeztetes = new QLabel(
        QStringLiteral("Figyelem: itt az adatbázis tábláit közvetlenül lehet módosítani, a program szabályainak "
                       "ellenőrzése nélkül. Csak akkor változtasson, ha biztosan tudja, mit tesz!"),
        this);
    figyelmeztetes->setObjectName(QStringLiteral("lblFigyelmeztetes"));
    figyelmeztetes->setWordWrap(true);

    // Each item's tooltip is the schema table's note; a name the schema does not know gets no
    // tooltip.
    for (const QString& nev : manipulalhatoTablak(cn_)) {
        auto* it = new QListWidgetItem(nev, lstTablak);
        if (const auto* t = server::schema::table(nev))
            it->setToolTip(t->note);
    }
    layOut(figyelmeztetes);

    // When the open fails (an unknown table, or an editor that may not be left), the selection
    // goes back to aktualis_. Signals are blocked so that the restore does not run this handler
    // again. Before any table is open there is nothing to go back to, and the list is left without
    // a current item.
    connect(lstTablak, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* it) {
        if (it && it->text() != aktualis_ && !tablaMegnyitas(it->text())) {
            QSignalBlocker b(lstTablak);
            const auto regi = lstTablak->findItems(aktualis_, Qt::MatchExactly);
            lstTablak->setCurrentItem(regi.isEmpty() ? nullptr : regi.first());
        }
    });
}

bool AdatmanipulacioAblak::tablaMegnyitas(const QString& nev)
{
    // Only names of the schema that the database has; nothing typed or
    // read elsewhere ever reaches a statement as a table name.
    const server::schema::Table* t = server::schema::table(nev);
    if (t && kezeloTabla(t->name)) {
        ui::error(QStringLiteral("A kezelők adatai csak a kezelői jogosultságok beállításánál módosíthatók."),
                  QStringLiteral("Hiba!"), this);
        return false;
    }
    if (!t || !ado::Dialect::isValidIdentifier(t->name) || !cn_.dialect().tableExists(cn_, t->name)) {
        ui::error(QStringLiteral("Nincs ilyen tábla az adatbázisban: %1").arg(nev), QStringLiteral("Hiba!"), this);
        return false;
    }
    // Asked only after the name checks, so a rejected name never prompts about the open editor.
    if (!hely_->mayLeave())
        return false;
    TablaSzerkeszto* szerkeszto = hely_->replace(cn_, *t, {}, kSorKorlat);
    aktualis_ = t->name;
    {
        QSignalBlocker b(lstTablak);
        // The list is brought in line when this is called from outside the list; with signals
        // blocked this does not re-enter tablaMegnyitas. MatchFixedString ignores case.
        const auto it = lstTablak->findItems(t->name, Qt::MatchFixedString);
        if (!it.isEmpty())
            lstTablak->setCurrentItem(it.first());
    }
    szerkeszto->betoltes();
    return true;
}

void AdatmanipulacioDialogus::Megjelenit()
{
    // A missing or closed connection reaches the caller as an ado::Error, not as a message box.
    if (!cn_ || !cn_->isOpen())
        throw ado::Error(QStringLiteral("Nincs nyitott adatbázis-kapcsolat."), QStringLiteral("Adatmanipulacio"));
    AdatmanipulacioAblak ablak(*cn_, QApplication::activeWindow());
    ablak.exec();
}

} // namespace components
