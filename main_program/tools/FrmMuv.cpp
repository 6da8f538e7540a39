/*
 * A single database-management window that shows the progress of a structure merge. The one
 * instance is kept in a static QPointer: peldany creates it on demand, and closing it deletes it
 * (WA_DeleteOnClose), which clears the pointer. AdatBazisOsszeOlvaszt runs a DorAbver merger on
 * this thread, and its signals drive the progress bar and the caption. muveletsor writes status
 * lines into the grid's last row.
 */
#include "FrmMuv.h"

#include "DorAbver.h"

#include "main_program/ProcessState.h"
#include "platform/ado/Error.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace tools {

QPointer<FrmMuv> FrmMuv::peldany_;

FrmMuv* FrmMuv::peldany()
{
    if (!peldany_)
        peldany_ = new FrmMuv;
    return peldany_;
}

bool FrmMuv::betoltve()
{
    return !peldany_.isNull();
}

void FrmMuv::unload()
{
    if (FrmMuv* w = peldany_) {
        // The pointer is cleared first, so peldany makes a new window from here on.
        peldany_ = nullptr;
        w->hide();
        delete w;
    }
}

void FrmMuv::mutat(QWidget* gazda)
{
    QWidget* ablak = gazda ? gazda->window() : nullptr;
    if (ablak == this)
        ablak = nullptr;
    // winId creates native windows for both, so windowHandle is not null and the transient parent
    // can be set, which keeps this window above its owner. Its own window is never made its
    // parent.
    if (ablak)
        ablak->winId();
    winId();
    windowHandle()->setTransientParent(ablak ? ablak->windowHandle() : nullptr);
    show();
    raise();
}

// A dialog-type window: only those may stand over another window on X11
// (a transient-for hint), a plain top-level window may not.
FrmMuv::FrmMuv(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                                                      Qt::WindowMinimizeButtonHint | Qt::CustomizeWindowHint)
{
    setObjectName(QStringLiteral("FrmMuv"));
    setWindowTitle(QStringLiteral("Adatbázis menedzsment"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette p = palette();
    p.setColor(QPalette::Window, flexgrid::toColor(0x00808000, p));
    setPalette(p);
    setAutoFillBackground(true);

    dgMuvelet = new flexgrid::FlexGrid(this);
    dgMuvelet->setObjectName(QStringLiteral("dgMuvelet"));
    dgMuvelet->setCols(2);
    dgMuvelet->setRows(2);
    dgMuvelet->setFixedRows(1);
    dgMuvelet->setFixedCols(0);
    Pb_state = new QProgressBar(this);
    Pb_state->setObjectName(QStringLiteral("Pb_state"));
    Pb_state->setRange(0, 100);
    Pb_state->setValue(0);
    Pb_state->setTextVisible(false);

    auto* lay = new QVBoxLayout(this);
    lay->addWidget(dgMuvelet, 1);
    lay->addWidget(Pb_state);

    // Load: the column widths and the headings.
    dgMuvelet->setColWidth(0, 4600);
    dgMuvelet->setColWidth(1, 1400);
    dgMuvelet->setTextMatrix(0, 0, QStringLiteral("Művelet"));
    dgMuvelet->setTextMatrix(0, 1, QStringLiteral("Állapot"));

    const int w = ui::twipsToPixelsX(6810), h = ui::twipsToPixelsY(4095);
    resize(w, h);
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(w / 2, h / 2));
}

FrmMuv::~FrmMuv()
{
    if (peldany_ == this)
        peldany_ = nullptr;
}

qint16 FrmMuv::AdatBazisOsszeOlvaszt(QString&)
{
    try {
        // The previous merger goes first, and with it its signal connections.
        cDb_.reset();
        cDb_ = ujDorAbver();
        if (!cDb_)
            throw ado::Error(QStringLiteral("Az adatbázis-összehasonlító komponens nem hozható létre."), QStringLiteral("FrmMuv"));
        connect(cDb_.get(), &DorAbver::ConnectionSucces, this, &FrmMuv::ConnectionSucces);
        connect(cDb_.get(), &DorAbver::StateReport, this, &FrmMuv::StateReport);
        connect(cDb_.get(), &DorAbver::ErrorEvents, this, &FrmMuv::ErrorEvents);
        const Vidrol::Allapot& s = Vidrol::allapot();
        // Source and destination are both on this computer: the fixed KavrunelEtalon template
        // merges into Kavrunel. The built merger reports its own failures and returns 0, so this
        // catch handles only exceptions that reach here, such as a merger that could not be made.
        return cDb_->Egyesites(s.GepNev, QStringLiteral("KavrunelEtalon"), s.SqlFelhasznalo, s.AktJelszo, s.GepNev,
                               QStringLiteral("Kavrunel"), s.SqlFelhasznalo, s.AktJelszo, Vidrol::programMappa());
    } catch (...) {
        ui::Message m;
        m.title = QStringLiteral("Hiba!!!");
        m.text = ui::currentErrorDescription();
        m.icon = QMessageBox::Critical;
        ui::show(m, this);
        return 0;
    }
}

void FrmMuv::ConnectionSucces(const QString&, const QString&, qint16 forrasDb, qint16)
{
    // The bar's maximum becomes the number of source tables, so each StateReport count moves it by
    // one table.
    Pb_state->setMaximum(forrasDb);
}

void FrmMuv::StateReport(const QString& esemeny, qint16 kesz)
{
    // A count of 0 changes neither the caption nor the bar. processEvents repaints the window
    // while the merge runs on this thread.
    if (kesz != 0) {
        setWindowTitle(QStringLiteral("Adatbázis menedzsment - ") + esemeny);
        Pb_state->setValue(kesz);
    }
    QCoreApplication::processEvents();
}

void FrmMuv::ErrorEvents(const QString& hiba, bool fatalis)
{
    // Non-fatal errors are dropped.
    if (!fatalis)
        return;
    ui::Message m;
    m.title = QStringLiteral("Hiba történt");
    m.text = hiba;
    m.icon = QMessageBox::Critical;
    ui::show(m, this);
}

void muveletsor(int oszlop, const QString& szoveg, quint32 szin)
{
    QPointer<FrmMuv> w = FrmMuv::peldany();
    flexgrid::FlexGrid* g = w->dgMuvelet;
    // Writes into the last row; peldany loads the window first if it is not loaded.
    const int sor = g->Rows() - 1;
    g->setTextMatrix(sor, oszlop, szoveg);
    g->setRow(sor);
    g->setCol(oszlop);
    g->setCellForeColor(szin);
    g->setTopRow(sor);
    QCoreApplication::processEvents();
    // The operator may have closed the window meanwhile: the next line
    // loads a new one.
    if (!w)
        return;
    // Writing "Folyamatban..." (in any case) into column 1 keeps the row for its final status; any
    // other column 1 text opens a new empty row below.
    if (oszlop == 1 && szoveg.compare(QStringLiteral("Folyamatban..."), Qt::CaseInsensitive) != 0)
        w->dgMuvelet->setRows(w->dgMuvelet->Rows() + 1);
}

} // namespace tools
