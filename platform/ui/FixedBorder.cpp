#include "FixedBorder.h"

#include <QEvent>
#include <QLayout>
#include <QWidget>

namespace ui {
namespace {

// Fixes the window's size when it is about to be shown: by then it has its
// design size or the one its layout asked for.
class SizeLock : public QObject {
public:
    explicit SizeLock(QWidget* window) : QObject(window)
    {
        setObjectName(QLatin1String(kName));
        window->installEventFilter(this);
    }
    static constexpr const char* kName = "vidrolSizeLock";

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::Show && obj == parent()) {
            auto* w = static_cast<QWidget*>(obj);
            const QLayout* l = w->layout();
            if (w->minimumSize() != w->maximumSize() && !(l && l->sizeConstraint() == QLayout::SetFixedSize))
                w->setFixedSize(w->size());
        }
        return false;
    }
};

} // namespace

Qt::WindowFlags fixedBorderFlags()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
           | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;
}

void setFixedBorder(QWidget* window)
{
    if (!window)
        return;
    const bool shown = window->isVisible();
    window->setWindowFlags(fixedBorderFlags());
    if (!window->findChild<QObject*>(QLatin1String(SizeLock::kName), Qt::FindDirectChildrenOnly))
        new SizeLock(window);
    if (shown)
        window->show();
}

} // namespace ui
