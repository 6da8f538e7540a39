#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace components { class ListaFuttato; }

namespace tools {

// "Konverzió régi programból": the older meal-ticket program's dBase
// tables are copied from the folder the operator names into the import
// folder, then taken over by the server's two conversion procedures; each
// step goes into the operation log. Afterwards three reports on the
// differences are offered.
class frmkonv : public QDialog {
    Q_OBJECT
public:
    explicit frmkonv(QWidget* parent = nullptr);
    ~frmkonv() override;

    QLabel* lblStat;
    QLabel* lblINfo0;
    QLabel* Image1;
    QLineEdit* txtPath;
    QPushButton* cmdTalloz;
    QCheckBox* chkAdd;
    QCheckBox* chktorol;
    QPushButton* cmdOk;
    QLabel* labugyf;
    QPushButton* cmdAdat;
    QPushButton* cmdlista1[3];

    // The folder picker: owner, root folder; "" when cancelled.
    using MappaValaszto = std::function<QString(QWidget* owner, const QString& gyoker)>;
    static void setMappaValaszto(MappaValaszto v);

    // The table list, each name followed by ";".
    static QString tablaLista();

    void inditasEllenorzes();
    void talloz();
    void konverzio();
    void lista(int index);
    void elteresek();

    // The form stays while a run goes on (the log lets window events through).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    void betoltes();
    void masolas(const QString& forras, const QString& celMappa, const QString& celNev);

    std::unique_ptr<components::ListaFuttato> lista_;
    bool fut_ = false;
};

} // namespace tools
