/*
 * Shows one shared modal error window for the whole process. `hibaAblak` makes the window on first
 * use and keeps it in a `QPointer`, so a deleted window is made again on the next call.
 * `hibauzenet` fills in the caption, message and detail, then hands the window to `mutat`. `mutat`
 * swaps any busy cursor for an arrow and shows the window through the replaceable display
 * function, falling back to `exec()`. `hibaParanccsal` shows the window twice: first without the
 * command, then with it appended to the list.
 */
#include "hibauzenet.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tools {

namespace {

std::function<void(frmhiba&)>& megjelenito()
{
    // Empty until `setHibaAblakMegjelenites` stores a function; storing an empty one brings back
    // the `exec()` path.
    static std::function<void(frmhiba&)> m;
    return m;
}

void mutat(frmhiba& w)
{
    // The operator reads the message with the normal pointer.
    const bool homokora = QApplication::overrideCursor() != nullptr;
    // `setOverrideCursor` pushes onto Qt's cursor stack, and the matching restore below pops only
    // this arrow, so the caller's busy cursor returns once the window closes.
    if (homokora)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    if (megjelenito())
        megjelenito()(w);
    else
        w.exec();
    if (homokora)
        QApplication::restoreOverrideCursor();
}

} // namespace

frmhiba::frmhiba(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmhiba"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    labuzenet = new QLabel(this);
    labuzenet->setObjectName(QStringLiteral("labuzenet"));
    labuzenet->setWordWrap(true);
    labuzenet->setTextInteractionFlags(Qt::TextSelectableByMouse);
    labreszletek = new QLabel(this);
    labreszletek->setObjectName(QStringLiteral("labreszletek"));
    labreszletek->setWordWrap(true);
    labreszletek->setTextInteractionFlags(Qt::TextSelectableByMouse);
    labreszletek->setTextFormat(Qt::PlainText);
    labreszletek->hide();
    lsthibak = new QListWidget(this);
    lsthibak->setObjectName(QStringLiteral("lsthibak"));
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(labuzenet);
    lay->addWidget(labreszletek);
    lay->addWidget(lsthibak, 1);
    lay->addWidget(cmdOK, 0, Qt::AlignRight);
    resize(560, 320);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

frmhiba& hibaAblak()
{
    // The window has no parent, so no other window deletes it. If it is deleted anyway, the
    // pointer turns null and the next call makes a fresh one.
    static QPointer<frmhiba> w;
    if (!w)
        w = new frmhiba;
    return *w;
}

void hibauzenet(const QString& source, const QString& message, const QString& detail)
{
    frmhiba& w = hibaAblak();
    w.setWindowTitle(source);
    w.labuzenet->setText(message);
    w.labreszletek->setText(detail);
    // An empty detail hides the second label, so only the message shows.
    w.labreszletek->setVisible(!detail.isEmpty());
    mutat(w);
}

void hibaParanccsal(const QString& source, const QString& message, const QString& command, const QString& detail)
{
    // This first display has no command in the list. The list is never cleared here, so commands
    // pile up over every call.
    hibauzenet(source, message, detail);
    frmhiba& w = hibaAblak();
    w.labuzenet->setText(message);
    w.labreszletek->setText(detail);
    w.labreszletek->setVisible(!detail.isEmpty());
    w.lsthibak->addItem(command);
    w.lsthibak->scrollToBottom();
    mutat(w);
}

void setHibaAblakMegjelenites(std::function<void(frmhiba&)> megjelenites)
{
    megjelenito() = std::move(megjelenites);
}

} // namespace tools
