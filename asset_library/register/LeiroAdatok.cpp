// The descriptive data tab: rows built from the asset's descriptive
// columns, scrolled a row pitch at a time, saved in one transaction.

#include "LeiroAdatok.h"

#include "asset_library/ModVidroldll.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dialect.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"
#include "platform/money/Money.h"
#include "platform/server/SchemaTables.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QAbstractButton>
#include <QDate>
#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScrollBar>

namespace leiro {

namespace {

// Pixel-to-twip conversions truncated to whole twips.
int twX(int px) { return int(ui::pixelsToTwipsX(px)); }
int twY(int px) { return int(ui::pixelsToTwipsY(px)); }

// Moves the widget vertically only and keeps its x.
void setTopTw(QWidget* w, int twips)
{
    w->move(w->x(), ui::twipsToPixelsY(twips));
}

int topTw(const QWidget* w)
{
    return twY(w->y());
}

// A length of 0 and an empty format both keep the template's settings.
struct Fajta {
    QString tipus;
    int hossz = 0;   // 0: as the template
    QString forma;
};

Fajta fajta(const ado::FieldInfo& f)
{
    // Any type code not listed here falls to the number kind.
    switch (f.type) {
    case 129: case 200:
        return {QStringLiteral("s"), f.definedSize, QString()};
    case 7: case 133: case 135:
        return {QStringLiteral("d"), 0, QString()};
    default:
        return {QStringLiteral("n"), 13, QStringLiteral("#,0")};
    }
}

// The text a field shows for a value of its kind.
QString mezoSzoveg(const QVariant& v, const QString& tipus, const QString& tiz)
{
    // Date and date-time values are formatted as yyyy.MM.dd, and any other value keeps the first
    // ten characters of its text.
    if (tipus == u"d") {
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("yyyy.MM.dd"));
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date().toString(QStringLiteral("yyyy.MM.dd"));
        return v.toString().left(10);
    }
    if (tipus == u"n") {
        // The '.' of the printed value is swapped for the field's decimal separator.
        QString t = money::Money::isMoney(v) ? v.value<money::Money>().toString() : v.toString();
        return t.replace(u'.', tiz);
    }
    return v.toString();
}

// A number field's value for the statement; false when it is no number.
bool szamErtek(const QString& text, const QString& tiz, QVariant& out)
{
    // Spaces, no-break spaces and narrow no-break spaces are removed, and the field's separator is
    // turned into '.'. For example, "1 234,5" with "," becomes "1234.5".
    QString t = text;
    t.remove(u' ');
    t.remove(QChar(0x00A0));
    t.remove(QChar(0x202F));
    if (!tiz.isEmpty() && tiz != u".")
        t.replace(tiz, QStringLiteral("."));
    // An empty field is stored as 0.
    if (t.isEmpty()) {
        out = qlonglong(0);
        return true;
    }
    bool ok = false;
    // The value is tried as a whole number first, then as money, then as a double. Text containing
    // 'e' or 'n' is refused, which excludes exponents, "nan" and "inf".
    const qlonglong egesz = t.toLongLong(&ok);
    if (ok) {
        out = egesz;
        return true;
    }
    if (const auto m = money::Money::tryParse(t)) {
        out = m->toVariant();
        return true;
    }
    const double d = t.toDouble(&ok);
    if (ok && !t.contains(u'e', Qt::CaseInsensitive) && !t.contains(u'n', Qt::CaseInsensitive)) {
        out = d;
        return true;
    }
    return false;
}

} // namespace

LeiroAdatok::LeiroAdatok(QWidget* form, Igenyek igenyek)
    : QObject(form), form_(form), igenyek_(std::move(igenyek))
{
    // Children are found by name. A missing one stays null, and the features that need it do
    // nothing.
    pic_ = form->findChild<QWidget*>(QStringLiteral("Pic1"));
    gordito_ = form->findChild<QScrollBar*>(QStringLiteral("VScroll1"));
    gomb_ = form->findChild<QAbstractButton*>(QStringLiteral("Leirrendben"));
    labSablon_ = form->findChild<QLabel*>(QStringLiteral("Labx_0"));
    mezoSablon_ = form->findChild<trusol::uctlTrusol*>(QStringLiteral("Ucc_mx_0"));
    if (gordito_) {
        gordito_->setMinimum(0);
        gordito_->setPageStep(10);
        // Scrolling moves the rows through gorgetes.
        connect(gordito_, &QScrollBar::valueChanged, this, &LeiroAdatok::gorgetes);
    }
    if (gomb_)
        connect(gomb_, &QAbstractButton::clicked, this, [this] { mentes(); });
    if (pic_)
        pic_->installEventFilter(this);
}

LeiroAdatok::~LeiroAdatok() = default;

ado::Connection& LeiroAdatok::cn() const
{
    // The injected connection is used when the callback exists and returns non-null; otherwise the
    // library's own connection is used.
    ado::Connection* c = igenyek_.kapcsolat ? igenyek_.kapcsolat() : nullptr;
    return c ? *c : ModVidroldll::kapcsolat();
}

trusol::uctlTrusol* LeiroAdatok::mezo(int k) const
{
    // Rows count from 1. Out of range, or a row whose widget was deleted, gives null.
    return k >= 1 && k <= mezok_.size() ? mezok_[k - 1].data() : nullptr;
}

QLabel* LeiroAdatok::cimke(int k) const
{
    return k >= 1 && k <= cimkek_.size() ? cimkek_[k - 1].data() : nullptr;
}

int LeiroAdatok::sorKoz() const
{
    // The row pitch in twips is the template's height plus 45, or 330 without a template.
    return (mezoSablon_ ? mezoSablon_->Height() : 285) + 45;
}

void LeiroAdatok::sorokTorlese()
{
    for (qsizetype k = mezok_.size(); k >= 1; --k) {
        // Deleting through a null QPointer does nothing, so rows already destroyed are skipped.
        delete mezok_[k - 1].data();
        delete cimkek_[k - 1].data();
    }
    mezok_.clear();
    cimkek_.clear();
}

void LeiroAdatok::LeiroMezokFelepitese(const ado::Recordset& rs)
{
    sorokTorlese();
    // epit_ makes gorgetes only record the reset value instead of moving rows that are being
    // rebuilt.
    epit_ = true;
    if (gordito_) {
        gordito_->setValue(0);
        gordito_->setMaximum(0);
    }
    elozo_ = 0;
    epit_ = false;
    // Without Pic1 or both templates, no rows are built.
    if (!pic_ || !mezoSablon_ || !labSablon_)
        return;
    pic_->update();
    const bool olvas = igenyek_.csakOlvashato && igenyek_.csakOlvashato();
    const bool vanSor = rs.recordCount() > 0;
    const int picSzel = twX(pic_->width());
    const int picMag = twY(pic_->height());
    const int h = mezoSablon_->Height();
    // The tab order runs from the template through each new field in turn and ends at the save
    // button.
    QWidget* elozoFokusz = mezoSablon_;
    // Rows start one pitch below the template label, so row k's top is the template top plus k ×
    // (h + 45).
    int cimkeTop = topTw(labSablon_);
    int maximum = 0;
    for (int j = 0; j < rs.fieldCount(); ++j) {
        const int k = j + 1;
        const ado::FieldInfo& f = rs.fields().at(j);
        const Fajta fj = fajta(f);

        auto* lab = new QLabel(pic_);
        lab->setObjectName(QStringLiteral("Labx_%1").arg(k));
        lab->setGeometry(labSablon_->geometry());
        lab->setFont(labSablon_->font());
        lab->setAlignment(labSablon_->alignment());
        lab->hide();
        auto* m = new trusol::uctlTrusol(pic_);
        m->setObjectName(QStringLiteral("Ucc_mx_%1").arg(k));
        m->setGeometry(mezoSablon_->geometry());
        m->setFont(mezoSablon_->font());
        m->setTiz(mezoSablon_->tiz());
        m->setU_aktivhatszin(mezoSablon_->u_aktivhatszin());
        m->setU_inaktivhatszin(mezoSablon_->u_inaktivhatszin());
        m->setU_hossz(mezoSablon_->u_hossz());
        m->setU_bformat(mezoSablon_->u_bformat());
        m->setU_kformat(mezoSablon_->u_kformat());
        m->setU_automeret(mezoSablon_->u_automeret());
        m->hide();
        cimkek_ << lab;
        mezok_ << m;

        QWidget::setTabOrder(elozoFokusz, m);
        elozoFokusz = m;
        lab->setText(f.name);

        m->setU_tipus(fj.tipus);
        // Aligned by its kind, not as the numeric template: texts and dates
        // from the left, numbers from the right.
        m->setAlignmentCode(fj.tipus == u"n" ? 1 : 0);
        if (fj.hossz > 0)
            m->setU_hossz(qint16(qMin(fj.hossz, 32767)));
        if (!fj.forma.isEmpty()) {
            m->setU_bformat(fj.forma);
            m->setU_kformat(fj.forma);
        }
        m->setText(fj.tipus == u"n" ? QStringLiteral("0") : QString());
        // Values come from the first record only. A NULL keeps the empty or "0" default.
        if (vanSor) {
            const QVariant v = rs.at(0, j);
            if (!v.isNull())
                m->setText(mezoSzoveg(v, fj.tipus, m->tiz()));
        }
        // A text field that would overrun Pic1 is narrowed to end 45 twips inside it.
        if (fj.tipus == u"s" && m->Left() + m->Width() > picSzel)
            m->setWidth(picSzel - m->Left() - 45);

        cimkeTop += h + 45;
        setTopTw(lab, cimkeTop);
        m->setTop(cimkeTop);
        lab->show();
        m->show();
        m->setSzerkesztheto(!olvas);
        m->installEventFilter(this);
        // Key code 38 on the first row and key code 40 on the last row are set to 0.
        connect(m, &trusol::uctlTrusol::BillentyuLenyomva, this, [this, m](qint16& KeyCode, qint16) {
            const qsizetype k = mezok_.indexOf(m) + 1;
            if ((KeyCode == 38 && k == 1) || (KeyCode == 40 && k == mezok_.size()))
                KeyCode = 0;
        });
        // maximum counts the rows that do not fit below Pic1's height, which is the number of
        // one-row scroll steps needed.
        if (cimkeTop + h + 45 > picMag)
            ++maximum;
    }
    if (gomb_)
        QWidget::setTabOrder(elozoFokusz, gomb_);
    if (gordito_) {
        gordito_->setMaximum(maximum);
        gordito_->setEnabled(maximum > 0);
    }
}

void LeiroAdatok::gorgetes(int v)
{
    // During a build or with no rows, only the value is recorded.
    if (epit_ || mezok_.isEmpty()) {
        elozo_ = qint16(v);
        return;
    }
    // Every row moves by pitch × (previous − new). Going from 0 to 2 with a 330 pitch moves all
    // rows up by 660 twips.
    const int lepes = sorKoz() * (elozo_ - v);
    for (qsizetype k = 0; k < mezok_.size(); ++k) {
        QLabel* lab = cimkek_[k];
        trusol::uctlTrusol* m = mezok_[k];
        if (!lab || !m)
            continue;
        const int uj = topTw(lab) + lepes;
        setTopTw(lab, uj);
        m->setTop(uj);
    }
    elozo_ = qint16(v);
}

void LeiroAdatok::fokuszba(trusol::uctlTrusol* m)
{
    if (!gordito_ || !pic_)
        return;
    const int picMag = twY(pic_->height());
    // Each setValue runs gorgetes at once, so Top() changes within the loop. The loops end at the
    // scrollbar's limits, and the bottom keeps a 30-twip margin.
    while (m->Top() + m->Height() + 30 > picMag && gordito_->value() < gordito_->maximum())
        gordito_->setValue(gordito_->value() + 1);
    while (m->Top() < 0 && gordito_->value() > gordito_->minimum())
        gordito_->setValue(gordito_->value() - 1);
}

bool LeiroAdatok::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::FocusIn) {
        // Focus landing on Pic1 itself is passed to the last row. A row that gains focus is
        // scrolled into view, and the event is not consumed.
        if (obj == pic_) {
            if (!mezok_.isEmpty() && mezok_.last())
                mezok_.last()->setFocus(Qt::OtherFocusReason);
        } else if (auto* m = qobject_cast<trusol::uctlTrusol*>(obj); m && mezok_.contains(m)) {
            fokuszba(m);
        }
    }
    return QObject::eventFilter(obj, ev);
}

bool LeiroAdatok::mentes()
{
    auto* leltsz = form_->findChild<trusol::uctlTrusol*>(QStringLiteral("Uc_Leltsz"));
    const QString idText = leltsz ? leltsz->Tag().trimmed() : QString();
    // Without an asset id, or with id "0", there is nothing to save.
    if (idText.isEmpty() || idText == u"0")
        return true;
    // Rows unloaded meanwhile are not saved in part.
    for (const QPointer<trusol::uctlTrusol>& m : mezok_)
        if (!m)
            return true;
    bool szamOk = false;
    const qlonglong id = idText.toLongLong(&szamOk);
    const auto hiba = [this](const QString& szoveg) {
        ui::error(szoveg, QStringLiteral("Hiba!"), form_);
        return false;
    };
    if (!szamOk)
        return hiba(QStringLiteral("Érvénytelen eszközazonosító: %1").arg(idText));

    ui::BusyCursor kurzor;
    try {
        ado::Connection& c = cn();
        // The table of the type the server gives the asset (its own, else its
        // account's), when that type is listed and declared in the schema.
        const QList<ado::Recordset> egyeb =
            c.call(QStringLiteral("T_vidrolelovezet_egyeb"), ado::positional({id}));
        // The type is the first value of the procedure's second result. With fewer than two
        // results or an empty second result, there is no type.
        const QString tipus = egyeb.size() > 1 && egyeb[1].recordCount() > 0
                                  ? egyeb[1].value(0).toString().trimmed() : QString();
        const server::schema::Table* leiras =
            tipus.isEmpty() ? nullptr : server::schema::table(QStringLiteral("T_") + tipus);
        const bool listazott = leiras
                               && c.execute(QStringLiteral("select count(*) from t_leirotipus where lower(tipus) = "
                                                           "lower(?)"),
                                            ado::positional({tipus}))
                                          .value(0)
                                          .toInt()
                                      > 0;
        // The table name is written into the statement text, so it must pass isValidIdentifier.
        if (!listazott || !ado::Dialect::isValidIdentifier(leiras->name))
            return hiba(QStringLiteral("Az eszköznek nincs leíró adattáblája, a leíró adatok nem menthetők."));
        const QString tabla = leiras->name;

        // The id=-1 query yields only the column list. The first two columns are skipped, and
        // column j maps to row j−1, so column 2 goes to row 1.
        const ado::Recordset oszlopok = c.execute(QStringLiteral("select * from %1 where id=-1").arg(tabla));
        QStringList nevek{QStringLiteral("torzs_id")};
        QVariantList lista{id};
        for (int j = 2; j < oszlopok.fieldCount(); ++j) {
            const QString nev = oszlopok.fields().at(j).name;
            trusol::uctlTrusol* m = mezo(j - 1);
            if (!m)
                continue;
            if (!ado::Dialect::isValidIdentifier(nev))
                return hiba(QStringLiteral("Érvénytelen oszlopnév a(z) %1 táblában: %2").arg(tabla, nev));
            nevek << nev;
            const QString tp = m->u_tipus().toLower();
            // Fields with no type or type "n" are numbers. One bad number stops the whole save and
            // names its label.
            if (tp.isEmpty() || tp == u"n") {
                QVariant v;
                if (!szamErtek(m->Text(), m->tiz(), v)) {
                    QLabel* l = cimke(j - 1);
                    return hiba(QStringLiteral("Hibás szám a(z) %1 mezőben: %2").arg(l ? l->text() : nev, m->Text()));
                }
                lista << v;
            } else {
                // An empty field is the empty text, never NULL.
                const QString t = m->Text();
                lista << (t.isNull() ? QStringLiteral("") : t);
            }
        }
        // The delete and the insert share one transaction. An ado::Error before the commit leaves
        // the old row in place.
        ado::Transaction tr(c);
        c.execute(QStringLiteral("delete from %1 where torzs_id = ?").arg(tabla), ado::positional({id}));
        c.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                      .arg(tabla, nevek.join(QStringLiteral(", ")), ado::placeholders(nevek.size())),
                  ado::positional(lista));
        tr.commit();
    } catch (const ado::Error& e) {
        return hiba(e.description());
    }
    return true;
}

LeiroAdatok* bekot(QWidget* form, Igenyek igenyek)
{
    // The object is parented to the form, so it lives as long as the form.
    return new LeiroAdatok(form, std::move(igenyek));
}

} // namespace leiro
