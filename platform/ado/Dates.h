#pragma once

// Dates written as text, read in one place: the server's 'yyyy.mm.dd', ISO
// 'yyyy-mm-dd' and the Hungarian short format 'yyyy. mm. dd.'.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace ado {

// Year, month and day (one or two digits each) separated by ".", ". ", "-"
// or "/" (the same separator both times), an optional closing "."; blanks
// around are ignored. Invalid for anything else, "" included.
QDate parseDate(const QString& text);
// A date as parseDate reads it, alone (midnight) or followed by " " or "T"
// and a time hh:mm, hh:mm:ss or hh:mm:ss.fff (a longer fraction is cut to
// milliseconds).
QDateTime parseDateTime(const QString& text);
// The day of a text holding a date or a moment ("2022.01.31 23:59:59").
QDate dateOf(const QString& text);
// The day of a date, a moment or a text as dateOf reads it; invalid for
// anything else.
QDate dateOf(const QVariant& value);

// Today: the system's date, or the one a test pinned.
QDate today();

// Pins today() for the guard's lifetime (tests that need a given day).
class PinnedToday {
public:
    explicit PinnedToday(const QDate& day);
    ~PinnedToday();
    PinnedToday(const PinnedToday&) = delete;
    PinnedToday& operator=(const PinnedToday&) = delete;

private:
    QDate previous_;
};

} // namespace ado
