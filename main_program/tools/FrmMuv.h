#pragma once

#include <QPointer>
#include <QWidget>
#include <memory>

class QProgressBar;

namespace flexgrid { class FlexGrid; }

namespace tools {

class DorAbver;

// "Adatbázis menedzsment": the log of a long service operation, a table of
// steps and their states with a progress bar. One window per process,
// loaded (hidden) at its first reference; unloading it discards the log.
class FrmMuv : public QWidget {
    Q_OBJECT
public:
    // The window, loaded when it is not.
    static FrmMuv* peldany();
    static bool betoltve();
    // Closes and deletes the window, if loaded.
    static void unload();
    // Shows the window modelessly over the window of the form that shows
    // it (its transient window, not its child: the log outlives the form).
    void mutat(QWidget* gazda);

    flexgrid::FlexGrid* dgMuvelet;
    QProgressBar* Pb_state;

    // Merges the template's structure into the working database through
    // the merger component; its result, or 0 when an error stopped it. The
    // structure file is not used.
    qint16 AdatBazisOsszeOlvaszt(QString& mDVKFajl);
    DorAbver* cDb() const { return cDb_.get(); }

    ~FrmMuv() override;

private:
    explicit FrmMuv(QWidget* parent = nullptr);

    void ConnectionSucces(const QString& forras, const QString& cel, qint16 forrasDb, qint16 celDb);
    void StateReport(const QString& esemeny, qint16 kesz);
    void ErrorEvents(const QString& hiba, bool fatalis);

    std::unique_ptr<DorAbver> cDb_;
    static QPointer<FrmMuv> peldany_;
};

// Windows colour values of the log.
inline constexpr quint32 kFekete = 0;
inline constexpr quint32 kZold = 65280;
inline constexpr quint32 kPiros = 255;

// Writes a text into the log's last line, column 0 (step) or 1 (state), in
// the colour given, keeps it in view and lets pending window events run. A
// state other than "Folyamatban..." (letter case ignored) completes the
// line and opens the next one.
void muveletsor(int oszlop, const QString& szoveg, quint32 szin);

} // namespace tools
