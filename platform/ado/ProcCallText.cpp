// Procedure calls written as text, turned into parameterised calls. Only
// literal arguments are accepted; anything else refuses the whole text.

#include "Internal.h"

#include "platform/money/Money.h"

namespace ado::detail {
namespace {

// Only ASCII letters and "_" start a name, so a name that begins with any other letter is not
// taken as a name at all.
bool isIdentStart(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

// Digits may follow but not lead; literal() also uses this to reject a number glued to letters.
bool isIdentChar(QChar c)
{
    return isIdentStart(c) || (c >= u'0' && c <= u'9');
}

// A cursor over the call text. It keeps a reference to the string, so the string must outlive the
// parser, as sql does in parseProcedureCall.
class Parser {
public:
    explicit Parser(const QString& s) : s_(s) {}

    void skipSpace()
    {
        while (pos_ < s_.size() && s_.at(pos_).isSpace())
            ++pos_;
    }
    bool atEnd() const { return pos_ >= s_.size(); }
    // At the end this gives a null QChar, which equals none of the characters the callers compare
    // with, so expect() and the checks simply fail there.
    QChar peek() const { return atEnd() ? QChar() : s_.at(pos_); }

    // Returns an empty string and leaves the position unchanged when no name starts here; callers
    // take empty as "no name".
    QString identifier()
    {
        if (atEnd() || !isIdentStart(peek()))
            return QString();
        const qsizetype start = pos_;
        while (pos_ < s_.size() && isIdentChar(s_.at(pos_)))
            ++pos_;
        return s_.mid(start, pos_ - start);
    }

    // A literal: 'text' (doubled quotes inside), N'text', a number, NULL.
    bool literal(QVariant& out)
    {
        if (atEnd())
            return false;
        QChar c = peek();
        // The N prefix is taken only when a quote follows it directly, so a word like NULL still
        // reaches the keyword check below. N'abc' and 'abc' both give "abc".
        if ((c == u'N' || c == u'n') && pos_ + 1 < s_.size() && s_.at(pos_ + 1) == u'\'') {
            ++pos_;
            c = peek();
        }
        if (c == u'\'') {
            ++pos_;
            QString text;
            while (true) {
                if (atEnd())
                    return false;   // unterminated
                const QChar ch = s_.at(pos_++);
                if (ch == u'\'') {
                    // Two quotes in a row stand for one: 'It''s' gives It's.
                    if (!atEnd() && peek() == u'\'') {
                        text += u'\'';
                        ++pos_;
                        continue;
                    }
                    break;
                }
                text += ch;
            }
            out = text;
            return true;
        }
        // A sign or a dot alone has no digits and is refused, so "+" and "." are not numbers.
        if (c == u'+' || c == u'-' || c == u'.' || c.isDigit()) {
            const qsizetype start = pos_;
            if (c == u'+' || c == u'-')
                ++pos_;
            qsizetype digits = 0;
            bool dot = false;
            while (!atEnd()) {
                const QChar ch = peek();
                if (ch >= u'0' && ch <= u'9') {
                    ++digits;
                } else if (ch == u'.' && !dot) {
                    dot = true;
                } else {
                    break;
                }
                ++pos_;
            }
            if (digits == 0)
                return false;
            // The number must end at a non-name character, which refuses forms like 12abc and 1e5.
            if (!atEnd() && isIdentChar(peek()))
                return false;   // 12abc, 1e5
            const QString num = s_.mid(start, pos_ - start);
            bool ok = false;
            // Whole numbers become qlonglong, e.g. -12. One too large for it, such as
            // 99999999999999999999, fails here and is tried as an amount and then as a double.
            if (!dot) {
                const qlonglong n = num.toLongLong(&ok);
                if (ok) {
                    out = n;
                    return true;
                }
            }
            // An amount literal is exact; more decimals make a double.
            if (const auto m = money::Money::tryParse(num)) {
                out = m->toVariant();
                return true;
            }
            const double d = num.toDouble(&ok);
            if (!ok)
                return false;
            out = d;
            return true;
        }
        const qsizetype start = pos_;
        const QString word = identifier();
        if (word.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
            out = QVariant();
            return true;
        }
        // Any word other than NULL puts the position back, so a failed literal consumes nothing.
        pos_ = start;
        return false;
    }

    // It skips no space itself; callers call skipSpace() first.
    bool expect(QChar c)
    {
        if (peek() != c)
            return false;
        ++pos_;
        return true;
    }

    qsizetype pos() const { return pos_; }
    void setPos(qsizetype p) { pos_ = p; }

private:
    const QString& s_;
    qsizetype pos_ = 0;
};

// Every syntax refusal ends here: nothing of the call is run, and the message shows the text with
// its whitespace collapsed.
[[noreturn]] void refuse(const QString& name, const QString& sql)
{
    throw Error(QStringLiteral("A(z) %1 tárolt eljárás hívása csak állandó paramétereket kaphat "
                               "(szöveg aposztrófok között, szám vagy NULL), vesszővel elválasztva; "
                               "a hívás nem futott le: %2")
                    .arg(name, sql.simplified()),
                QStringLiteral("ado"));
}

} // namespace

// nullopt means the text is not a call of a known procedure and is left alone; a known procedure
// with unusable arguments throws instead. isProcedure decides by the bare name.
std::optional<ProcCallText> parseProcedureCall(const QString& sql,
                                               const std::function<bool(const QString&)>& isProcedure)
{
    Parser p(sql);
    p.skipSpace();
    const qsizetype start = p.pos();
    QString word = p.identifier();
    if (word.isEmpty())
        return std::nullopt;

    bool exec = false;
    if (word.compare(QLatin1String("exec"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("execute"), Qt::CaseInsensitive) == 0) {
        const qsizetype afterKeyword = p.pos();
        p.skipSpace();
        // The keyword must be followed by whitespace: "exec" alone or "exec(" is not a call.
        if (p.pos() == afterKeyword) {
            p.setPos(start);
            return std::nullopt;
        }
        exec = true;
        word = p.identifier();
        if (word.isEmpty())
            refuse(QStringLiteral("?"), sql);
    }
    // An optional owner prefix: dbo.NAME
    if (word.compare(QLatin1String("dbo"), Qt::CaseInsensitive) == 0 && p.peek() == u'.') {
        p.expect(u'.');
        word = p.identifier();
        if (word.isEmpty())
            refuse(QStringLiteral("dbo.?"), sql);
    }
    if (!isProcedure(word)) {
        // Without exec an unknown first word, e.g. select, just means ordinary SQL; after exec it
        // is an error with code 2812.
        if (exec)
            throw Error(QStringLiteral("Nincs ilyen tárolt eljárás: %1").arg(word), QStringLiteral("ado"), 2812);
        return std::nullopt;
    }

    ProcCallText call;
    call.name = word;
    const qsizetype afterName = p.pos();
    p.skipSpace();
    if (p.atEnd())
        return call;
    // Text glued to the name, as in NAME(1) or NAME;, is refused rather than ignored.
    if (p.pos() == afterName)
        refuse(word, sql);   // NAME(...), NAME;... and the like

    bool named = false;
    while (true) {
        p.skipSpace();
        Param arg;
        // "@qty = 5" gives a Param named "qty", without the "@", holding 5.
        if (p.expect(u'@')) {
            arg.name = p.identifier();
            if (arg.name.isEmpty())
                refuse(word, sql);
            p.skipSpace();
            if (!p.expect(u'='))
                refuse(word, sql);
            p.skipSpace();
            named = true;
        } else if (named) {
            refuse(word, sql);   // positional after named
        }
        if (!p.literal(arg.value))
            refuse(word, sql);
        call.args.append(arg);
        p.skipSpace();
        if (p.atEnd())
            break;
        // A trailing comma is refused as well: after it no literal is found.
        if (!p.expect(u','))
            refuse(word, sql);
    }
    return call;
}

} // namespace ado::detail
