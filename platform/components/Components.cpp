/*
 * Holds the process-wide set of dialog factories and two small entries. factories() builds the set
 * from valodi() on its first call and hands out a reference. A test may therefore swap one entry
 * for a scripted dialog, and every later factories() call sees the change. resetFactories() puts
 * the real dialogs back.
 */
#include "Components.h"

#include "Adatmanipulacio.h"
#include "Bejelentkezes.h"
#include "KezeloJogosultsag.h"
#include "SqlServerValaszto.h"
#include "Tallozo.h"
#include "TorzsKarbantarto.h"

#include "platform/ui/Messages.h"

namespace components {

namespace {

Factories valodi()
{
    Factories f;
    f.sqlServerValaszto = [] { return std::make_unique<SqlServerValasztoDialogus>(); };
    f.bejelentkezes = [] { return std::make_unique<BejelentkezesDialogus>(); };
    f.kezeloJogosultsag = [] { return std::make_unique<KezeloJogosultsagDialogus>(); };
    f.torzsKarbantarto = [] { return std::make_unique<TorzsKarbantartoDialogus>(); };
    f.adatmanipulacio = [] { return std::make_unique<AdatmanipulacioDialogus>(); };
    f.tallozo = [] { return std::make_unique<TallozoDialogus>(); };
    // The upload entry is DorKuldGUI below, which only informs the operator.
    f.dorKuldGUI = DorKuldGUI;
    return f;
}

} // namespace

Factories& factories()
{
    // A function-local static: built once, on the first call, and thread-safe to initialise as the
    // language guarantees.
    static Factories f = valodi();
    return f;
}

void resetFactories()
{
    // Replaces every entry at once, including any a test left changed.
    factories() = valodi();
}

bool jogKezeloKod(const QString& kod)
{
    return kod.compare(QStringLiteral("99"), Qt::CaseInsensitive) == 0;
}

void DorKuldGUI(QWidget* owner)
{
    ui::Message m;
    m.title = QStringLiteral("Mentés küldése Interneten át");
    m.text = QStringLiteral("Az adatbázis-mentés Interneten át küldése ezen a rendszeren nem érhető el: "
                            "nincs a program készítőjének kiszolgálója, amelyre a mentés feltölthető.\n\n"
                            "A mentést a Szervíz menü „Mentés/visszatöltés” pontjában készítheti el, és saját "
                            "adathordozón vagy levélben juttathatja el a címzetthez.");
    m.icon = QMessageBox::Information;
    ui::show(m, owner);
}

} // namespace components
