#pragma once

#include "Components.h"
#include "DialogParts.h"

namespace components {

// The tables of the schema that this database has, by name, but the
// operators (x_kezelok), which only the rights editor shows.
QStringList manipulalhatoTablak(ado::Connection& cn);

// Pick a table, see and edit its rows; each save is one transaction.
class AdatmanipulacioAblak : public TableEditorDialog {
    Q_OBJECT
public:
    explicit AdatmanipulacioAblak(ado::Connection& cn, QWidget* parent = nullptr);
    // Opens a table by name; only a table of the schema is accepted.
    bool tablaMegnyitas(const QString& nev);

private:
    QString aktualis_;
};

class AdatmanipulacioDialogus : public Adatmanipulacio {
public:
    void setConnection(ado::Connection* c) override { cn_ = c; }
    void Megjelenit() override;

private:
    ado::Connection* cn_ = nullptr;
};

} // namespace components
