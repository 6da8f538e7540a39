#include "FixedBorder.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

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

constexpr const char* kWithoutMinimise = "vidrolWithoutMinimise";
// The window types Qt's X11 platform reads at the window's creation, put
// before the one its flags give (Toolbar of its type list).
constexpr const char* kXcbWindowType = "_q_xcb_wm_window_type";
constexpr int kXcbToolbar = 0x08;

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// The window manager's own name (_NET_WM_NAME of its check window), "" off X11.
QString windowManagerName()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c)
        return QString();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return QString();
    const xcb_atom_t check = atom(c, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t name = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    if (check == XCB_ATOM_NONE || name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE)
        return QString();
    xcb_window_t wm = XCB_WINDOW_NONE;
    if (xcb_get_property_reply_t* r = xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, check, XCB_ATOM_WINDOW, 0, 1), nullptr)) {
        if (r->type == XCB_ATOM_WINDOW && xcb_get_property_value_length(r) >= int(sizeof(xcb_window_t)))
            wm = *static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        free(r);
    }
    if (wm == XCB_WINDOW_NONE)
        return QString();
    QString out;
    if (xcb_get_property_reply_t* r =
            xcb_get_property_reply(c, xcb_get_property(c, 0, wm, name, utf8, 0, 256), nullptr)) {
        out = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)), xcb_get_property_value_length(r));
        free(r);
    }
    return out;
}

bool underOpenbox()
{
    static const bool openbox =
        windowManagerName().compare(QLatin1String("Openbox"), Qt::CaseInsensitive) == 0;
    return openbox;
}

// Gives the shown window the focus that openbox does not give a toolbar.
class Activator : public QObject {
public:
    explicit Activator(QWidget* window) : QObject(window) { window->installEventFilter(this); }

    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (ev->type() == QEvent::Show && obj == parent()) {
            auto* w = static_cast<QWidget*>(obj);
            QMetaObject::invokeMethod(
                w, [w] {
                    if (w->isVisible())
                        w->activateWindow();
                },
                Qt::QueuedConnection);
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

void setWithoutMinimise(QWidget* window)
{
    if (!window || isWithoutMinimise(window))
        return;
    window->setProperty(kWithoutMinimise, true);
    if (!underOpenbox())
        return;
    // The type is read when the native window is made: made here, given
    // the type, and made again at the show.
    const bool shown = window->isVisible();
    window->winId();
    if (QWindow* w = window->windowHandle()) {
        w->setProperty(kXcbWindowType, kXcbToolbar);
        if (!shown)
            w->destroy();
    }
    new Activator(window);
}

bool isWithoutMinimise(const QWidget* window)
{
    return window && window->property(kWithoutMinimise).toBool();
}

} // namespace ui
