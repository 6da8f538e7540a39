#pragma once

#include "Components.h"

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace components {

// Connection strings of the two engines, and what the chooser does on a
// server ("master"): list its databases, make a new one from the template.
namespace valaszto {

// The user's data folder for the embedded databases.
QString alapAdatmappa();
QString sqliteKapcsolat(const QString& mappa, const QString& adatbazis);
QString pgKapcsolat(const QString& kiszolgalo, int port, const QString& felhasznalo, const QString& jelszo,
                    const QString& adatbazis);
// ado::Error on failure.
QStringList adatbazisok(const QString& masterKapcsolat);
void ujAdatbazis(const QString& masterKapcsolat, const QString& nev, const QString& vallalat,
                 const QString& kezelo, const QString& jelszo);

} // namespace valaszto

// The chooser's window. Choosing a database also stores its connection
// string, without the password, as the registry value "constring" of
// SOFTWARE\\Dorn-vek, section Gelvora, which list printing reads.
class SqlServerValasztoAblak : public QDialog {
    Q_OBJECT
public:
    // kulcs: registry key of the chooser's own settings (never a password).
    explicit SqlServerValasztoAblak(const QString& kulcs, QWidget* parent = nullptr);

    // True when nothing was chosen before and the default folder is empty:
    // the window then offers a new database in the default folder.
    bool elsoInditas() const { return elsoInditas_; }

    // The buttons' work, callable directly.
    bool listazas();
    bool letrehozas();
    bool kapcsolodas();

    // The chosen database's connection string; "" until one is chosen.
    QString kapcsolatSzoveg() const { return kapcsolatSzoveg_; }

private:
    bool beagyazott() const;
    // The server's "master" string from the fields; "" with a message
    // when a field is not usable.
    QString masterKapcsolat();
    QString kapcsolat(const QString& adatbazis) const;
    void beallitasokBetoltese();
    void beallitasokMentese(const QString& adatbazis);
    void udvozles();
    void allapot(const QString& szoveg);
    void hiba(const QString& szoveg, const QString& cim = QStringLiteral("Rossz adatok"));

    QString kulcs_;
    QString mentett_;   // the database chosen last time, chosen again when listed
    bool elsoInditas_ = false;
    QString kapcsolatSzoveg_;

    QLabel* lblUdvozlo;
    QRadioButton* optBeagyazott;
    QRadioButton* optPostgres;
    QWidget* lapMappa_;
    QWidget* lapPg_;
    QLineEdit* txtMappa;
    QPushButton* cmdTallozas;
    QLineEdit* txtKiszolgalo;
    QSpinBox* spnPort;
    QLineEdit* txtFelhasznalo;
    QLineEdit* txtJelszo;
    QListWidget* lstAdatbazisok;
    QPushButton* cmdListaz;
    QGroupBox* grpUj;
    QLineEdit* txtUjNev;
    QLineEdit* txtVallalat;
    QLineEdit* txtKezelo;
    QLineEdit* txtUjJelszo;
    QLineEdit* txtUjJelszo2;
    QPushButton* cmdLetrehoz;
    QLabel* lblAllapot;
    QPushButton* cmdKapcsolodas;
    QPushButton* cmdMegse;
};

class SqlServerValasztoDialogus : public SqlServerValaszto {
public:
    void setKulcs(const QString& kulcs) override { kulcs_ = kulcs; }
    void Valaszt() override;
    QString KapcsolatSzoveg() const override { return kapcsolatSzoveg_; }

private:
    QString kulcs_;
    QString kapcsolatSzoveg_;
};

} // namespace components
