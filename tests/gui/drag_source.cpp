// Another program's window that a text is dragged from, for the scenarios
// that drop into the program: a window holding the text given, placed with
// its frame's corner at X,Y of the screen. A press on it and a move start a
// drag that offers the text as a copy or a move, a move by default, as a
// text editor offers a selection. It prints what the target took ("copy",
// "move" or "ignore") on a line of its own and ends once the target has
// finished with the drop: the text is asked for after the release, so the
// source stays until the target says it is done (XdndFinished).
//
//   vidrol_gui_drag TITLE X Y TEXT

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
}

// The target's word that it is done with the drop.
class Befejezes : public QAbstractNativeEventFilter {
public:
    explicit Befejezes(xcb_connection_t* c) : finished_(atom(c, "XdndFinished")) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE
            && reinterpret_cast<const xcb_client_message_event_t*>(ev)->type == finished_) {
            kesz = true;
            if (vege)
                vege();
        }
        return false;
    }
    bool kesz = false;
    std::function<void()> vege;

private:
    xcb_atom_t finished_;
};

class Forras : public QLabel {
public:
    Forras(const QString& szoveg, Befejezes& befejezes)
        : QLabel(szoveg.left(40)), szoveg_(szoveg), befejezes_(befejezes)
    {
        setMargin(16);
        setFrameShape(QFrame::Box);
    }

protected:
    void mousePressEvent(QMouseEvent* ev) override
    {
        if (ev->button() == Qt::LeftButton)
            nyomva_ = ev->position().toPoint();
    }

    void mouseMoveEvent(QMouseEvent* ev) override
    {
        if (!(ev->buttons() & Qt::LeftButton) || huzva_
            || (ev->position().toPoint() - nyomva_).manhattanLength() < QApplication::startDragDistance())
            return;
        huzva_ = true;
        auto* adat = new QMimeData;
        adat->setText(szoveg_);
        auto* drag = new QDrag(this);
        drag->setMimeData(adat);
        const Qt::DropAction tett = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        const char* szo = tett == Qt::CopyAction ? "copy" : tett == Qt::MoveAction ? "move" : "ignore";
        const auto kiir = [szo] {
            std::printf("%s\n", szo);
            std::fflush(stdout);
            QApplication::quit();
        };
        // A drop nobody took needs no answer.
        if (tett == Qt::IgnoreAction || befejezes_.kesz)
            kiir();
        else
            befejezes_.vege = kiir;
    }

private:
    QString szoveg_;
    Befejezes& befejezes_;
    QPoint nyomva_;
    bool huzva_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s TITLE X Y TEXT\n", argv[0]);
        return 2;
    }
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) {
        std::fprintf(stderr, "%s: an X display is needed\n", argv[0]);
        return 2;
    }
    Befejezes befejezes(x11->connection());
    app.installNativeEventFilter(&befejezes);
    Forras ablak(QString::fromUtf8(argv[4]), befejezes);
    ablak.setWindowTitle(QString::fromUtf8(argv[1]));
    ablak.move(QString::fromUtf8(argv[2]).toInt(), QString::fromUtf8(argv[3]).toInt());
    ablak.show();
    return app.exec();
}
