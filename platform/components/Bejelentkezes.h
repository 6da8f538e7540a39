#pragma once

#include "Components.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace components {

struct Kezelo {
    qint64 id = 0;
    QString nev;
    QString kod;
};

enum class BelepesEredmeny { Rendben, HibasAdat, Tiltott };

// Checks an operator's name (letter case ignored when it is unambiguous)
// and password against x_kezelok's salted hash. An unknown name and an
// operator without a password read as a wrong password.
BelepesEredmeny belepesEllenorzes(ado::Connection& cn, const QString& nev, const QString& jelszo, Kezelo* kezelo);
QString belepesUzenet(BelepesEredmeny e);

// Names of the operators who may log in, in alphabetical order.
QStringList belephetoKezelok(ado::Connection& cn);

// The operator who last logged in on this computer (user settings).
QString utolsoKezelo();

// The login window: operator name, password, "Belépés" and "Mégse". With
// no name given it offers the operator who last logged in here, when that
// operator may still log in.
class BejelentkezesAblak : public QDialog {
    Q_OBJECT
public:
    BejelentkezesAblak(ado::Connection& cn, const QString& kezdoNev, QWidget* parent = nullptr);

    // Checks what was typed; on success accepts the dialog, otherwise tells
    // the operator why and leaves the dialog open for another try.
    void belepes();
    const Kezelo& kezelo() const { return kezelo_; }

private:
    ado::Connection& cn_;
    QComboBox* cboKezelo;
    QLineEdit* txtJelszo;
    QPushButton* cmdBelep;
    QPushButton* cmdMegse;
    Kezelo kezelo_;
};

// The component: members in the order the start routine calls them.
class BejelentkezesDialogus : public Bejelentkezes {
public:
    BejelentkezesDialogus();
    ~BejelentkezesDialogus() override;
    void setConnection(const LoginConnection& c) override;
    QString KezeloNev() const override { return kezeloNev_; }
    void setNyelv(const QString& nyelv) override { nyelv_ = nyelv; }
    void Megjelenit() override;
    bool Megszakitva() const override { return megszakitva_; }
    QString Kezeloid() const override { return kezeloid_; }

private:
    LoginConnection kapcsolat_{static_cast<ado::Connection*>(nullptr)};
    QString nyelv_;
    QString kezeloNev_;
    QString kezeloid_;
    bool megszakitva_ = true;
};

} // namespace components
