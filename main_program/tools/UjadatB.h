#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tools {

// "Új adatbázis létrehozása": a new database for a company, made from the
// server's template on a connection of its own to "master", so the shared
// connection stays on its database. The logged-in operator becomes the new
// database's operator with code "99".
class UjadatB : public QDialog {
    Q_OBJECT
public:
    explicit UjadatB(QWidget* parent = nullptr);

    QLabel* Label1;
    QLineEdit* Uc_AdatbNev;
    QLabel* Label2;
    QLineEdit* Uc_Vallnev;
    QPushButton* Command1;

    // The start button's rule: the trimmed name has at least five
    // characters, all of them A-Z, a-z, 0-9 or "_", and the trimmed
    // company name is not empty.
    static bool engedelyezett(const QString& nev, const QString& vallalat);

    static QString hibaSzoveg(int kod);

private:
    void ertekValtozott();
    void inditas();
    void letrehozas(const QString& nev);
};

} // namespace tools
