#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ado { class Connection; }
namespace trusol { class uctlTrusol; }

namespace tools {

// "Mentsen, vagy nyomjon OK-t": picks a database of this system on the
// server of the shared connection and moves the connection onto it; can
// open the backup dialog for it, and in its lower half makes a new
// database and fills it from the generation script.
class frmabvalaszt : public QDialog {
    Q_OBJECT
    Q_PROPERTY(bool voltRestore MEMBER voltRestore)
    Q_PROPERTY(int Height READ Height WRITE setHeight)
public:
    explicit frmabvalaszt(QWidget* parent = nullptr);

    bool voltRestore = false;

    QWidget* Picture1;
    QListWidget* lstzumerakab;
    trusol::uctlTrusol* txtzumerakab;
    QPushButton* cmdOK;
    QPushButton* cmdmegsem;
    QPushButton* cmdFrissit;
    QLabel* labVerzio;
    QPushButton* cmdMent;
    QPushButton* cmdreszl;
    QGroupBox* Frame1;
    QLabel* labnet;
    QLineEdit* txtabname;
    QCheckBox* chkalap;
    QPushButton* cmdstart;
    QLabel* Label1;
    QComboBox* Combo1;

    // The outer height in twips: 2750 with the list part only, 5175 with
    // the frame of the new database.
    int Height() const { return magassag_; }
    void setHeight(int twips);

    // The list of this system's databases, read again.
    void ablistafrissites();
    // Runs the generation script into the database of cmd.
    void general(ado::Connection& cmd);

    // A new database's name: letters only (accented ones too), not empty,
    // none of the listed names (letter case ignored).
    static bool nevSzabaly(const QString& nev, const QStringList& lista);

    // Settings of the form: program, section and key of the last choice.
    static QString beallitasProgram() { return QStringLiteral("Vidrol"); }

private:
    void betoltes();
    void listaKattintas();
    void ertekValtozott();
    void ujraKapcsolodas();
    void megsem();
    void mentes();
    void reszletek();
    void nevValtozott();
    void generalas();
    QStringList listaElemek() const;
    QString kivalasztott() const;

    int magassag_ = 2750;
    bool elsoMutatas_ = true;

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    // Esc, the close box and "Mégsem": the connection is left closed.
    void reject() override;
};

} // namespace tools
