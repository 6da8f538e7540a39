#pragma once

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace trusol { class uctlTrusol; }

namespace tools {

// "Ügyféltörzs importálása...": the meal-ticket product's clients from a
// workbook, through the server's e_excelimport; the server's error texts
// become short Hungarian messages.
class frmExcelImport : public QDialog {
    Q_OBJECT
public:
    explicit frmExcelImport(QWidget* parent = nullptr);

    QLabel* Label1;
    trusol::uctlTrusol* txtPath;
    QPushButton* cmdTalloz;
    QPushButton* cmdImport;
    QLabel* Label2;
    QPushButton* cmdMegnez;

    // The message for a failed import's description, by the first row of
    // the table whose text it contains (exact case); none when no row fits.
    static std::optional<QString> uzenet(const QString& leiras);

    // The open-file dialog: owner, title, filter; the chosen path or "".
    using FajlValaszto = std::function<QString(QWidget* owner, const QString& cim, const QString& szuro)>;
    static void setFajlValaszto(FajlValaszto v);
    static QString szuro();
    // Opens a file with a program (the configured one, or "" for the
    // desktop's choice); false when it could not be started.
    using Megnyito = std::function<bool(const QString& program, const QString& fajl)>;
    static void setMegnyito(Megnyito m);
    // The sample workbook beside the program.
    static QString mintaFajl();

    void talloz();
    void importalas();
    void megtekint();

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void keyPressEvent(QKeyEvent* ev) override;

private:
    bool billentyu(QKeyEvent* ev);
    void ertekValtozott();
};

} // namespace tools
