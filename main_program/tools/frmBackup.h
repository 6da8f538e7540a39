#pragma once

#include <QDateTime>
#include <QDialog>
#include <QListWidget>
#include <QPointer>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace ado { class Connection; }

namespace tools {

// The folder list: the parent folder ("..") and the subfolders of the
// current folder; a double click or Enter on one moves there.
class MappaLista : public QListWidget {
    Q_OBJECT
public:
    explicit MappaLista(QWidget* parent = nullptr);
    QString path() const { return path_; }
    void setPath(const QString& path);
signals:
    void pathChanged(const QString& path);

private:
    void belep(QListWidgetItem* item);
    QString path_;
};

// "Adatbázis mentés-visszatöltés": backs up the database named in
// AdatBazis into a *.bak file of the chosen folder, or restores it from
// one, on the server of cnBackup; sends a backup through the upload library.
class frmBackup : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QObject* cnBackup MEMBER cnBackup)
    Q_PROPERTY(QObject* Hivo MEMBER Hivo)
public:
    explicit frmBackup(QWidget* parent = nullptr);

    QObject* cnBackup = nullptr;
    QObject* Hivo = nullptr;

    QRadioButton* optval[2];
    QFrame* fra;
    QComboBox* Drive1;
    MappaLista* Dir1;
    QListWidget* File1;
    QLabel* labmentes;
    QLineEdit* txtMentes;
    QLabel* labki;
    QLabel* labElerut;
    QPushButton* cmdAktiv;
    QPushButton* cmdKuld;
    QProgressBar* pb1;
    QLabel* AdatBazis;

    // The backup folder "Mentes" in the user's data folder.
    static QString mentesMappa();
    // Folder and name with one separator between them.
    static QString utvonal(const QString& mappa, const QString& nev);
    // The name-entry filter: the key passes (Backspace, "-", digits, letters a-z in either case).
    static bool engedettKarakter(QChar c);
    // The question before a restore: the target, the file, the backup's
    // company and date, and a warning when the live company is another.
    static QString visszatoltesKerdes(const QString& adatbazis, const QString& fajl, const QString& mentettCeg,
                                      const QDateTime& keszult, const QString& eloCeg);

    Q_INVOKABLE void BackupCompleted(const QString& uzenet);
    Q_INVOKABLE void BackupProgress(const QString& uzenet, int szazalek);
    Q_INVOKABLE void RestoreCompleted(const QString& uzenet);
    Q_INVOKABLE void RestoreProgress(const QString& uzenet, int szazalek);

    // The folder list moved (also after a drive change).
    void mappaValtozott();
    void modValtas(int index);

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void fajlokBeolvasasa();
    void fajlKattintas();
    void nevValtozott();
    void meghajtoValtas(int index);
    void inditas();
    void mentes(ado::Connection& cn, const QString& adatbazis);
    void visszatoltes(ado::Connection& cn, const QString& adatbazis);
    void kuldes();
    void szinez(int index);

    int mod_ = 0;
};

} // namespace tools
