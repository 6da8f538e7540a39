#include "ModVidroldll.h"
#include "NumberText.h"

#include "platform/settings/Settings.h"
#include "platform/ui/Widgets.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

// Window places in the per-user settings: application "Vidroldllproj",
// one section "<form name>;<caption>" per form, keys Top, Left, Height,
// Width (twips) and State (0 normal, 1 minimised, 2 maximised).

namespace ModVidroldll {

namespace {

const QString kApp = QStringLiteral("Vidroldllproj");

QString section(const QWidget* frm)
{
    const QString name = frm->objectName().isEmpty() ? QString::fromLatin1(frm->metaObject()->className())
                                                     : frm->objectName();
    return name + QLatin1Char(';') + frm->windowTitle();
}

// A whole number of twips as text; a fraction with the locale's decimal
// character, as the settings always held them.
QString twipsText(double twips)
{
    QString t = QString::number(float(twips), 'g', 7);
    return t.replace(QLatin1Char('.'), userLocale().decimalPoint());
}

double readNumber(const QString& sec, const QString& key)
{
    return detail::leadingNumber(settings::get(kApp, sec, key, QStringLiteral("0")));
}

// Halves to the even number.
int roundEven(double v)
{
    return int(std::nearbyint(v));
}

// A place that lies off every screen (a screen removed since, another
// arrangement) goes to the top-left corner of the primary screen.
QPoint onSomeScreen(const QRect& place)
{
    const auto screens = QGuiApplication::screens();
    for (const QScreen* screen : screens) {
        const QRect seen = screen->availableGeometry().intersected(place);
        // Enough of it to take hold of the window.
        if (seen.width() >= 32 && seen.height() >= 16)
            return place.topLeft();
    }
    if (const QScreen* primary = QGuiApplication::primaryScreen())
        return primary->availableGeometry().topLeft();
    return place.topLeft();
}

} // namespace

void FormHelyMentes(QWidget* frm)
{
    if (!frm)
        return;
    if (frm->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QString sec = section(frm);
    settings::save(kApp, sec, QStringLiteral("Top"), twipsText(ui::pixelsToTwipsY(frm->y())));
    settings::save(kApp, sec, QStringLiteral("Left"), twipsText(ui::pixelsToTwipsX(frm->x())));
    settings::save(kApp, sec, QStringLiteral("Height"), twipsText(ui::pixelsToTwipsY(frm->height())));
    settings::save(kApp, sec, QStringLiteral("Width"), twipsText(ui::pixelsToTwipsX(frm->width())));
    settings::save(kApp, sec, QStringLiteral("State"), QStringLiteral("0"));
}

void FormHelyVisszaallitas(QWidget* frm)
{
    if (!frm)
        return;
    const QString sec = section(frm);
    const double left = readNumber(sec, QStringLiteral("Left"));
    const double top = readNumber(sec, QStringLiteral("Top"));
    const int w = roundEven(readNumber(sec, QStringLiteral("Width")));
    const int h = roundEven(readNumber(sec, QStringLiteral("Height")));
    if (w != 0 && h != 0)
        frm->resize(ui::twipsToPixelsX(w), ui::twipsToPixelsY(h));
    // The saved place is the frame's.
    const QPoint hely(ui::twipsToPixelsX(left), ui::twipsToPixelsY(top));
    const QSize meret = frm->frameSize().isValid() ? frm->frameSize() : frm->size();
    ui::placeWindow(frm, onSomeScreen(QRect(hely, meret)));

    switch (roundEven(readNumber(sec, QStringLiteral("State")))) {
    case 1: frm->setWindowState(Qt::WindowMinimized); break;
    case 2: frm->setWindowState(Qt::WindowMaximized); break;
    default: frm->setWindowState(Qt::WindowNoState); break;
    }
}

} // namespace ModVidroldll
