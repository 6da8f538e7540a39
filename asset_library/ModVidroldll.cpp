/*
 * Shared helpers of the library: a per-thread State that holds the connection, the user's locale
 * characters and the company name, plus text, number and date converters that read those
 * characters. computeLocaleCharacters must run before SqlDatum, SqlSzam and SzamErtek, because
 * these three take DatumJel, TizedesJel and EzresJel from the State. kapcsolat and the
 * ErtekLekerdezes overloads reach the database through the State's connection pointer, which the
 * main program sets. Every query overload goes through lookup, which reports failures in a message
 * box. BillentyuKuldes turns a key text into virtual-key events.
 */
#include "ModVidroldll.h"
#include "NumberText.h"

#include "platform/ado/Connection.h"
#include "platform/money/Money.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <optional>

namespace ModVidroldll {

State& state()
{
    // thread_local gives each thread its own State, so a connection set on one thread is not seen
    // by another.
    thread_local State s;
    return s;
}

namespace {

std::optional<QLocale>& localeOverride()
{
    // Empty until setUserLocale is called; while it is empty, userLocale falls back to the default
    // QLocale.
    thread_local std::optional<QLocale> l;
    return l;
}

} // namespace

QLocale userLocale()
{
    return localeOverride() ? *localeOverride() : QLocale();
}

void setUserLocale(const QLocale& locale)
{
    localeOverride() = locale;
}

void resetUserLocale()
{
    localeOverride().reset();
}

void computeLocaleCharacters()
{
    const QLocale loc = userLocale();
    State& s = state();
    // The characters are read from the locale when this runs; a later locale change reaches the
    // State only when this runs again.
    s.EzresJel = loc.groupSeparator();
    s.TizedesJel = loc.decimalPoint();

    // The short date without its digits, cut to a third of its length:
    // "2022.03.07." gives ".", "2022. 03. 07." gives ". ", "3/7/22" gives "/".
    QString rest = loc.toString(QDate::currentDate(), QLocale::ShortFormat);
    rest.removeIf([](QChar c) { return c.isDigit(); });
    const int n = int(std::nearbyint(rest.size() / 3.0));
    s.DatumJel = rest.left(n);
}

ado::Connection& kapcsolat()
{
    // Only the pointer is checked, not whether the connection is open.
    if (!state().AktKapcsolat)
        throw ado::Error(QStringLiteral("Nincs adatbázis-kapcsolat."), QStringLiteral("Vidroldllproj"));
    return *state().AktKapcsolat;
}

void VallalatnevBetoltes()
{
    State& s = state();
    // Cleared first, so a missing connection, an empty table or a failed query all leave the name
    // empty rather than keeping a previous one.
    s.AktVallalatnev.clear();
    if (!s.AktKapcsolat || !s.AktKapcsolat->isOpen())
        return;
    try {
        ado::Recordset rs = s.AktKapcsolat->execute(QStringLiteral("select vallnev from x_vallalat"));
        // Only the first row's first column is used; any further rows are ignored.
        if (rs.recordCount() > 0)
            s.AktVallalatnev = rs.value(0).toString().trimmed();
    } catch (...) {
        // A database without the company table prints reports without a name.
    }
}

QString Csere(const QString& text, const QString& mit, const QString& mire, int kezdo, int db)
{
    // Equal search and replacement texts return the input untouched; an empty search text is
    // treated as a single blank.
    if (mit == mire)
        return text;
    const QString what = mit.isEmpty() ? QStringLiteral(" ") : mit;
    // kezdo: the occurrence to start with (1 = the first); db: how many to
    // replace, 0 or less for all of them.
    QString out;
    int from = 0;
    int seen = 0;
    int replaced = 0;
    while (true) {
        // Each pass searches from the end of the last occurrence, so occurrences never overlap.
        // Example: Csere("a-b-c-d","-","+",2,1) keeps the first "-", replaces the second, then
        // stops because db is reached and appends "c-d", giving "a-b+c-d".
        const int at = text.indexOf(what, from);
        if (at < 0 || (db > 0 && replaced >= db))
            break;
        ++seen;
        out += text.mid(from, at - from);
        // Occurrences before the kezdo-th are copied back unchanged.
        if (seen >= kezdo) {
            out += mire;
            ++replaced;
        } else {
            out += what;
        }
        from = at + what.size();
    }
    out += text.mid(from);
    return out;
}

QString SqlDatum(const QVariant& ertek, int flag)
{
    // Flag 1 gives the first second of the day and any other flag the last, so one date written
    // with each flag spans that whole day.
    const QString ido = flag == 1 ? QStringLiteral("00:00:00") : QStringLiteral("23:59:59");
    if (!ertek.isValid() || ertek.isNull())
        return QString();
    QString datum;
    switch (ertek.typeId()) {
    case QMetaType::QString:
        // A text is taken as typed, its date separators turned into dots.
        if (ertek.toString().trimmed().isEmpty())
            return QString();
        // Field order stays as typed and only the separators change: with DatumJel "/", the text
        // "yyyy/mm/dd" becomes "yyyy.mm.dd".
        datum = Csere(ertek.toString(), state().DatumJel, QStringLiteral("."), 1, 0);
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime: {
        // A date is written year.month.day whatever the user's short format.
        const QDate d = ertek.typeId() == QMetaType::QDate ? ertek.toDate() : ertek.toDateTime().date();
        if (!d.isValid())
            return QString();
        datum = d.toString(QStringLiteral("yyyy.MM.dd"));
        break;
    }
    default:
        return QString();
    }
    // left(10) keeps the ten characters of a yyyy.mm.dd date and drops any time part that a typed
    // text carried.
    return datum.left(10) + QLatin1Char(' ') + ido;
}

QString SqlSzam(const QString& text)
{
    const State& s = state();
    // Example with TizedesJel "." and EzresJel ",": "1,234.5" passes Csere unchanged, then loses
    // its comma and becomes "1234.5".
    QString t = Csere(text, s.TizedesJel, QStringLiteral("."), 1, 0);
    if (!s.EzresJel.isEmpty())
        t.remove(s.EzresJel);
    t.remove(QLatin1Char(' '));
    t = t.trimmed();
    // A blank or empty input yields "0", so an empty field still produces a number.
    return t.isEmpty() ? QStringLiteral("0") : t;
}

namespace detail {

// The leading number of a text: blanks, tabs and line feeds skipped
// wherever they stand, a sign, digits with one decimal point, an exponent
// (E or D); "&H" and "&O" introduce hexadecimal and octal whole numbers.
double leadingNumber(const QString& text)
{
    QString t;
    t.reserve(text.size());
    for (QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            t += c;

    // After the &H or &O prefix, digits are read until the first one outside the base; the loop
    // also stops once the value passes 32 bits.
    if (t.size() >= 2 && t[0] == QLatin1Char('&')) {
        const QChar kind = t[1].toUpper();
        const int base = kind == QLatin1Char('H') ? 16 : kind == QLatin1Char('O') ? 8 : 0;
        if (base) {
            // Example: "&HFFFF" gives 65535, which the 16-bit cast returns as -1; "&H10000" gives
            // 65536, which is returned as is.
            qint64 v = 0;
            int i = 2;
            for (; i < t.size(); ++i) {
                const int digit = QString(t[i]).toInt(nullptr, base);
                const bool ok = base == 16 ? t[i].isDigit() || QStringLiteral("abcdefABCDEF").contains(t[i])
                                           : (t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('7'));
                if (!ok)
                    break;
                v = v * base + digit;
                if (v > 0xFFFFFFFFLL)
                    break;
            }
            // Up to four hex digits is a 16-bit value, up to eight a 32-bit one.
            if (v <= 0xFFFF)
                return double(qint16(quint16(v)));
            return double(qint32(quint32(v)));
        }
    }

    int i = 0;
    QString num;
    if (i < t.size() && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')))
        num += t[i++];
    bool digits = false;
    bool point = false;
    for (; i < t.size(); ++i) {
        // Only ASCII digits count, and a second point ends the number: "-12.5.3" reads as -12.5.
        if (t[i].isDigit() && t[i].unicode() < 128) {
            num += t[i];
            digits = true;
        } else if (t[i] == QLatin1Char('.') && !point) {
            num += t[i];
            point = true;
        } else {
            break;
        }
    }
    // A sign or a point with no digit, or no number at all, yields 0.
    if (!digits)
        return 0.0;
    if (i < t.size() && (t[i].toUpper() == QLatin1Char('E') || t[i].toUpper() == QLatin1Char('D'))) {
        QString exp = QStringLiteral("e");
        int j = i + 1;
        if (j < t.size() && (t[j] == QLatin1Char('+') || t[j] == QLatin1Char('-')))
            exp += t[j++];
        bool expDigits = false;
        for (; j < t.size() && t[j].isDigit() && t[j].unicode() < 128; ++j) {
            exp += t[j];
            expDigits = true;
        }
        // An exponent without digits is dropped: "1e" reads as 1, and "-12.5D3x" reads as -12500.
        if (expDigits)
            num += exp;
    }
    bool ok = false;
    const double v = num.toDouble(&ok);
    return ok ? v : 0.0;
}

} // namespace detail

double SzamErtek(const QString& text)
{
    const State& s = state();
    // Commas become points first, then the locale's decimal character does, and then the group
    // separator is removed. With TizedesJel "," and EzresJel " ", "12,5 kg" becomes "12.5kg" and
    // reads as 12.5.
    QString t = Csere(text, QStringLiteral(","), QStringLiteral("."), 1, 0);
    t = Csere(t, s.TizedesJel, QStringLiteral("."), 1, 0);
    if (!s.EzresJel.isEmpty())
        t.remove(s.EzresJel);
    return detail::leadingNumber(t);
}

void UzenetAblak(const QString& prompt, const QString& title)
{
    ui::Message m;
    m.title = title;
    m.text = prompt;
    m.buttons = QMessageBox::Ok;
    ui::show(m);
}

QVariant Kisebb(const QVariant& a, const QVariant& b)
{
    const auto isNumber = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        case QMetaType::Long: case QMetaType::ULong: case QMetaType::Char: case QMetaType::UChar:
        case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    bool less;
    // Two money values compare as money, numbers and money mixed compare as doubles, and anything
    // else compares as text.
    if (money::Money::isMoney(a) && money::Money::isMoney(b))
        less = a.value<money::Money>() < b.value<money::Money>();
    else if ((isNumber(a) || money::Money::isMoney(a)) && (isNumber(b) || money::Money::isMoney(b)))
        less = a.toDouble() < b.toDouble();
    else
        less = a.toString() < b.toString();
    // A tie returns b: Kisebb(3, 2.5) returns 2.5, and Kisebb(2, 2) returns the second argument.
    return less ? a : b;
}

QString SzovegKozott(const QString& text, const QString& kezdo, const QString& veg)
{
    const int start = text.indexOf(kezdo);
    if (start < 0)
        return QString();
    // The text after the first kezdo is searched for veg: ("a[b]c","[","]") gives "b", and
    // ("a[bc","[","]") gives "bc".
    const QString rest = text.mid(start + kezdo.size());
    const int end = rest.indexOf(veg);
    return end < 0 ? rest : rest.left(end);
}

namespace {

QVariant lookup(const QString& sql, const std::function<QVariant(const ado::Recordset&)>& pick,
                const ado::Params& params)
{
    QVariant result;
    try {
        // kapcsolat throws when no connection is set, and that error also ends in the message box.
        ado::Recordset rs = kapcsolat().execute(sql, params);
        // No row gives the text "nincs", which callers can tell apart from the invalid QVariant
        // returned after a failure.
        if (rs.recordCount() <= 0) {
            result = QStringLiteral("nincs");
        } else {
            rs.moveFirst();
            result = pick(rs);
        }
    } catch (const ado::Error& e) {
        ui::Message m;
        m.title = e.source() + QLatin1Char(' ') + result.toString();
        m.text = e.description();
        m.icon = QMessageBox::Critical;
        m.buttons = QMessageBox::Ok;
        ui::show(m);
    } catch (const std::exception& e) {
        ui::Message m;
        m.title = QStringLiteral("Vidroldllproj ") + result.toString();
        m.text = QString::fromUtf8(e.what());
        m.icon = QMessageBox::Critical;
        m.buttons = QMessageBox::Ok;
        ui::show(m);
    }
    return result;
}

} // namespace

QVariant ErtekLekerdezes(const QString& sql, const QString& field)
{
    return ErtekLekerdezes(sql, field, ado::Params());
}

QVariant ErtekLekerdezes(const QString& sql, const QString& field, const ado::Params& params)
{
    // The lambda holds field by reference; lookup calls it before returning, while field is still
    // alive.
    return lookup(sql, [&](const ado::Recordset& rs) { return rs.field(field).value(); }, params);
}

QVariant ErtekLekerdezes(const QString& sql, int field, const ado::Params& params)
{
    return lookup(sql, [&](const ado::Recordset& rs) { return rs.field(field).value(); }, params);
}

void BillentyuKuldes(const QString& keys)
{
    if (keys.isEmpty())
        return;
    QList<ui::VirtualKeyEvent> events;
    const auto pressAndRelease = [&events](int vk) {
        events.append({QEvent::KeyPress, vk});
        events.append({QEvent::KeyRelease, vk});
    };
    // A text containing "{" is one named key, optionally after a single prefix character. The
    // first character is dropped whenever it is not "{", even when it is not a known prefix.
    if (keys.contains(QLatin1Char('{'))) {
        int modifier = 0;
        QString rest = keys;
        if (keys[0] != QLatin1Char('{')) {
            switch (keys[0].unicode()) {
            case '+': modifier = 16; break;
            case '^': modifier = 17; break;
            case '%': modifier = 18; break;
            default: break;
            }
            // The prefix's key is pressed before the named key and released after it.
            if (modifier)
                events.append({QEvent::KeyPress, modifier});
            rest = keys.mid(1);
        }
        // The names this routine knows, with their virtual-key codes.
        static const QList<QPair<QString, int>> names = {
            {QStringLiteral("{down}"), 40}, {QStringLiteral("{up}"), 38},     {QStringLiteral("{del}"), 46},
            {QStringLiteral("{right}"), 39}, {QStringLiteral("{left}"), 37},  {QStringLiteral("{home}"), 36},
            {QStringLiteral("{end}"), 35},   {QStringLiteral("{tab}"), 9},    {QStringLiteral("{enter}"), 13},
            {QStringLiteral("{return}"), 13},
        };
        const QString lower = rest.toLower();
        for (const auto& [name, vk] : names) {
            // The whole remainder must equal one name, ignoring case: "{TAB}" matches, while
            // "{tab}{tab}" or an unknown name sends only the prefix press and release.
            if (lower == name) {
                pressAndRelease(vk);
                break;
            }
        }
        if (modifier)
            events.append({QEvent::KeyRelease, modifier});
    } else {
        // Each character's 8-bit code is taken as a virtual-key code.
        for (char c : keys.toLatin1())
            pressAndRelease(static_cast<unsigned char>(c));
    }
    // All events go out in one call, in the order they were collected.
    ui::sendVirtualKeys(events);
}

} // namespace ModVidroldll
