/*
 * Manages the printer settings dialog. It fills the list with FillPrinterList, shows the program's
 * printer from programNyomtato in the status line and selects that entry. "Alapértelmezett" makes
 * the selected printer the user's default and, only if that succeeds, the program's printer too;
 * page setup stores the chosen margins in millimetres. On closing, done writes the status line
 * text to the registry once, and the dialog deletes itself.
 */
#include "frmprinter.h"

#include "ToolForms.h"
#include "cSetDfltPrinter.h"
#include "frmkesz.h"
#include "modprinter.h"

#include "platform/rutinok/Rutinok.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/FixedBorder.h"
#include "platform/ui/Messages.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>

namespace tools {

namespace {

// &H00C0FFFF&: light yellow while the list has the focus.
const QColor kFokuszSzin(0xff, 0xff, 0xc0);

// Reads ui::currentErrorDescription, so it is meant to be called from inside a catch block.
void hibaDoboz(const QString& cim, QWidget* szulo)
{
    ui::Message m;
    m.title = cim;
    m.text = ui::currentErrorDescription();
    m.icon = QMessageBox::Critical;
    ui::show(m, szulo);
}

} // namespace

frmprinter::frmprinter(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmprinter"));
    setWindowTitle(QStringLiteral("Nyomtatók beállítása"));
    ui::setFixedBorder(this);
    ui::setWithoutMinimise(this);
    // The dialog frees itself on close, so a caller must not use its pointer after it closes.
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel(QStringLiteral("Rendelkezésre álló nyomtatók:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    lstprinterek = new QListWidget(this);
    lstprinterek->setObjectName(QStringLiteral("lstprinterek"));
    lstprinterek->setSelectionMode(QAbstractItemView::SingleSelection);
    // Filtered for the focus colour change in eventFilter.
    lstprinterek->installEventFilter(this);
    Label1->setBuddy(lstprinterek);

    const auto gomb = [this](const char* nev, const QString& szoveg) {
        auto* b = new QPushButton(szoveg, this);
        b->setObjectName(QString::fromLatin1(nev));
        b->setAutoDefault(false);
        return b;
    };
    cmdadd = gomb("cmdadd", QString());
    cmdadd->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    cmdadd->setToolTip(QStringLiteral("Új nyomtató hozzáadása"));
    cmddefault = gomb("cmddefault", QStringLiteral("Alapértelmezett"));
    cmddefault->setToolTip(QStringLiteral("Alapértelmezett nyomtatóvá teszi a kijelöltet"));
    cmdfresh = gomb("cmdfresh", QStringLiteral("Frissít"));
    cmdlapbeall = gomb("cmdlapbeall", QStringLiteral("Lapbeállítás"));
    cmdkilep = gomb("cmdkilep", QString());
    cmdkilep->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdbeall = gomb("cmdbeall", QStringLiteral("Beállítás"));
    // Hidden, yet still connected to the print dialog below.
    cmdbeall->hide();
    cmdprop = gomb("cmdprop", QStringLiteral("Tulajdonságok"));
    cmdprop->hide();

    sb1 = new QStatusBar(this);
    sb1->setObjectName(QStringLiteral("sb1"));
    sb1->setSizeGripEnabled(false);
    sb1Panel1 = new QLabel(sb1);
    sb1Panel1->setObjectName(QStringLiteral("Panel1"));
    sb1->addWidget(sb1Panel1, 1);

    auto* gombok = new QVBoxLayout;
    for (QPushButton* b : {cmdadd, cmddefault, cmdfresh, cmdlapbeall, cmdbeall, cmdprop})
        gombok->addWidget(b);
    gombok->addStretch();
    gombok->addWidget(cmdkilep);
    auto* racs = new QGridLayout;
    racs->addWidget(Label1, 0, 0);
    racs->addWidget(lstprinterek, 1, 0);
    racs->addLayout(gombok, 1, 1);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(racs);
    lay->addWidget(sb1);
    // Fixed at the layout's size hint, but never smaller than 420 x 300 pixels.
    setFixedSize(sizeHint().expandedTo(QSize(420, 300)));

    connect(cmdadd, &QPushButton::clicked, this, &frmprinter::nyomtatoHozzaadas);
    connect(cmddefault, &QPushButton::clicked, this, &frmprinter::alapertelmezett);
    connect(cmdfresh, &QPushButton::clicked, this, &frmprinter::frissit);
    connect(cmdlapbeall, &QPushButton::clicked, this, &frmprinter::lapbeallitas);
    connect(cmdkilep, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdbeall, &QPushButton::clicked, this, &frmprinter::nyomtatoParbeszed);
    connect(cmdprop, &QPushButton::clicked, this, &frmprinter::nyomtatoParbeszed);

    // Load: the list, the program's printer in the status line and selected.
    try {
        FillPrinterList(lstprinterek);
        sb1Panel1->setText(programNyomtato());
        kivalasztas();
    } catch (...) {
        hibaDoboz(QStringLiteral("Hiba történt"), this);
    }
}

// Clears the selection, then selects the entry whose text exactly equals the program's printer,
// letter case included; with no match nothing stays selected.
void frmprinter::kivalasztas()
{
    const QString nev = programNyomtato();
    lstprinterek->clearSelection();
    lstprinterek->setCurrentItem(nullptr);
    for (int i = 0; i < lstprinterek->count(); ++i)
        if (lstprinterek->item(i)->text() == nev)
            lstprinterek->setCurrentRow(i);
}

void frmprinter::frissit()
{
    try {
        // Emptied first so the refill does not add each printer a second time.
        lstprinterek->clear();
        FillPrinterList(lstprinterek);
        kivalasztas();
    } catch (...) {
        hibaDoboz(QStringLiteral("Hiba történt!"), this);
    }
}

void frmprinter::alapertelmezett()
{
    const QList<QListWidgetItem*> kijelolt = lstprinterek->selectedItems();
    // The list allows single selection only, so anything but one item means nothing is chosen and
    // only a hint is shown.
    if (kijelolt.size() == 1) {
        const QString nev = kijelolt.first()->text();
        // The user's default printer and the program's printer, together.
        if (defaultPrinterBackend()->setDefaultPrinter(nev)) {
            setProgramNyomtato(nev);
            // The notice closes itself, so exec blocks for about half a second.
            frmkesz kesz(this);
            kesz.Label1->setText(QStringLiteral("Sikeres..."));
            kesz.Label2->setText(nev);
            kesz.exec();
        } else {
            ui::Message m;
            m.title = QStringLiteral("Hiba történt");
            m.text = QStringLiteral("A(z) \"%1\" nyomtató nem tehető alapértelmezetté.").arg(nev);
            m.icon = QMessageBox::Critical;
            ui::show(m, this);
        }
    } else {
        ui::info(QStringLiteral("Kérem válasszon egy nyomtatót a listából."), QStringLiteral("Üzenet"), this);
    }
    // Set in every branch, so the status line always shows what programNyomtato returns after the
    // attempt.
    sb1Panel1->setText(programNyomtato());
}

// Opens page setup on the program's printer when one is set; accepting stores its four margins in
// millimetres, cancelling sets all four to 0 instead of keeping earlier values.
void frmprinter::lapbeallitas()
{
    QPrinter printer;
    if (const QString nev = programNyomtato(); !nev.isEmpty())
        printer.setPrinterName(nev);
    QPageSetupDialog d(&printer, this);
    if (d.exec() == QDialog::Accepted) {
        const QMarginsF m = printer.pageLayout().margins(QPageLayout::Millimeter);
        margoBal = m.left();
        margoFelso = m.top();
        margoJobb = m.right();
        margoAlso = m.bottom();
    } else {
        margoBal = margoFelso = margoJobb = margoAlso = 0;
    }
}

void frmprinter::nyomtatoHozzaadas()
{
    // The list is not refreshed: "Frissít" after the tool.
    ShowAddPrinterWizard();
}

// Shows the print dialog for the program's printer; the QPrinter ends with the method, so nothing
// chosen in it is kept.
void frmprinter::nyomtatoParbeszed()
{
    QPrinter printer;
    if (const QString nev = programNyomtato(); !nev.isEmpty())
        printer.setPrinterName(nev);
    QPrintDialog d(&printer, this);
    d.exec();
}

// Returns true only when the print dialog is accepted, and false on cancel or on any exception.
bool frmprinter::DisplayPrinterProperties(const QString&)
{
    try {
        QPrinter printer;
        if (const QString nev = programNyomtato(); !nev.isEmpty())
            printer.setPrinterName(nev);
        QPrintDialog d(&printer, this);
        return d.exec() == QDialog::Accepted;
    } catch (...) {
        return false;
    }
}

// lezarva_ makes the registry write happen once even if done runs more than once; the saved value
// is the status line text, empty if loading failed.
void frmprinter::done(int r)
{
    if (!lezarva_) {
        lezarva_ = true;
        // Written on every close, changed or not.
        auto rutinok = gelvora::create();
        rutinok->RegIr(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Zumerak"), QStringLiteral("PrinterDevice"),
                       sb1Panel1->text());
    }
    QDialog::done(r);
}

// The list's base colour turns light yellow on focus in and back to the dialog's own base colour
// on focus out; the event is always passed on.
bool frmprinter::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == lstprinterek && (ev->type() == QEvent::FocusIn || ev->type() == QEvent::FocusOut)) {
        QPalette p = lstprinterek->palette();
        p.setColor(QPalette::Base, ev->type() == QEvent::FocusIn ? kFokuszSzin : palette().color(QPalette::Base));
        lstprinterek->setPalette(p);
    }
    return QDialog::eventFilter(obj, ev);
}

VIDROL_REGISTER_TOOL(frmprinter);

} // namespace tools
