#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

namespace tools {

// The program's one error window: a caption, the message, the engine's
// own words (shown only when there are any) and the list of the commands
// that failed while the program runs.
class frmhiba : public QDialog {
    Q_OBJECT
public:
    explicit frmhiba(QWidget* parent = nullptr);

    QLabel* labuzenet;
    QLabel* labreszletek;
    QListWidget* lsthibak;
    QPushButton* cmdOK;
};

// The window, made at its first use.
frmhiba& hibaAblak();

// Shows the error window modally with source as its caption, message as
// its text and detail (the engine's words, may be empty) under it.
void hibauzenet(const QString& source, const QString& message, const QString& detail = QString());

// A failed command: the window with the error's source and description,
// then once more with the command added to its list.
void hibaParanccsal(const QString& source, const QString& message, const QString& command,
                    const QString& detail = QString());

// How the window is shown (exec() unless a test puts another in place;
// an empty one restores it).
void setHibaAblakMegjelenites(std::function<void(frmhiba&)> megjelenites);

} // namespace tools
