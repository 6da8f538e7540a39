#pragma once

#include <QDate>
#include <QLineEdit>

#include "platform/ui/Widgets.h"

class QCalendarWidget;

// The date picker of the forms: a date shown as yyyy.mm.dd and typed as it
// is shown ("2026.01.31", also "2026.1.31"); the button at its end (or
// Alt+Down, F4) opens a calendar.
//
// - The first key typed after the focus arrives (the window's first focus,
//   Tab, a shortcut, a click, a second click) or after the date is set by
//   code replaces the whole date, which is shown selected; the cursor
//   keys, Home, End, Backspace and Delete edit it in place.
// - The text is typed as a whole, not by parts: a full part does not move
//   on by itself and a typed "." is just a character. Digits and dots are
//   always taken; other characters are dropped. A paste (the paste keys,
//   the context menu, the middle button, a drop where it falls) that names
//   a date ("2026-03-15", "2026.03.15 14:30") puts that date in place of
//   the text, as yyyy.mm.dd; any other is typed so: its digits and dots.
//   A drop is a copy (its source keeps the text); the focus stays.
// - date() is the date the text reads as; invalid when it reads as none.
//   Leaving the field shows a readable date as yyyy.mm.dd; an unreadable
//   text stays as typed, never made into another date.
namespace ui {

class DateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    QDate date() const;
    void setDate(const QDate& d);

    // Opens the calendar under the field at the date shown (today's month
    // when the text reads as none).
    void showCalendar();

protected:
    void keyPressEvent(QKeyEvent* ev) override;
    void focusInEvent(QFocusEvent* ev) override;
    void focusOutEvent(QFocusEvent* ev) override;
    void mousePressEvent(QMouseEvent* ev) override;
    void mouseReleaseEvent(QMouseEvent* ev) override;
    void mouseDoubleClickEvent(QMouseEvent* ev) override;
    void contextMenuEvent(QContextMenuEvent* ev) override;
    void dragEnterEvent(QDragEnterEvent* ev) override;
    void dragMoveEvent(QDragMoveEvent* ev) override;
    void dropEvent(QDropEvent* ev) override;

private:
    void beillesztes(const QString& vagolap);

    bool voltFokusz_ = false;   // the field has had the focus once
    TypeOver felulir_;
    QCalendarWidget* naptar_ = nullptr;
};

} // namespace ui
