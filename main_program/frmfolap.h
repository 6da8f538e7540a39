#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;

namespace components {
class KezeloJogosultsag;
class TorzsKarbantarto;
}
namespace gelvora { class RutinokInterface; }

namespace Vidrol {

// The main window: caption, the database name over the background picture,
// and the menu bar from which every other window is opened.
class frmfolap : public QMainWindow {
    Q_OBJECT
public:
    explicit frmfolap(QWidget* parent = nullptr);
    ~frmfolap() override;

    // The load: operator code, rights menu, caption, background, labels.
    // Failures of the first steps reach the caller (the start routine).
    void betoltes();
    // Shown maximised, without waiting.
    void megjelenites();

    // A menu item by name, and by index for the items that share a name.
    QAction* menupont(const QString& nev, int index = 0) const;
    QList<QAction*> menupontok() const { return menupontok_; }

    // The background file for a screen of that size in pixels.
    static QString hatterKepFajl(const QSize& kepernyo);
    const QPixmap& hatterKep() const { return hatterKep_; }

    // Runs on every activation: e_regitempektorlese, then the default pointer.
    void aktivalas();

    // The asset commands: a new library instance, the hand-over and Show.
    void konyvtarForm(const QString& formNev);

signals:
    void aktivalva();

protected:
    void resizeEvent(QResizeEvent* ev) override;

private:
    class Hatter;

    void menukEpitese();
    QAction* pont(QMenu* menu, const char* nev, const QString& felirat, int index, std::function<void()> parancs);
    // Runs a command; a failure is shown to the operator, never passed on.
    void parancs(const std::function<void()>& f);
    void cimkekIgazitasa();

    void mnutorzs1_Click(int index);
    void torzsKarbantarto(const QString& mod);
    void mnubeall_Click();
    void mnumanip_Click();
    void mnuIP_Click();
    void eszkoz(const QString& nev, bool modalis);
    void eszkozRutin(const QString& nev);

    Hatter* hatter_ = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QStatusBar* Sb1 = nullptr;
    QPixmap hatterKep_;
    QList<QAction*> menupontok_;
    std::unique_ptr<components::TorzsKarbantarto> torzs_;
    std::unique_ptr<components::KezeloJogosultsag> jogosultsag_;
    std::unique_ptr<gelvora::RutinokInterface> rutinok_;
    QPointer<QWidget> frmkonv_;
};

} // namespace Vidrol
