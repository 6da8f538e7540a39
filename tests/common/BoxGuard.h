#pragma once

#include "platform/ui/Messages.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace testui {

// Closes every message box still open when the time is up: a real box left
// open would block the run.
class BoxGuard {
public:
    explicit BoxGuard(int milliseconds = 10000)
    {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (ui::isMessageBox(w))
                    w->close();
        });
        timer_.start(milliseconds);
    }

private:
    QTimer timer_;
};

} // namespace testui
