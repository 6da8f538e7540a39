#pragma once

#include <QLineEdit>
#include <QString>

#include "platform/ui/Widgets.h"

// The input field of every form and grid editor: a line edit whose
// members are found by name, place and size in twips, colours as Windows
// colour values.
//
// Behaviour the callers rely on:
// - BillentyuLenyomva is raised at every key before the field acts on it
//   (Enter, Esc, F5, the arrows and the page keys too); a KeyCode set to 0
//   cancels the field's own handling. Then, for a key that types a
//   character, BillentyuLeutve; a KeyAscii set to 0 drops the character.
// - A text written by code raises ErtekValtozott when it differs from the
//   old text, as typing does.
// - u_hossz > 0: typing past that many characters is refused; a text
//   written by code is kept whole.
// - A paste (Ctrl+V, Shift+Insert, the context menu, the middle button, a
//   drop where it falls) is typed at the cursor: line breaks become
//   blanks, each character raises BillentyuLeutve and is taken or left out
//   as its key would be, and the text stops where the field is full. What
//   is taken goes in as one edit (ErtekValtozott once, one undo step); a
//   paste of which nothing is taken changes nothing. A number field reads
//   the text as a number first ("1 234 Ft" is 1234, ui::pastedNumber) and
//   takes it whole or not at all: a text that is no number, or one with a
//   character the field refuses (decimals beyond its pattern, more than
//   its length), changes nothing and rings the bell (ui::beep). A date
//   field takes a text that names a date ("2026-03-15", "2026.03.15
//   14:30") as that date, "2026.03.15", in place of its text.
// - A drop is a copy (its source keeps the text); the focus stays where it
//   is. A number dropped goes in place of the field's value.
// - u_tipus "n" (also when none is set): digits, one decimal character
//   (tiz, "," or "."), a leading sign and blanks are taken. While the field
//   has no focus it shows its value by u_kformat; while typed, plain text.
//   Text always reads the plain value. u_bformat is the input pattern:
//   with a pattern, as many decimals may be typed as it has digits after
//   its ".", none when it has no "." ("#,0", "#0"); without one, any.
// - u_tipus "d": texts are yyyy.mm.dd; digits and "." are taken. The key
//   typed after the focus arrives, after a click (a second one too) or
//   after the text is written by code replaces the whole date; the cursor
//   keys, Home, End, Backspace and Delete edit it in place (ui::TypeOver).
//   A date refused by the field check is selected when the focus is kept.
// - u_automeret: the field is as wide as u_hossz characters of its font
//   (when u_hossz > 0); it resizes when the length or the font changes.
//   The height stays as designed; place and size written later stand.
// - Szerkesztheto false: the field takes the focus but not typing, nor a
//   paste, nor a drop; the keys and the context menu's entries that change
//   the text (cut, paste, delete, undo, redo) are refused.
// - Validate is the one field check: when the focus leaves for another
//   control of the same window, a handler setting Cancel keeps the focus
//   in the field and LostFocus is not raised. A button of the same window
//   runs the check of the field being left before its click, and a
//   cancelled check stops the click.
namespace trusol {

class uctlTrusol : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE setText)
    Q_PROPERTY(QString u_tipus READ u_tipus WRITE setU_tipus)
    Q_PROPERTY(qint16 u_hossz READ u_hossz WRITE setU_hossz)
    Q_PROPERTY(QString u_bformat READ u_bformat WRITE setU_bformat)
    Q_PROPERTY(QString u_kformat READ u_kformat WRITE setU_kformat)
    Q_PROPERTY(QString tiz READ tiz WRITE setTiz)
    Q_PROPERTY(bool u_automeret READ u_automeret WRITE setU_automeret)
    Q_PROPERTY(qint16 alignment READ alignmentCode WRITE setAlignmentCode)
    Q_PROPERTY(bool Szerkesztheto READ Szerkesztheto WRITE setSzerkesztheto)
    Q_PROPERTY(QString Tag READ Tag WRITE setTag)
    Q_PROPERTY(quint32 HatterSzin READ HatterSzin WRITE setHatterSzin)
    Q_PROPERTY(quint32 u_aktivhatszin READ u_aktivhatszin WRITE setU_aktivhatszin)
    Q_PROPERTY(quint32 u_inaktivhatszin READ u_inaktivhatszin WRITE setU_inaktivhatszin)
    Q_PROPERTY(int Left READ Left WRITE setLeft)
    Q_PROPERTY(int Top READ Top WRITE setTop)
    Q_PROPERTY(int Width READ Width WRITE setWidth)
    Q_PROPERTY(int Height READ Height WRITE setHeight)
    Q_PROPERTY(bool Visible READ isVisible WRITE setVisible)
public:
    explicit uctlTrusol(QWidget* parent = nullptr);
    ~uctlTrusol() override;

    QString Text() const;
    void setText(const QString& t);

    QString u_tipus() const { return tipus_; }
    void setU_tipus(const QString& t);
    qint16 u_hossz() const { return hossz_; }
    void setU_hossz(qint16 h);
    QString u_bformat() const { return bformat_; }
    void setU_bformat(const QString& f) { bformat_ = f; }
    QString u_kformat() const { return kformat_; }
    void setU_kformat(const QString& f);
    QString tiz() const { return tiz_; }
    void setTiz(const QString& t) { tiz_ = t.isEmpty() ? QStringLiteral(",") : t.left(1); }
    bool u_automeret() const { return automeret_; }
    void setU_automeret(bool b);
    // 0 left, 1 right, 2 centre.
    qint16 alignmentCode() const { return alignment_; }
    void setAlignmentCode(qint16 a);
    bool Szerkesztheto() const { return szerkesztheto_; }
    void setSzerkesztheto(bool b) { szerkesztheto_ = b; }
    QString Tag() const { return tag_; }
    void setTag(const QString& t) { tag_ = t; }
    quint32 HatterSzin() const { return hatterSzin_; }
    void setHatterSzin(quint32 c);
    quint32 u_aktivhatszin() const { return aktivSzin_; }
    void setU_aktivhatszin(quint32 c);
    quint32 u_inaktivhatszin() const { return inaktivSzin_; }
    void setU_inaktivhatszin(quint32 c);

    int Left() const;
    void setLeft(int twips);
    int Top() const;
    void setTop(int twips);
    int Width() const;
    void setWidth(int twips);
    int Height() const;
    void setHeight(int twips);

    // Runs the field check now; true when it passed.
    bool ellenoriz();

signals:
    void BillentyuLenyomva(qint16& KeyCode, qint16 Shift);
    void BillentyuLeutve(qint16& KeyAscii);
    void ErtekValtozott();
    void GotFocus();
    void LostFocus();
    void Validate(bool& Cancel);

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
    bool eventFilter(QObject* obj, QEvent* ev) override;
    void changeEvent(QEvent* ev) override;

private:
    bool datum() const { return tipus_.compare(u"d", Qt::CaseInsensitive) == 0; }
    bool szam() const;
    bool karakterElfogadhato(QChar ch) const;
    bool mintaMegfelel(const QString& t) const;
    QString gepelve(const QString& szoveg, int tol, int kijelolt, const QString& ch) const;
    void beillesztes(const QString& vagolap);
    void automeretezes();
    void kijelzes();
    void szinezes();
    QString formazott() const;
    void elhagyva();

    QString ertek_;
    QString tipus_;
    qint16 hossz_ = 0;
    QString bformat_;
    QString kformat_;
    QString tiz_ = QStringLiteral(",");
    bool automeret_ = false;
    qint16 alignment_ = 0;
    bool szerkesztheto_ = true;
    QString tag_;
    quint32 hatterSzin_;
    quint32 aktivSzin_;
    quint32 inaktivSzin_;
    bool ellenorizve_ = false;   // the check already ran for this leave
    bool visszater_ = false;     // the focus is being given back
    bool gombraVar_ = false;     // a pressed button took the focus; its press checks
    bool voltFokusz_ = false;   // the field has had the focus once
    ui::TypeOver felulir_;      // a date field typed over
};

} // namespace trusol
