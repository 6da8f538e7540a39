/*
 * Shows the browse dialog and reports which row's key the operator picked. Megjelenit first checks
 * three things: there is an open connection, the call text's first word names a "_talloz_"
 * procedure, and that procedure is in the connection's procedure catalog. It then runs the call
 * and finds the key column. It wraps the recordset in a TallozoModell that orders the rows by the
 * sort column, and shows them in a modal dialog with a search line. The helpers in the anonymous
 * namespace format cells, compare sort keys and find the start row. On accept, the key text of the
 * current row goes into valasztott_.
 */
#include "Tallozo.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"
#include "platform/money/Money.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCollator>
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace components {

// The object is a function-local static, so every call returns the same dialog. Settings given
// through its setters stay in place for later calls until they are set again.
Tallozo& Tallozo::folyamatPeldany()
{
    static TallozoDialogus t;
    return t;
}

namespace {

// A value counts as a number when it is Money or one of the listed integer or floating types. The
// sort then compares it numerically, and the grid aligns it to the right.
bool szamErtek(const QVariant& v)
{
    if (money::Money::isMoney(v))
        return true;
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// A null value shows as empty text. Money uses its own text form, and any other type uses
// QVariant's conversion.
QString cellaSzoveg(const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy.MM.dd"));
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    if (money::Money::isMoney(v))
        return money::Money::fromVariant(v).toString();
    return v.toString();
}

// The rows of the browse in the order shown.
class TallozoModell : public QAbstractTableModel {
public:
    // sorrend_ maps each shown row to its recordset row. It starts as the identity and is then
    // stable-sorted on column rendezo, which the caller keeps within fieldCount.
    TallozoModell(const ado::Recordset& rs, int rendezo, QObject* parent)
        : QAbstractTableModel(parent), rs_(rs)
    {
        sorrend_.resize(rs_.recordCount());
        for (int i = 0; i < int(sorrend_.size()); ++i)
            sorrend_[i] = i;
        QCollator coll(QLocale(QLocale::Hungarian, QLocale::Hungary));
        coll.setCaseSensitivity(Qt::CaseInsensitive);
        coll.setNumericMode(false);
        // The sort column read once.
        std::vector<QVariant> kulcsok(sorrend_.size());
        for (int i = 0; i < int(kulcsok.size()); ++i)
            kulcsok[size_t(i)] = rs_.at(i, rendezo);
        // Nulls come first. Two numbers compare as doubles, so 9 sorts before 10, whereas as text
        // "10" would come first. Two values of the same date or datetime type compare by time.
        // Anything else compares its shown text with a Hungarian, case-insensitive collator.
        // Because the sort is stable, rows with equal keys keep the recordset order.
        std::stable_sort(sorrend_.begin(), sorrend_.end(), [&](int a, int b) {
            const QVariant& x = kulcsok[size_t(a)];
            const QVariant& y = kulcsok[size_t(b)];
            // This is true only when x is null and y is not, so two nulls count as equal.
            if (x.isNull() || y.isNull())
                return x.isNull() && !y.isNull();
            if (szamErtek(x) && szamErtek(y))
                return x.toDouble() < y.toDouble();
            if (x.metaType() == y.metaType()
                && (x.metaType().id() == QMetaType::QDate || x.metaType().id() == QMetaType::QDateTime))
                return x.toDateTime() < y.toDateTime();
            return coll.compare(cellaSzoveg(x), cellaSzoveg(y)) < 0;
        });
    }

    // The model is a flat table: a valid parent has no rows and no columns.
    int rowCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(sorrend_.size()); }
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : rs_.fieldCount(); }

    QVariant data(const QModelIndex& i, int role) const override
    {
        if (!i.isValid())
            return {};
        // The value is read through sorrend_, so the view's row r is the r-th row in sorted order.
        const QVariant v = ertek(i.row(), i.column());
        if (role == Qt::DisplayRole)
            return cellaSzoveg(v);
        if (role == Qt::TextAlignmentRole && szamErtek(v))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }

    QVariant headerData(int s, Qt::Orientation o, int role) const override
    {
        // Column headers are the recordset's field names.
        if (role == Qt::DisplayRole && o == Qt::Horizontal && s >= 0 && s < rs_.fieldCount())
            return rs_.fields()[s].name;
        return QAbstractTableModel::headerData(s, o, role);
    }

    // sor is a shown (sorted) row index, not a recordset row.
    QVariant ertek(int sor, int oszlop) const { return rs_.at(sorrend_[sor], oszlop); }
    QString szoveg(int sor, int oszlop) const { return cellaSzoveg(ertek(sor, oszlop)); }

private:
    ado::Recordset rs_;
    std::vector<int> sorrend_;
};

// The row a start text names: the one whose key is the text, else the
// first whose sort column begins with it, else the first whose key does;
// -1 when none.
int kezdoSor(const TallozoModell& m, int kulcs, int rendezo, const QString& szoveg)
{
    // Empty text returns -1, so clearing the search line leaves the cursor where it is.
    if (szoveg.isEmpty())
        return -1;
    const int n = m.rowCount();
    // The three passes set the priority. An exact key match, ignoring case, wins over a
    // sort-column prefix, which wins over a key prefix. For example, typing "12" lands on key "12"
    // even when an earlier row's sort column begins with "12".
    for (int r = 0; r < n; ++r)
        if (m.szoveg(r, kulcs).compare(szoveg, Qt::CaseInsensitive) == 0)
            return r;
    for (int r = 0; r < n; ++r)
        if (m.szoveg(r, rendezo).startsWith(szoveg, Qt::CaseInsensitive))
            return r;
    for (int r = 0; r < n; ++r)
        if (m.szoveg(r, kulcs).startsWith(szoveg, Qt::CaseInsensitive))
            return r;
    return -1;
}

void sorra(QTableView* t, int sor)
{
    // An out-of-range row, including the -1 from kezdoSor, is ignored, so the current row stays.
    if (sor < 0 || sor >= t->model()->rowCount())
        return;
    const QModelIndex i = t->model()->index(sor, 0);
    t->setCurrentIndex(i);
    t->selectRow(sor);
    t->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

} // namespace

// The regex takes the first identifier after optional whitespace. " x_talloz_cikk 'A'" gives
// "x_talloz_cikk", while "select ..." gives "select", which is refused because it lacks
// "_talloz_".
QString TallozoDialogus::tallozoNev(const QString& hivas)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)"));
    const auto m = re.match(hivas);
    if (!m.hasMatch())
        return QString();
    const QString nev = m.captured(1);
    return nev.contains(QLatin1String("_talloz_"), Qt::CaseInsensitive) ? nev : QString();
}

void TallozoDialogus::Megjelenit(bool, bool, bool, bool&, QString&)
{
    // valasztott_ is cleared before any check, so every early return leaves Valasztott empty. The
    // bool and string parameters are not used.
    valasztott_.clear();
    // cn_ is a QPointer, so it reads as null once the connection object has been destroyed.
    if (!cn_ || !cn_->isOpen()) {
        ui::error(QStringLiteral("A tallózóhoz nincs megnyitott adatbázis-kapcsolat."));
        return;
    }
    const QString nev = tallozoNev(hivas_);
    const auto katalogus = cn_->procedureCatalog();
    // The call runs only when the catalog exists and lists the name. A missing catalog is refused
    // like an unknown name.
    if (nev.isEmpty() || !katalogus || !katalogus->has(nev)) {
        ui::error(QStringLiteral("Nincs ilyen tallózó eljárás: %1").arg(hivas_.trimmed()));
        return;
    }

    ado::Recordset rs;
    try {
        // The busy cursor lasts only for this block, so it is restored before any error box
        // appears.
        ui::BusyCursor homok;
        // The name is a procedure, so the text runs only as a parsed call.
        rs = cn_->execute(hivas_);
    } catch (const ado::Error& e) {
        ui::error(e.description());
        return;
    }
    // The key field name is trimmed before lookup. A result without that column is an error, and
    // nothing is shown.
    const int kulcs = rs.indexOf(kulcsmezo_.trimmed());
    if (kulcs < 0) {
        ui::error(QStringLiteral("A(z) %1 tallózó eredményében nincs „%2” oszlop.").arg(nev, kulcsmezo_));
        return;
    }
    // The sort column arrives as a QVariant index. "2" and 2.7 both give column 2, while a
    // non-finite or out-of-range value falls back to column 0.
    const double r = rendezo_.toDouble();
    int rendezo = std::isfinite(r) ? int(r) : 0;
    if (rendezo < 0 || rendezo >= rs.fieldCount())
        rendezo = 0;

    QDialog d(QApplication::activeWindow());
    d.setObjectName(QStringLiteral("Tallozo"));
    d.setWindowTitle(felirat_);
    d.setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* keresCimke = new QLabel(QStringLiteral("&Keresés:"), &d);
    auto* keres = new QLineEdit(&d);
    keres->setObjectName(QStringLiteral("TxtKeres"));
    keresCimke->setBuddy(keres);

    // The model and every widget are children of the stack dialog d. They live until Megjelenit
    // returns, which is after the pick has been read.
    auto* modell = new TallozoModell(rs, rendezo, &d);
    auto* tabla = new QTableView(&d);
    tabla->setObjectName(QStringLiteral("Grid"));
    tabla->setModel(modell);
    tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla->setSelectionMode(QAbstractItemView::SingleSelection);
    tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabla->setTabKeyNavigation(false);
    tabla->verticalHeader()->hide();
    tabla->verticalHeader()->setDefaultSectionSize(tabla->fontMetrics().height() + 6);
    tabla->horizontalHeader()->setStretchLastSection(true);
    tabla->resizeColumnsToContents();

    auto* gombok = new QDialogButtonBox(&d);
    auto* valaszt = gombok->addButton(QStringLiteral("&Kiválasztás"), QDialogButtonBox::AcceptRole);
    auto* megse = gombok->addButton(QStringLiteral("&Mégse"), QDialogButtonBox::RejectRole);
    // With no rows, Kiválasztás is disabled, the note below is shown, and Mégse takes Enter.
    const bool ures = modell->rowCount() == 0;
    valaszt->setDefault(!ures);
    valaszt->setEnabled(!ures);
    // Nothing to pick: Enter closes, and the box says how the field that
    // opened it is left without a pick.
    megse->setDefault(ures);
    auto* uresCimke = new QLabel(&d);
    uresCimke->setObjectName(QStringLiteral("LbUres"));
    uresCimke->setWordWrap(true);
    uresCimke->setText(QStringLiteral("<b>Nincs mit választani: a lista üres.</b><br>"
                                      "Zárja be az ablakot (Mégse), majd nyomja meg a mezőben a Fel nyilat (↑): "
                                      "a mező ezután ellenőrzés nélkül elhagyható, például a Tab billentyűvel."));
    uresCimke->setVisible(ures);

    auto* l = new QVBoxLayout(&d);
    auto* fej = new QHBoxLayout;
    fej->addWidget(keresCimke);
    fej->addWidget(keres, 1);
    l->addLayout(fej);
    l->addWidget(uresCimke);
    l->addWidget(tabla, 1);
    l->addWidget(gombok);

    QObject::connect(gombok, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(gombok, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(tabla, &QAbstractItemView::doubleClicked, &d, &QDialog::accept);
    // textEdited fires only on operator edits, not on setText. The initial setText below therefore
    // does not move the cursor; the start row is placed explicitly.
    QObject::connect(keres, &QLineEdit::textEdited, &d, [=](const QString& s) {
        sorra(tabla, kezdoSor(*modell, kulcs, rendezo, s));
    });

    keres->setText(kezdo_);
    const int kezdo = kezdoSor(*modell, kulcs, rendezo, kezdo_);
    // When the start text names no row, the cursor goes to the first row. On an empty model sorra
    // ignores this.
    sorra(tabla, kezdo >= 0 ? kezdo : 0);
    tabla->setFocus();
    d.resize(720, 460);

    // A rejected dialog (Mégse, Esc or close) returns with Valasztott still empty.
    if (d.exec() != QDialog::Accepted)
        return;
    // The pick is the key column's shown text for the current row, formatted as the grid shows it.
    const QModelIndex aktualis = tabla->currentIndex();
    if (aktualis.isValid())
        valasztott_ = modell->szoveg(aktualis.row(), kulcs);
}

} // namespace components
