#pragma once

#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

// The date picker of the forms: a date shown as yyyy.mm.dd and typed as it
// is shown ("2026.01.31", also "2026.1.31"), after Tab or a click into it;
// the button at its end (or Alt+Down, F4) opens a calendar.
//
// - Focus by Tab, Shift+Tab, a shortcut, code or the window's first focus
//   selects the whole date, so typing replaces it; so does the click that
//   brings the focus. A second click places the cursor.
// - The text is typed as a whole, not by parts: a full part does not move
//   on by itself and a typed "." is just a character. A character that
//   cannot lead to yyyy.m.d is dropped.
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
    void mouseReleaseEvent(QMouseEvent* ev) override;

private:
    bool voltFokusz_ = false;           // the field has had the focus once
    bool kattintasraKijelol_ = false;   // the focus came by a click: its release selects
    QCalendarWidget* naptar_ = nullptr;
};

} // namespace ui
