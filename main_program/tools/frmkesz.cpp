/*
 * Builds the self-closing notice: a white panel with an information icon beside two bold lines of
 * text, laid out at a fixed size that follows the contents, and a single-shot timer that accepts
 * the dialog. Callers set Label1 and Label2 after construction and then call exec, as
 * frmprinter::alapertelmezett does.
 */
#include "frmkesz.h"

#include "platform/ui/FixedBorder.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace tools {

frmkesz::frmkesz(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmkesz"));
    setWindowTitle(QStringLiteral("Üzenet"));
    ui::setFixedBorder(this);
    ui::setWithoutMinimise(this);

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    QPalette p = Picture1->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    Picture1->setPalette(p);
    Picture1->setAutoFillBackground(true);
    Image1 = new QLabel(Picture1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    Label1 = new QLabel(QStringLiteral("Sikeres..."), Picture1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(Picture1);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);
    Label2->setFont(f);

    auto* szovegek = new QVBoxLayout;
    szovegek->addWidget(Label1);
    szovegek->addWidget(Label2);
    auto* kep = new QHBoxLayout(Picture1);
    kep->addWidget(Image1);
    kep->addLayout(szovegek);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(Picture1);
    // SetFixedSize keeps the window at the layout's size hint, so text put into Label2 after
    // construction still resizes the notice to fit.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    // Runs from the moment the window is made.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, [this] { done(QDialog::Accepted); });
    // Because the timer starts here and not on show, the 500 ms includes any time between
    // construction and exec; callers are expected to exec right after filling the labels.
    Timer1->start();
}

} // namespace tools
