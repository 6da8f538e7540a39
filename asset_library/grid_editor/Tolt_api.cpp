#include "Tolt_api.h"

#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QStyle>
#include <cmath>

namespace Tolt_api {
namespace {

int extent()
{
    return QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
}

} // namespace

// std::nearbyint rounds halves to the even neighbour.
long GorditoSzelesseg()
{
    return long(std::nearbyint(ui::twipsPerPixelX() * extent()));
}

long GorditoMagassag()
{
    return long(std::nearbyint(ui::twipsPerPixelY() * extent()));
}

} // namespace Tolt_api
