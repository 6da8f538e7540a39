// Dates and moments as the engines and the forms write them, and today
// (or the day a test pinned).

#include "Dates.h"

#include <QRegularExpression>

namespace ado {
namespace {

// One process-wide day, where an invalid QDate means nothing is pinned.
QDate& pinned()
{
    static QDate d;
    return d;
}

} // namespace

QDate parseDate(const QString& text)
{
    // The engines' own yyyy-MM-dd read by hand: a result may hold many.
    if (text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-') {
        // The fast path for `2022-01-31` fills n with {2022, 1, 31}. A non-digit stops the loop
        // and falls through to the regular expression. Out-of-range parts give an invalid QDate.
        int n[3] = {0, 0, 0};
        bool digits = true;
        for (int i = 0, part = 0; i < 10 && digits; ++i) {
            if (i == 4 || i == 7) {
                ++part;
                continue;
            }
            const char16_t c = text.at(i).unicode();
            digits = c >= u'0' && c <= u'9';
            n[part] = n[part] * 10 + (c - u'0');
        }
        if (digits)
            return QDate(n[0], n[1], n[2]);
    }
    // The back-reference `\2` forces the same separator both times, so `2022. 1. 31.` matches but
    // `2022.01-31` does not.
    static const QRegularExpression re(QStringLiteral(R"(^(\d{4})(\. ?|-|/)(\d{1,2})\2(\d{1,2})\.?$)"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch())
        return QDate();
    return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
}

QDateTime parseDateTime(const QString& text)
{
    const QString t = text.trimmed();
    // A text that is only a date becomes midnight of that day.
    if (const QDate d = parseDate(t); d.isValid())
        return QDateTime(d, QTime(0, 0));
    static const QRegularExpression re(QStringLiteral(R"(^(.+?)[ T](\d{1,2}):(\d{2})(?::(\d{2})(\.\d+)?)?$)"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch())
        return QDateTime();
    const QDate d = parseDate(m.captured(1));
    // A fraction of `.5` gives 500 ms. A fraction of `.9996` rounds to 1000 and is held at 999,
    // which keeps the time valid.
    const int ms = m.capturedLength(5) > 0 ? qMin(qRound(m.captured(5).toDouble() * 1000), 999) : 0;
    const QTime tm(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), ms);
    if (!d.isValid() || !tm.isValid())
        return QDateTime();
    return QDateTime(d, tm);
}

QDate dateOf(const QString& text)
{
    // A plain date needs no moment (and no look at the time zone).
    if (const QDate d = parseDate(text); d.isValid())
        return d;
    return parseDateTime(text).date();
}

QDate dateOf(const QVariant& value)
{
    // Null and invalid variants, like unlisted types, yield an invalid date.
    if (!value.isValid() || value.isNull())
        return QDate();
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate();
    case QMetaType::QDateTime:
        return value.toDateTime().date();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return dateOf(value.toString());
    default:
        return QDate();
    }
}

QDate today()
{
    return pinned().isValid() ? pinned() : QDate::currentDate();
}

// Keeping the previous pin lets nested guards restore in reverse order; pinning an invalid day
// falls back to the system date.
PinnedToday::PinnedToday(const QDate& day) : previous_(pinned())
{
    pinned() = day;
}

PinnedToday::~PinnedToday()
{
    pinned() = previous_;
}

} // namespace ado
