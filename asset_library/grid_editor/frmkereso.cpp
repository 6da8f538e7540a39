// The search form.

#include "frmkereso.h"

#include "Toltx.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Members.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {

QPointer<frmkereso>& egyetlen()
{
    static QPointer<frmkereso> f;
    return f;
}

void hely(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(ui::twipsToPixelsX(left), ui::twipsToPixelsY(top), ui::twipsToPixelsX(width),
                   ui::twipsToPixelsY(height));
}

} // namespace

frmkereso::frmkereso() : QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmkereso"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Keresés"));
    setFixedSize(ui::twipsToPixelsX(8445), ui::twipsToPixelsY(585));
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    arial.setBold(true);
    cmbmezo = new QComboBox(this);
    cmbmezo->setObjectName(QStringLiteral("cmbmezo"));
    cmbmezo->setFont(arial);
    hely(cmbmezo, 150, 120, 2265, 315);
    txtkeres = new trusol::uctlTrusol(this);
    txtkeres->setObjectName(QStringLiteral("txtkeres"));
    txtkeres->setU_tipus(QStringLiteral("s"));
    txtkeres->setU_hossz(50);
    txtkeres->setAlignmentCode(0);
    hely(txtkeres, 2520, 150, 1905, 285);
    cmbhogy = new QComboBox(this);
    cmbhogy->setObjectName(QStringLiteral("cmbhogy"));
    cmbhogy->setFont(arial);
    cmbhogy->addItems({QStringLiteral("Elején"), QStringLiteral("Tartalmazza"), QStringLiteral("Végén")});
    hely(cmbhogy, 4530, 120, 1755, 315);
    cmbkeres = new QPushButton(QStringLiteral("&Következö keresése"), this);
    cmbkeres->setObjectName(QStringLiteral("cmbkeres"));
    hely(cmbkeres, 6510, 120, 1815, 345);
    connect(cmbkeres, &QPushButton::clicked, this, &frmkereso::keres);
    cmbmezo->installEventFilter(this);
    cmbhogy->installEventFilter(this);
    txtkeres->installEventFilter(this);
    cmbkeres->installEventFilter(this);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

frmkereso* frmkereso::peldany()
{
    return egyetlen().data();
}

frmkereso* frmkereso::megmutat(flexgrid::FlexGrid* g, Toltx* controller)
{
    if (!egyetlen())
        egyetlen() = new frmkereso();
    frmkereso* f = egyetlen();
    f->grid = g;
    f->HivoForm = controller;
    if (f->toltottGrid_ != g)
        f->mezokToltese();
    f->gazdaAblak(g ? g->window() : nullptr);
    f->show();
    f->raise();
    f->activateWindow();
    return f;
}

// The form's window belongs to the host's window (a transient window of
// it), so a modal host neither blocks nor covers it. It gets no widget
// parent: the one form outlives every host. The window manager reads the
// owner when the window is mapped, so a visible form is shown again.
void frmkereso::gazdaAblak(QWidget* gazda)
{
    QWindow* tulaj = gazda && gazda != this ? gazda->windowHandle() : nullptr;
    winId();
    QWindow* sajat = windowHandle();
    if (!sajat || sajat->transientParent() == tulaj)
        return;
    const bool lathato = isVisible();
    if (lathato)
        hide();
    sajat->setTransientParent(tulaj);
    if (lathato)
        show();
}

void frmkereso::bezar()
{
    if (frmkereso* f = egyetlen())
        f->close();
}

void frmkereso::mezokToltese()
{
    toltottGrid_ = grid;
    cmbmezo->clear();
    if (!grid)
        return;
    for (int c = grid->FixedCols(); c < grid->Cols(); ++c)
        cmbmezo->addItem(grid->TextMatrix(0, c));
    cmbmezo->setCurrentIndex(cmbmezo->count() > 0 ? 0 : -1);
    cmbhogy->setCurrentIndex(0);
}

void frmkereso::keyPressEvent(QKeyEvent* ev)
{
    if (ev->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(ev);
}

bool frmkereso::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(ev);
        if (ke->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        if ((obj == cmbmezo || obj == cmbhogy) && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)) {
            ui::sendKeys(QStringLiteral("{tab}"));
            return true;
        }
    }
    return QWidget::eventFilter(obj, ev);
}

void frmkereso::keres()
{
    if (!grid)
        return;
    flexgrid::FlexGrid& g = *grid;
    const int oszlop = g.FixedCols() + qMax(0, cmbmezo->currentIndex());
    const QString W = txtkeres->Text().toUpper();
    const int hogy = cmbhogy->currentIndex();
    const auto kerdes = [this] {
        ui::Message m;
        m.title = QStringLiteral("A keresés elérte a lista végét!!");
        m.text = QStringLiteral("Az elejéről folytatódjon a keresés?");
        m.icon = QMessageBox::Information;
        m.buttons = QMessageBox::Yes | QMessageBox::No;
        const bool igen = ui::show(m) == QMessageBox::Yes;
        // A window manager hands the focus back to the host, not to a tool
        // window: the operator goes on typing here.
        if (isVisible())
            activateWindow();
        return igen;
    };
    // The cells are read without moving the cursor; it moves once, to the
    // row found, or to the last row where the walk stops without one.
    const auto talal = [&](int r) {
        const QString cella = g.TextMatrix(r, oszlop).toUpper();
        return hogy == 1 ? cella.contains(W) : hogy == 2 ? cella.endsWith(W) : cella.startsWith(W);
    };
    int r = g.Row();
    if (r + 1 < g.Rows())
        ++r;
    else if (kerdes())
        r = g.FixedRows();
    {
        ui::BusyCursor busy;
        for (;;) {
            const int utolso = g.Rows() - 1;
            while (r <= utolso && !talal(r))
                ++r;
            if (r <= utolso) {
                g.setRow(r);
                g.setTopRow(r);
                break;
            }
            g.setRow(utolso);
            // Keys typed while the list was read do not answer the question.
            ui::discardPendingInput();
            if (!kerdes())
                break;
            r = g.FixedRows();
        }
    }
    // Nor are they replayed as another search.
    ui::discardPendingInput();
    if (HivoForm) {
        try {
            ui::invokeMember(HivoForm.data(), QStringLiteral("Sorszinezes"));
        } catch (...) {
        }
    }
}
