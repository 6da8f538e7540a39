// The input field: keys raised before the field acts, the field check on
// leaving, number display by pattern.

#include "uctlTrusol.h"

#include "platform/flexgrid/FlexGrid.h"
#include "platform/reports/ValueFormat.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Paste.h"
#include "platform/ui/Widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>

namespace trusol {

uctlTrusol::uctlTrusol(QWidget* parent)
    : QLineEdit(parent), hatterSzin_(flexgrid::kWindow), aktivSzin_(flexgrid::kWindow), inaktivSzin_(flexgrid::kWindow)
{
    QFont f(QStringLiteral("Courier New"));
    f.setPointSizeF(9.75);
    f.setBold(true);
    setFont(f);
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t == ertek_)
            return;
        ertek_ = t;
        emit ErtekValtozott();
    });
}

uctlTrusol::~uctlTrusol()
{
    qApp->removeEventFilter(this);
}

QString uctlTrusol::Text() const
{
    return ertek_;
}

void uctlTrusol::setText(const QString& t)
{
    if (t == ertek_) {
        kijelzes();
        return;
    }
    ertek_ = t;
    kijelzes();
    if (datum())
        felulir_.arm(this);
    emit ErtekValtozott();
}

void uctlTrusol::setU_tipus(const QString& t)
{
    tipus_ = t;
    kijelzes();
}

void uctlTrusol::setU_kformat(const QString& f)
{
    kformat_ = f;
    kijelzes();
}

void uctlTrusol::setU_hossz(qint16 h)
{
    hossz_ = h;
    automeretezes();
}

void uctlTrusol::setU_automeret(bool b)
{
    automeret_ = b;
    automeretezes();
}

void uctlTrusol::automeretezes()
{
    if (!automeret_ || hossz_ <= 0)
        return;
    const QFontMetrics fm = fontMetrics();
    const QMargins m = textMargins();
    QStyleOptionFrame opt;
    initStyleOption(&opt);
    // The line edit's own inner margins: 2 pixels each side.
    const QSize kell = style()->sizeFromContents(
        QStyle::CT_LineEdit, &opt, QSize(fm.horizontalAdvance(QString(hossz_, u'0')) + 4 + m.left() + m.right(), height()),
        this);
    resize(kell.width(), height());
}

void uctlTrusol::changeEvent(QEvent* ev)
{
    QLineEdit::changeEvent(ev);
    if (ev->type() == QEvent::FontChange)
        automeretezes();
}

void uctlTrusol::setAlignmentCode(qint16 a)
{
    alignment_ = a;
    setAlignment(a == 1 ? Qt::AlignRight | Qt::AlignVCenter
                        : a == 2 ? Qt::AlignHCenter | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
}

void uctlTrusol::setHatterSzin(quint32 c)
{
    hatterSzin_ = c;
    // The colour is the enabled field's; a disabled field keeps the
    // platform's disabled colours, so it looks disabled.
    const QPalette app = QApplication::palette();
    QPalette p = palette();
    const QColor szin = flexgrid::toColor(c, app);
    p.setColor(QPalette::Active, QPalette::Base, szin);
    p.setColor(QPalette::Inactive, QPalette::Base, szin);
    p.setColor(QPalette::Disabled, QPalette::Base, app.color(QPalette::Disabled, QPalette::Base));
    setPalette(p);
}

void uctlTrusol::setU_aktivhatszin(quint32 c)
{
    aktivSzin_ = c;
    szinezes();
}

void uctlTrusol::setU_inaktivhatszin(quint32 c)
{
    inaktivSzin_ = c;
    szinezes();
}

void uctlTrusol::szinezes()
{
    setHatterSzin(hasFocus() ? aktivSzin_ : inaktivSzin_);
}

int uctlTrusol::Left() const { return int(ui::pixelsToTwipsX(x())); }
int uctlTrusol::Top() const { return int(ui::pixelsToTwipsY(y())); }
int uctlTrusol::Width() const { return int(ui::pixelsToTwipsX(width())); }
int uctlTrusol::Height() const { return int(ui::pixelsToTwipsY(height())); }
void uctlTrusol::setLeft(int twips) { move(ui::twipsToPixelsX(twips), y()); }
void uctlTrusol::setTop(int twips) { move(x(), ui::twipsToPixelsY(twips)); }
void uctlTrusol::setWidth(int twips) { resize(qMax(0, ui::twipsToPixelsX(twips)), height()); }
void uctlTrusol::setHeight(int twips) { resize(width(), qMax(0, ui::twipsToPixelsY(twips))); }

bool uctlTrusol::szam() const
{
    return tipus_.isEmpty() || tipus_.compare(u"n", Qt::CaseInsensitive) == 0;
}

QString uctlTrusol::formazott() const
{
    if (!szam() || kformat_.isEmpty() || ertek_.trimmed().isEmpty())
        return ertek_;
    QString t = ertek_.trimmed();
    t.remove(u' ');
    t.replace(tiz_, QStringLiteral("."));
    t.replace(u',', u'.');
    // An amount (at most two decimals) is shown exactly; a double keeps
    // 15 to 16 digits only.
    if (const std::optional<money::Money> m = money::Money::tryParse(t))
        return reports::formatNumber(*m, kformat_);
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? reports::formatNumber(v, kformat_) : ertek_;
}

void uctlTrusol::kijelzes()
{
    const QString shown = hasFocus() ? ertek_ : formazott();
    if (QLineEdit::text() == shown)
        return;
    QLineEdit::setText(shown);
    // A number shown by its pattern, wider than the field, shows its start.
    if (shown != ertek_)
        setCursorPosition(0);
}

bool uctlTrusol::karakterElfogadhato(QChar ch) const
{
    if (szam())
        return ch.isDigit() || ch == u'-' || ch == u'+' || ch == u' ' || ch == tiz_.at(0) || ch == u',' || ch == u'.';
    if (datum())
        return ch.isDigit() || ch == u'.';
    return true;
}

// The input pattern of a number field: the decimals it allows.
bool uctlTrusol::mintaMegfelel(const QString& t) const
{
    if (bformat_.isEmpty() || !szam())
        return true;
    const qsizetype pont = bformat_.indexOf(u'.');
    int megengedett = 0;
    if (pont >= 0)
        for (qsizetype i = pont + 1; i < bformat_.size(); ++i)
            if (bformat_.at(i) == u'0' || bformat_.at(i) == u'#')
                ++megengedett;
    qsizetype jel = -1;
    for (qsizetype i = 0; i < t.size(); ++i) {
        if (t.at(i) == tiz_.at(0) || t.at(i) == u',' || t.at(i) == u'.') {
            if (jel >= 0)
                return false;
            jel = i;
        }
    }
    if (jel < 0)
        return true;
    if (megengedett == 0)
        return false;
    int tizedes = 0;
    for (qsizetype i = jel + 1; i < t.size(); ++i)
        if (t.at(i).isDigit())
            ++tizedes;
    return tizedes <= megengedett;
}

// The text with ch typed in place of [tol, tol + kijelolt), or a null
// text when the field refuses it: by its kind, its length or its pattern.
QString uctlTrusol::gepelve(const QString& szoveg, int tol, int kijelolt, const QString& ch) const
{
    if (!karakterElfogadhato(ch.at(0)))
        return QString();
    if (hossz_ > 0 && szoveg.size() - kijelolt + ch.size() > hossz_)
        return QString();
    QString uj = szoveg;
    uj.replace(tol, kijelolt, ch);
    if (!mintaMegfelel(uj))
        return QString();
    return uj;
}

void uctlTrusol::keyPressEvent(QKeyEvent* ev)
{
    qint16 code = flexgrid::virtualKey(ev);
    if (code != 0) {
        emit BillentyuLenyomva(code, flexgrid::shiftState(ev->modifiers()));
        if (code == 0) {
            ev->accept();
            return;
        }
    }
    if (datum())
        felulir_.key(this, ev);
    if (const std::optional<QString> vagolap = ui::pasteKeyText(ev)) {
        beillesztes(*vagolap);
        ev->accept();
        return;
    }
    const QString s = ev->text();
    const bool karakter = !s.isEmpty() && s.at(0).unicode() >= 32 && s.at(0).unicode() != 127
                          && !(ev->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (karakter) {
        qint16 ascii = qint16(s.at(0).unicode());
        emit BillentyuLeutve(ascii);
        const int tol = hasSelectedText() ? selectionStart() : cursorPosition();
        if (ascii == 0 || !szerkesztheto_
            || gepelve(QLineEdit::text(), tol, int(selectedText().size()), QString(QChar(char16_t(ascii)))).isNull()) {
            ev->accept();
            return;
        }
        if (ascii != s.at(0).unicode()) {
            insert(QString(QChar(char16_t(ascii))));
            ev->accept();
            return;
        }
    } else if (!szerkesztheto_ && (ev->key() == Qt::Key_Backspace || ev->key() == Qt::Key_Delete
                                   || ev->matches(QKeySequence::Cut) || ev->matches(QKeySequence::Undo)
                                   || ev->matches(QKeySequence::Redo))) {
        ev->accept();
        return;
    }
    QLineEdit::keyPressEvent(ev);
}

// A paste is typed: each character of the text in turn as its key would
// type it at the cursor, BillentyuLeutve raised for it, until the field is
// full; what the field refuses is left out. The characters taken go in as
// one edit, so ErtekValtozott is raised once; nothing taken changes nothing.
// A date field takes a text that names a date as that date, in place of
// its text. A number field takes a number whole or not at all: a text that
// is no number, or one the field refuses a character of (a decimal part
// beyond its pattern, more characters than its length), changes nothing,
// raises no key event and rings the bell.
void uctlTrusol::beillesztes(const QString& vagolap)
{
    if (!szerkesztheto_)
        return;
    QString forras = ui::pastedLine(vagolap);
    bool egesz = datum() && felulir_.armed();   // the whole text replaced
    bool mindet = false;                        // all of it or nothing
    if (datum()) {
        const QString nap = ui::pastedDate(forras);
        if (!nap.isNull()) {
            forras = nap;
            egesz = true;
        }
    } else if (szam()) {
        const std::optional<QString> n = ui::pastedNumber(forras);
        if (!n) {
            if (!forras.trimmed().isEmpty())
                ui::beep();
            return;
        }
        forras = *n;
        mindet = true;
    }
    const QString szoveg = QLineEdit::text();
    const int tol = egesz ? 0 : hasSelectedText() ? selectionStart() : cursorPosition();
    const int helyette = egesz ? int(szoveg.size()) : int(selectedText().size());
    // The characters taken, BillentyuLeutve raised for each when asked;
    // nullopt when all was to go in and the field refused a character.
    const auto gepel = [&](bool esemenyek) -> std::optional<QString> {
        QString uj = szoveg;
        int hely = tol, kijelolt = helyette;
        QString beirt;
        for (qsizetype i = 0; i < forras.size(); ++i) {
            if (hossz_ > 0 && uj.size() - kijelolt >= hossz_) {
                if (mindet)
                    return std::nullopt;
                break;
            }
            QString ch(forras.at(i));
            if (ch.at(0).isHighSurrogate() && i + 1 < forras.size() && forras.at(i + 1).isLowSurrogate())
                ch += forras.at(++i);
            // A tab or another control character is no key that types.
            if (ch.at(0).unicode() < 32 || ch.at(0).unicode() == 127)
                continue;
            if (esemenyek) {
                qint16 ascii = qint16(ch.at(0).unicode());
                emit BillentyuLeutve(ascii);
                if (ascii == 0)
                    continue;
                if (char16_t(ascii) != ch.at(0).unicode())
                    ch = QString(QChar(char16_t(ascii)));
            }
            const QString proba = gepelve(uj, hely, kijelolt, ch);
            if (proba.isNull()) {
                if (mindet)
                    return std::nullopt;
                continue;
            }
            uj = proba;
            hely += int(ch.size());
            kijelolt = 0;
            beirt += ch;
        }
        return beirt;
    };
    // A number the field refuses raises no key event.
    if (mindet && !gepel(false)) {
        ui::beep();
        return;
    }
    const std::optional<QString> beirt = gepel(true);
    if (!beirt) {
        ui::beep();
        return;
    }
    if (beirt->isEmpty())
        return;
    if (datum())
        felulir_.paste(this);
    if (egesz)
        selectAll();
    ui::insertPasted(this, *beirt);
}

void uctlTrusol::contextMenuEvent(QContextMenuEvent* ev)
{
    ui::showEditMenu(this, ev, szerkesztheto_, [this](const QString& t) { beillesztes(t); });
}

void uctlTrusol::dragEnterEvent(QDragEnterEvent* ev)
{
    dragMoveEvent(ev);
}

void uctlTrusol::dragMoveEvent(QDragMoveEvent* ev)
{
    if (!ui::takesDrag(this, ev, szerkesztheto_))
        return;
    // A number goes in place of the value; a text where the cursor shows.
    if (!szam())
        QLineEdit::dragMoveEvent(ev);
    ev->setDropAction(Qt::CopyAction);
    ev->accept();
}

// A drop is a paste: a number in place of the value (never digits in the
// middle of an amount), a text where it falls.
void uctlTrusol::dropEvent(QDropEvent* ev)
{
    const std::optional<QString> t = ui::droppedText(this, ev, szerkesztheto_);
    QDragLeaveEvent vege;
    QLineEdit::dragLeaveEvent(&vege);
    if (!t)
        return;
    if (datum())
        felulir_.drop();
    if (szam())
        selectAll();
    beillesztes(*t);
    if (!hasFocus()) {
        deselect();
        kijelzes();
    }
}

bool uctlTrusol::ellenoriz()
{
    bool cancel = false;
    emit Validate(cancel);
    return !cancel;
}

void uctlTrusol::focusInEvent(QFocusEvent* ev)
{
    QLineEdit::focusInEvent(ev);
    ellenorizve_ = false;
    qApp->installEventFilter(this);
    // The line edit selected the shown text (Tab, Shift+Tab, a shortcut);
    // a number shown grouped or with its decimals gets its value instead,
    // and that stays selected so typing replaces it.
    const bool mindKijelolve = hasSelectedText() && selectedText() == QLineEdit::text();
    kijelzes();
    if (mindKijelolve && !hasSelectedText())
        selectAll();
    const bool elso = !voltFokusz_;
    voltFokusz_ = true;
    if (datum())
        felulir_.focusIn(this, ev->reason(), elso);
    szinezes();
    if (visszater_) {
        visszater_ = false;
        // A refused date is selected, to be typed over.
        if (datum())
            felulir_.arm(this);
        return;
    }
    if (ev->reason() != Qt::ActiveWindowFocusReason && ev->reason() != Qt::PopupFocusReason)
        emit GotFocus();
}

void uctlTrusol::mousePressEvent(QMouseEvent* ev)
{
    QLineEdit::mousePressEvent(ev);
    if (datum())
        felulir_.mousePress(ev);
}

void uctlTrusol::mouseDoubleClickEvent(QMouseEvent* ev)
{
    QLineEdit::mouseDoubleClickEvent(ev);
    if (datum())
        felulir_.mouseDoubleClick(this, ev);
}

void uctlTrusol::mouseReleaseEvent(QMouseEvent* ev)
{
    if (const std::optional<QString> kijeloles = ui::middleButtonText(ev)) {
        beillesztes(*kijeloles);
        return;
    }
    QLineEdit::mouseReleaseEvent(ev);
    if (datum())
        felulir_.mouseRelease(this, ev);
}

void uctlTrusol::focusOutEvent(QFocusEvent* ev)
{
    felulir_.focusOut(ev->reason());
    QLineEdit::focusOutEvent(ev);
    if (ev->reason() == Qt::ActiveWindowFocusReason || ev->reason() == Qt::PopupFocusReason) {
        kijelzes();
        return;
    }
    QWidget* uj = QApplication::focusWidget();
    const bool ablakon_belul = uj && uj->window() == window();
    // A button taking the focus by a press: the press itself runs the check.
    if (ablakon_belul && ev->reason() == Qt::MouseFocusReason && qobject_cast<QAbstractButton*>(uj)
        && isVisible()) {
        gombraVar_ = true;
        return;
    }
    qApp->removeEventFilter(this);
    if (ablakon_belul && !ellenorizve_ && isVisible() && !ellenoriz()) {
        visszater_ = true;
        setFocus(Qt::OtherFocusReason);
        return;
    }
    elhagyva();
}

void uctlTrusol::elhagyva()
{
    ellenorizve_ = false;
    gombraVar_ = false;
    kijelzes();
    szinezes();
    emit LostFocus();
}

// A press on a button of this window runs the check first; a refused
// check swallows the press, so the button never clicks.
bool uctlTrusol::eventFilter(QObject* obj, QEvent* ev)
{
    if ((ev->type() == QEvent::MouseButtonPress || ev->type() == QEvent::MouseButtonDblClick) && obj != this
        && (hasFocus() || gombraVar_)) {
        auto* b = qobject_cast<QAbstractButton*>(obj);
        if (b && b->window() == window() && b->isEnabled()) {
            if (!ellenoriz()) {
                if (gombraVar_) {
                    gombraVar_ = false;
                    visszater_ = true;
                    setFocus(Qt::OtherFocusReason);
                }
                return true;
            }
            if (gombraVar_) {
                qApp->removeEventFilter(this);
                elhagyva();
            } else {
                ellenorizve_ = true;
            }
        } else if (gombraVar_) {
            qApp->removeEventFilter(this);
            elhagyva();
        }
    }
    return QLineEdit::eventFilter(obj, ev);
}

} // namespace trusol
