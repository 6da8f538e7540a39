#pragma once

#include "Components.h"
#include "TablaSzerkeszto.h"

#include <QDialog>

namespace components {

// The rules of the operators' table: names required and unique, the
// disabled switch 0 or 1, and at least one enabled operator of code "99"
// with a password stays, so that someone can still manage the rights.
TablaSzabalyok kezeloSzabalyok();

// Sets an operator's password (stored as a salted hash) in one transaction.
void jelszoBeallitas(ado::Connection& cn, qint64 kezeloId, const QString& jelszo);

// Operators: add, rename, code, disable in the grid; passwords by button.
class KezeloJogosultsagAblak : public QDialog {
    Q_OBJECT
public:
    explicit KezeloJogosultsagAblak(ado::Connection& cn, QWidget* parent = nullptr);
    TablaSzerkeszto* szerkeszto() const { return szerkeszto_; }
    // Asks for the new password of the operator in the current row.
    void jelszo();

protected:
    void done(int r) override;

private:
    ado::Connection& cn_;
    TablaSzerkeszto* szerkeszto_;
};

class KezeloJogosultsagDialogus : public KezeloJogosultsag {
public:
    void setConnection(ado::Connection* c) override { cn_ = c; }
    void setNyelv(const QString& nyelv) override { nyelv_ = nyelv; }
    void Megjelenit() override;

private:
    ado::Connection* cn_ = nullptr;
    QString nyelv_;
};

} // namespace components
