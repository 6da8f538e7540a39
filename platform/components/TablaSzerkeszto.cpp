/*
 * Edits the rows of one database table in a grid. TablaModell reads every column of the table as
 * display text and keeps a copy of each row's text as loaded, so that changes, new rows (null id)
 * and queued deletions can be told apart. It checks them and then writes them in one transaction.
 * cellaErtek turns cell text into a typed value by column type, and cellaSzoveg does the reverse
 * for display. TablaSzerkeszto is the widget: kitoltes rebuilds the QTableWidget from the model,
 * itemChanged sends edits back, and load and save are wrapped in error messages.
 */
#include "TablaSzerkeszto.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Dates.h"
#include "platform/ado/Dialect.h"
#include "platform/money/Money.h"
#include "platform/server/SchemaTables.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include <limits>

namespace components {

using server::schema::ColType;
using server::schema::Column;
using server::schema::Table;

namespace {

// Source name attached to every ado::Error thrown from this file.
const QString kForras = QStringLiteral("TablaSzerkeszto");

// Numeric cells are shown with the locale's decimal separator; cellaErtek accepts either ',' or
// '.' back.
QString tizedesJel()
{
    return QLocale().decimalPoint();
}

// The failed checks, one a line: the first ten, then how many more.
QString hibaLista(const QList<TablaModell::Hiba>& hibak)
{
    // Row numbers are shown 1-based, and a Hiba whose sor is negative is a table-wide message
    // without a row prefix. For example, 13 errors give ten lines followed by "... és még 3
    // hiba.".
    QStringList sorok;
    for (const TablaModell::Hiba& h : hibak.mid(0, 10))
        sorok << (h.sor >= 0 ? QStringLiteral("%1. sor: %2").arg(h.sor + 1).arg(h.szoveg) : h.szoveg);
    if (hibak.size() > 10)
        sorok << QStringLiteral("... és még %1 hiba.").arg(hibak.size() - 10);
    return sorok.join(QLatin1Char('\n'));
}

} // namespace

// Returns std::nullopt, with the message in *hiba when hiba is given, for text the column cannot
// take. It returns an invalid QVariant for SQL null and a typed QVariant otherwise.
std::optional<QVariant> cellaErtek(const Column& c, const QString& szoveg, QString* hiba)
{
    auto rossz = [&](const QString& h) -> std::optional<QVariant> {
        if (hiba)
            *hiba = h;
        return std::nullopt;
    };
    // VarChar text keeps its spaces as typed, while every other type is parsed from trimmed text.
    const QString t = c.type == ColType::VarChar ? szoveg : szoveg.trimmed();
    // A blank cell gives an empty string for a non-nullable VarChar and an error for any other
    // non-nullable column. For a nullable column it gives null.
    if (t.trimmed().isEmpty()) {
        if (c.type == ColType::VarChar && !c.nullable)
            return QVariant(QString());
        if (!c.nullable)
            return rossz(QStringLiteral("Kötelező kitölteni."));
        return QVariant();
    }
    switch (c.type) {
    case ColType::Integer:
    case ColType::SmallInt: {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        // Bounds follow the column width: -32768..32767 for SmallInt and the 32-bit range for
        // Integer, so "40000" is rejected in a SmallInt. Text beyond qlonglong fails toLongLong
        // and gets the "whole number" message.
        const qlonglong lo = c.type == ColType::SmallInt ? std::numeric_limits<qint16>::min()
                                                         : std::numeric_limits<qint32>::min();
        const qlonglong hi = c.type == ColType::SmallInt ? std::numeric_limits<qint16>::max()
                                                         : std::numeric_limits<qint32>::max();
        if (!ok)
            return rossz(QStringLiteral("Egész számot kell megadni."));
        if (v < lo || v > hi)
            return rossz(QStringLiteral("Az érték %1 és %2 között lehet.").arg(lo).arg(hi));
        return QVariant(v);
    }
    case ColType::VarChar:
        if (t.size() > c.size)
            return rossz(QStringLiteral("Legfeljebb %1 karakter lehet.").arg(c.size));
        return QVariant(t);
    case ColType::Numeric: {
        // Spaces and no-break spaces are dropped as thousand separators and a comma becomes a
        // point, so "1 234,50" is matched as "1234.50".
        QString n = t;
        n.remove(QLatin1Char(' '));
        n.remove(QChar(0x00a0));
        n.replace(QLatin1Char(','), QLatin1Char('.'));
        static const QRegularExpression minta(QStringLiteral("^-?(\\d+)(?:\\.(\\d+))?$"));
        const auto m = minta.match(n);
        if (!m.hasMatch())
            return rossz(QStringLiteral("Számot kell megadni."));
        // Leading zeros do not count as digits ("007" becomes "7", "0" stays). The integer digit
        // limit is size minus scale, e.g. 13 for size 15 and scale 2.
        QString egesz = m.captured(1);
        while (egesz.size() > 1 && egesz.startsWith(QLatin1Char('0')))
            egesz.remove(0, 1);
        if (egesz.size() > c.size - c.scale)
            return rossz(QStringLiteral("Túl nagy szám (legfeljebb %1 egész jegy).").arg(c.size - c.scale));
        // More fraction digits than the scale allows is an error, even when they are zeros.
        if (m.captured(2).size() > c.scale)
            return rossz(c.scale == 0 ? QStringLiteral("Egész számot kell megadni.")
                                      : QStringLiteral("Legfeljebb %1 tizedesjegy lehet.").arg(c.scale));
        // An amount: at most what the database keeps exactly.
        if (server::schema::isAmount(c)) {
            // The value in hundredths: "12.5" gives 12*100 + 50 = 1250, which is then compared
            // with the stored maximum.
            const qint64 filler = egesz.toLongLong() * 100 + m.captured(2).leftJustified(2, QLatin1Char('0')).toLongLong();
            if (filler > money::Money::kMaxStoredFiller)
                return rossz(QStringLiteral("Túl nagy szám (legfeljebb 9 999 999 999 999,99): %1").arg(t));
        }
        // Sent as text: exact on both engines.
        return QVariant(n);
    }
    case ColType::Date: {
        // The accepted date forms are those of ado::parseDate; anything it cannot read is an
        // error.
        const QDate d = ado::parseDate(t);
        if (!d.isValid())
            return rossz(QStringLiteral("Dátumot kell megadni éééé.hh.nn alakban."));
        return QVariant(d);
    }
    case ColType::Timestamp: {
        const QDateTime d = ado::parseDateTime(t);
        if (!d.isValid())
            return rossz(QStringLiteral("Időpontot kell megadni éééé.hh.nn óó:pp:mm alakban."));
        return QVariant(d);
    }
    }
    // Reached only for a type the switch does not list; the checked text is passed through as it
    // is.
    return QVariant(t);
}

// Display text for a stored value; null or invalid gives an empty cell, which cellaErtek reads
// back as null.
QString cellaSzoveg(const Column& c, const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (c.type) {
    case ColType::Date: {
        // A date column may arrive as a QDateTime from the driver, and its date part is used. A
        // value that is still not a valid date is shown as raw text.
        const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd")) : v.toString();
    }
    case ColType::Timestamp: {
        const QDateTime d = v.toDateTime();
        return d.isValid() ? d.toString(QStringLiteral("yyyy.MM.dd hh:mm:ss")) : v.toString();
    }
    case ColType::Numeric: {
        // Exact: an amount, a whole number or decimal text, at the column's scale.
        QString s = v.toString();
        // Pads the fraction to the column's scale before localising. With scale 2, "12" becomes
        // "12.00" and "12.5" becomes "12.50", shown as "12,50" under a comma locale. A longer
        // fraction is left unchanged.
        if (c.scale > 0) {
            const qsizetype pont = s.indexOf(QLatin1Char('.'));
            const int tizedes = pont < 0 ? 0 : int(s.size() - pont - 1);
            if (pont < 0)
                s += QLatin1Char('.');
            if (tizedes < c.scale)
                s += QString(c.scale - tizedes, QLatin1Char('0'));
        }
        return s.replace(QLatin1Char('.'), tizedesJel());
    }
    case ColType::Integer:
    case ColType::SmallInt:
        return QString::number(v.toLongLong());
    case ColType::VarChar:
        return v.toString();
    }
    return v.toString();
}

// kulcs_ becomes the first identity column and is used for ordering, ids and the where clause of
// saves. lathato_ maps grid columns to table columns: hidden columns are left out, the code column
// is put first, and ervdattol/ervdatig are put last in table order.
TablaModell::TablaModell(ado::Connection& cn, const Table& t, TablaSzabalyok szabalyok, int sorKorlat)
    : cn_(cn), t_(&t), sz_(std::move(szabalyok)), sorKorlat_(sorKorlat)
{
    QList<int> vegen;
    for (int i = 0; i < t.columns.size(); ++i) {
        if (t.columns[i].identity && kulcs_ < 0)
            kulcs_ = i;
        if (sz_.rejtett.contains(t.columns[i].name, Qt::CaseInsensitive))
            continue;
        // The code first, the validity dates last.
        const QString& n = t.columns[i].name;
        if (n.compare(sz_.kodOszlop, Qt::CaseInsensitive) == 0 && !sz_.kodOszlop.isEmpty())
            lathato_.prepend(i);
        else if (n.compare(QStringLiteral("ervdattol"), Qt::CaseInsensitive) == 0
                 || n.compare(QStringLiteral("ervdatig"), Qt::CaseInsensitive) == 0)
            vegen.append(i);
        else
            lathato_.append(i);
    }
    // The validity columns found above are appended after all the other visible columns.
    lathato_ += vegen;
}

int TablaModell::oszlopIndex(const QString& nev) const
{
    return t_->indexOf(nev);
}

// With a note, the header shows the note's first ';' section and then the column name in
// parentheses on a second line.
QString TablaModell::fejlec(int oszlop) const
{
    const Column& c = t_->columns[lathato_[oszlop]];
    return c.note.isEmpty() ? c.name : QStringLiteral("%1\n(%2)").arg(c.note.section(QLatin1Char(';'), 0, 0), c.name);
}

// Identity columns are never editable, even in an editable table.
bool TablaModell::oszlopSzerkesztheto(int oszlop) const
{
    return szerkesztheto() && !t_->columns[lathato_[oszlop]].identity;
}

// Selects every column, hidden ones too, in table order, so a row's values are indexed by table
// column. One row more than the limit is requested: with a limit of 500, getting 501 rows sets
// csonka_ and the 501st is dropped.
void TablaModell::betoltes()
{
    const ado::Dialect& d = cn_.dialect();
    QStringList nevek;
    for (const Column& c : t_->columns)
        nevek << d.identifier(c.name);
    QString sql = QStringLiteral("select %1 from %2").arg(nevek.join(QStringLiteral(", ")), d.identifier(t_->name));
    if (kulcs_ >= 0)
        sql += QStringLiteral(" order by ") + d.identifier(t_->columns[kulcs_].name);
    if (sorKorlat_ > 0)
        sql += QStringLiteral(" limit %1").arg(sorKorlat_ + 1);
    ado::Recordset rs = cn_.execute(sql);
    QList<Sor> uj;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        Sor s;
        for (int i = 0; i < t_->columns.size(); ++i)
            s.ertek << cellaSzoveg(t_->columns[i], rs.value(i));
        // eredeti is the baseline for change detection, and it holds the code as it was before
        // editing.
        s.eredeti = s.ertek;
        // Without a key column every id is null.
        s.id = kulcs_ >= 0 ? rs.value(kulcs_) : QVariant();
        uj.append(s);
    }
    csonka_ = sorKorlat_ > 0 && uj.size() > sorKorlat_;
    if (csonka_)
        uj = uj.mid(0, sorKorlat_);
    sorok_ = uj;
    // A reload drops queued deletions together with all unsaved edits.
    torlendok_.clear();
}

QString TablaModell::ertek(int sor, const QString& oszlop) const
{
    const int i = oszlopIndex(oszlop);
    // Looks up by table column name, not grid position; an unknown name gives an empty string.
    return i < 0 ? QString() : sorok_[sor].ertek[i];
}

QVariant TablaModell::azonosito(int sor) const
{
    return sorok_[sor].id;
}

// szoveg and setSzoveg take a grid column and map it through lathato_ to the table column.
QString TablaModell::szoveg(int sor, int oszlop) const
{
    return sorok_[sor].ertek[lathato_[oszlop]];
}

void TablaModell::setSzoveg(int sor, int oszlop, const QString& szoveg)
{
    // Writes to a non-editable column are ignored silently.
    if (!oszlopSzerkesztheto(oszlop))
        return;
    sorok_[sor].ertek[lathato_[oszlop]] = szoveg;
}

// A new row has a null id and an empty eredeti, which is how ellenorzes and mentes recognise it.
int TablaModell::ujSor()
{
    Sor s;
    for (const Column& c : t_->columns) {
        // The column's default is shown, so that the operator sees it.
        QString alap = c.defaultSql;
        // A single-quoted literal default is shown without its quotes ("'HUF'" shows as HUF); any
        // other default expression is shown as written.
        if (alap.startsWith(QLatin1Char('\'')) && alap.endsWith(QLatin1Char('\'')) && alap.size() >= 2)
            alap = alap.mid(1, alap.size() - 2);
        s.ertek << (c.identity ? QString() : alap);
    }
    sorok_.append(s);
    return int(sorok_.size()) - 1;
}

// Only a saved row (non-null id) is queued for deletion, with its original code for the
// protected-code and reference checks; an unsaved row is just removed.
void TablaModell::torles(int sor)
{
    const Sor& s = sorok_[sor];
    if (!s.id.isNull()) {
        const int k = sz_.kodOszlop.isEmpty() ? -1 : oszlopIndex(sz_.kodOszlop);
        torlendok_.append({s.id, k >= 0 ? s.eredeti[k] : QString()});
    }
    sorok_.removeAt(sor);
}

bool TablaModell::modositott() const
{
    if (!torlendok_.isEmpty())
        return true;
    for (const Sor& s : sorok_)
        // A row without an id is a new one only where rows have ids.
        if ((szerkesztheto() && s.id.isNull()) || s.ertek != s.eredeti)
            return true;
    return false;
}

// oszlop here is a table column index. The recorded Hiba carries its grid position, or -1 when the
// column is hidden.
QVariant TablaModell::ertekVagyHiba(int sor, int oszlop, QList<Hiba>* hibak) const
{
    const Column& c = t_->columns[oszlop];
    QString h;
    const auto v = cellaErtek(c, sorok_[sor].ertek[oszlop], &h);
    if (!v) {
        hibak->append(Hiba{sor, int(lathato_.indexOf(oszlop)), QStringLiteral("%1: %2").arg(c.name, h)});
        return QVariant();
    }
    return *v;
}

// A view-only table reports only that it was modified. Otherwise each new or changed row is parsed
// and cross-checked, codes are checked on every row, and codes that would disappear are looked up
// in the referencing tables.
QList<TablaModell::Hiba> TablaModell::ellenorzes() const
{
    QList<Hiba> hibak;
    if (!szerkesztheto()) {
        if (modositott())
            hibak.append(Hiba{-1, -1, QStringLiteral("A(z) %1 tábla nem módosítható.").arg(t_->name)});
        return hibak;
    }
    const int kod = sz_.kodOszlop.isEmpty() ? -1 : oszlopIndex(sz_.kodOszlop);
    const int ervig = oszlopIndex(QStringLiteral("ervdatig"));
    const int ervtol = oszlopIndex(QStringLiteral("ervdattol"));
    QHash<QString, int> kodok;
    for (int r = 0; r < sorok_.size(); ++r) {
        const Sor& s = sorok_[r];
        const bool uj = s.id.isNull();
        // Unchanged saved rows are skipped only when there is no code column, because the
        // duplicate check below needs every row's code.
        if (!uj && s.ertek == s.eredeti && kod < 0)
            continue;
        if (uj || s.ertek != s.eredeti) {
            for (int i = 0; i < t_->columns.size(); ++i) {
                if (t_->columns[i].identity)
                    continue;
                // An empty new cell of a column with a default takes the default.
                if (uj && s.ertek[i].trimmed().isEmpty() && !t_->columns[i].defaultSql.isEmpty())
                    continue;
                ertekVagyHiba(r, i, &hibak);
            }
            // The validity order is compared only when both dates parse and neither is null.
            if (ervtol >= 0 && ervig >= 0) {
                // A validity that ends before it starts.
                const auto tol = cellaErtek(t_->columns[ervtol], s.ertek[ervtol], nullptr);
                const auto ig = cellaErtek(t_->columns[ervig], s.ertek[ervig], nullptr);
                if (tol && ig && !tol->isNull() && !ig->isNull() && tol->toDate() > ig->toDate())
                    hibak.append(Hiba{r, int(lathato_.indexOf(ervig)),
                                      QStringLiteral("%1: az érvényesség vége (%2) nem lehet korábbi a kezdeténél (%3).")
                                          .arg(t_->columns[ervig].name, s.ertek[ervig].trimmed(),
                                               s.ertek[ervtol].trimmed())});
            }
            // Each listed column may be blank or exactly one of its allowed values after trimming.
            for (const auto& [oszlop, engedett] : sz_.ertekek) {
                const int i = oszlopIndex(oszlop);
                if (i >= 0 && !s.ertek[i].trimmed().isEmpty() && !engedett.contains(s.ertek[i].trimmed()))
                    hibak.append(Hiba{r, int(lathato_.indexOf(i)),
                                      QStringLiteral("%1: megengedett értékek: %2").arg(oszlop, engedett.join(QStringLiteral(", ")))});
            }
        }
        // Every row needs a code. Duplicates are counted only among rows with an empty ervdatig
        // (or all rows when there is no such column), so closed validity rows may repeat a code.
        // The first row seen is kept, and later ones point back to it.
        if (kod >= 0) {
            const QString k = s.ertek[kod].trimmed();
            if (k.isEmpty()) {
                hibak.append(Hiba{r, int(lathato_.indexOf(kod)), QStringLiteral("%1: a kódot kötelező kitölteni.").arg(sz_.kodOszlop)});
            } else if (ervig < 0 || s.ertek[ervig].trimmed().isEmpty()) {
                if (kodok.contains(k))
                    hibak.append(Hiba{r, int(lathato_.indexOf(kod)),
                                      QStringLiteral("A(z) '%1' kód már szerepel (%2. sor).").arg(k).arg(kodok.value(k) + 1)});
                else
                    kodok.insert(k, r);
            }
            // A new row has no eredeti, so regi is empty and the rename check does not apply to
            // it.
            const QString regi = s.eredeti.isEmpty() ? QString() : s.eredeti[kod].trimmed();
            if (!uj && regi != k && sz_.vedettKodok.contains(regi))
                hibak.append(Hiba{r, int(lathato_.indexOf(kod)),
                                  QStringLiteral("A(z) '%1' kódot a program használja, nem módosítható.").arg(regi)});
        }
    }
    // tovabbi adds table-wide checks that receive the whole model.
    if (sz_.tovabbi)
        for (const QString& h : sz_.tovabbi(*this))
            hibak.append(Hiba{-1, -1, h});
    // Codes in use may be neither deleted nor renamed.
    QStringList elvesz;
    // elvesz collects codes that would leave the table: those of deleted rows and the original
    // code of each renamed saved row.
    for (const auto& [id, k] : torlendok_) {
        if (sz_.vedettKodok.contains(k.trimmed()))
            hibak.append(Hiba{-1, -1, QStringLiteral("A(z) '%1' kódot a program használja, nem törölhető.").arg(k.trimmed())});
        if (!k.trimmed().isEmpty())
            elvesz << k.trimmed();
    }
    if (kod >= 0)
        for (const Sor& s : sorok_)
            if (!s.id.isNull() && s.eredeti[kod].trimmed() != s.ertek[kod].trimmed())
                elvesz << s.eredeti[kod].trimmed();
    const ado::Dialect& d = cn_.dialect();
    // A code still held by an open row is skipped. Otherwise each referencing table and column is
    // counted, and a query failure becomes an error entry instead of stopping the check.
    for (const QString& k : elvesz) {
        // Still there under another row (a new validity row of the same code)?
        if (kodok.contains(k))
            continue;
        for (const auto& [tabla, oszlop] : sz_.hivatkozok) {
            try {
                ado::Recordset rs = cn_.execute(QStringLiteral("select count(*) from %1 where %2 = ?")
                                                    .arg(d.identifier(tabla), d.identifier(oszlop)),
                                                ado::positional({k}));
                if (!rs.eof() && rs.value(0).toLongLong() > 0)
                    hibak.append(Hiba{-1, -1, QStringLiteral("A(z) '%1' kód használatban van (%2.%3), nem törölhető "
                                                             "és nem módosítható.")
                                                  .arg(k, tabla, oszlop)});
            } catch (const ado::Error& e) {
                hibak.append(Hiba{-1, -1, e.description()});
            }
        }
    }
    return hibak;
}

// Throws ado::Error with the error list when the checks fail, and returns at once when nothing
// changed. Deletions run first, then an insert or update per row, all inside one transaction, and
// commit is reached only if every statement succeeds. The final reload gives new rows their ids
// and resets the baseline.
void TablaModell::mentes()
{
    const QList<Hiba> hibak = ellenorzes();
    if (!hibak.isEmpty()) {
        throw ado::Error(hibaLista(hibak), kForras);
    }
    if (!modositott())
        return;
    const ado::Dialect& d = cn_.dialect();
    const QString tabla = d.identifier(t_->name);
    const QString kulcsNev = d.identifier(t_->columns[kulcs_].name);
    // Collects errors from parsing again; ellenorzes has already passed, so this list is not read.
    QList<Hiba> felesleges;
    {
        ado::Transaction tx(cn_);
        for (const auto& [id, k] : torlendok_)
            cn_.execute(QStringLiteral("delete from %1 where %2 = ?").arg(tabla, kulcsNev), ado::positional({id}));
        for (int r = 0; r < sorok_.size(); ++r) {
            const Sor& s = sorok_[r];
            QStringList oszlopok;
            QVariantList ertekek;
            for (int i = 0; i < t_->columns.size(); ++i) {
                const Column& c = t_->columns[i];
                if (c.identity)
                    continue;
                // For a new row, blank cells of columns with a default are left out so that the
                // database fills them. A saved row sends only the columns whose text changed.
                if (s.id.isNull()) {
                    if (s.ertek[i].trimmed().isEmpty() && !c.defaultSql.isEmpty())
                        continue;
                } else if (s.ertek[i] == s.eredeti[i]) {
                    continue;
                }
                oszlopok << d.identifier(c.name);
                ertekek << ertekVagyHiba(r, i, &felesleges);
            }
            if (s.id.isNull()) {
                // A new row that has no column to send cannot be inserted.
                if (oszlopok.isEmpty())
                    throw ado::Error(QStringLiteral("Üres sor nem menthető."), kForras);
                cn_.execute(QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(tabla, oszlopok.join(QStringLiteral(", ")), ado::placeholders(oszlopok.size())),
                            ado::positional(ertekek));
            } else if (!oszlopok.isEmpty()) {
                QStringList sets;
                for (const QString& o : oszlopok)
                    sets << o + QStringLiteral(" = ?");
                // The id is appended last to match the where placeholder after the set list.
                ertekek << s.id;
                cn_.execute(QStringLiteral("update %1 set %2 where %3 = ?").arg(tabla, sets.join(QStringLiteral(", ")), kulcsNev),
                            ado::positional(ertekek));
            }
        }
        tx.commit();
    }
    betoltes();
}

TablaSzerkeszto::TablaSzerkeszto(ado::Connection& cn, const Table& t, TablaSzabalyok szabalyok, int sorKorlat,
                                 QWidget* parent)
    : QWidget(parent), modell_(cn, t, std::move(szabalyok), sorKorlat)
{
    // Object names are set on the widget and its children so they can be found by name.
    setObjectName(QStringLiteral("TablaSzerkeszto"));
    grdTabla = new QTableWidget(this);
    grdTabla->setObjectName(QStringLiteral("grdTabla"));
    grdTabla->setAlternatingRowColors(true);
    grdTabla->setWordWrap(false);
    // Row height is the font height plus 8 pixels.
    grdTabla->verticalHeader()->setDefaultSectionSize(grdTabla->fontMetrics().height() + 8);
    grdTabla->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The filter gives Insert and Ctrl+Delete on the grid to ujSor and sorTorles.
    grdTabla->installEventFilter(this);
    lblMegjegyzes = new QLabel(this);
    lblMegjegyzes->setObjectName(QStringLiteral("lblMegjegyzes"));
    lblMegjegyzes->setWordWrap(true);

    cmdUj = new QPushButton(QStringLiteral("Ú&j sor"), this);
    cmdUj->setObjectName(QStringLiteral("cmdUj"));
    cmdTorol = new QPushButton(QStringLiteral("Sor &törlése"), this);
    cmdTorol->setObjectName(QStringLiteral("cmdTorol"));
    cmdMentes = new QPushButton(QStringLiteral("&Mentés"), this);
    cmdMentes->setObjectName(QStringLiteral("cmdMentes"));
    cmdElvet = new QPushButton(QStringLiteral("&Elvetés"), this);
    cmdElvet->setObjectName(QStringLiteral("cmdElvet"));

    auto* gombok = new QHBoxLayout;
    gombok->addWidget(cmdUj);
    gombok->addWidget(cmdTorol);
    gombok->addStretch(1);
    gombok->addWidget(cmdElvet);
    gombok->addWidget(cmdMentes);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(grdTabla, 1);
    l->addWidget(lblMegjegyzes);
    l->addLayout(gombok);

    connect(cmdUj, &QPushButton::clicked, this, &TablaSzerkeszto::ujSor);
    connect(cmdTorol, &QPushButton::clicked, this, &TablaSzerkeszto::sorTorles);
    // The lambdas drop the bool result; the called methods show their own messages.
    connect(cmdMentes, &QPushButton::clicked, this, [this] { mentes(); });
    connect(cmdElvet, &QPushButton::clicked, this, [this] { betoltes(); });
    // itemChanged also fires while kitoltes creates items, and kitoltesAlatt_ keeps those from
    // being written back into the model.
    connect(grdTabla, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (!kitoltesAlatt_)
            modell_.setSzoveg(it->row(), it->column(), it->text());
    });

    const bool szerk = modell_.szerkesztheto();
    cmdUj->setEnabled(szerk);
    cmdTorol->setEnabled(szerk);
    cmdMentes->setEnabled(szerk);
    // A view-only table gets no edit triggers and its editing buttons are disabled, while Elvetés
    // stays enabled for reloading.
    if (!szerk)
        grdTabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

TablaSzerkeszto::~TablaSzerkeszto() = default;

// Rebuilds the whole grid from the model, so the current cell is lost and callers set it again
// afterwards.
void TablaSzerkeszto::kitoltes()
{
    kitoltesAlatt_ = true;
    const QList<int>& oszl = modell_.oszlopok();
    grdTabla->clear();
    grdTabla->setColumnCount(int(oszl.size()));
    grdTabla->setRowCount(modell_.sorSzam());
    QStringList fejlecek;
    for (int c = 0; c < oszl.size(); ++c)
        fejlecek << modell_.fejlec(c);
    grdTabla->setHorizontalHeaderLabels(fejlecek);
    for (int r = 0; r < modell_.sorSzam(); ++r) {
        for (int c = 0; c < oszl.size(); ++c) {
            auto* it = new QTableWidgetItem(modell_.szoveg(r, c));
            if (!modell_.oszlopSzerkesztheto(c)) {
                it->setFlags(it->flags() & ~Qt::ItemIsEditable);
                it->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            }
            grdTabla->setItem(r, c, it);
        }
    }
    grdTabla->resizeColumnsToContents();
    for (int c = 0; c < oszl.size(); ++c)
        grdTabla->setColumnWidth(c, qBound(60, grdTabla->columnWidth(c), 320));
    QStringList megj;
    if (!modell_.szerkesztheto())
        megj << QStringLiteral("Ennek a táblának nincs azonosító oszlopa, ezért csak megtekinthető.");
    if (modell_.csonka())
        megj << QStringLiteral("Csak az első %1 sor látható.").arg(modell_.sorSzam());
    lblMegjegyzes->setText(megj.join(QLatin1Char(' ')));
    lblMegjegyzes->setVisible(!megj.isEmpty());
    kitoltesAlatt_ = false;
}

// On a load error the message is shown, the grid keeps its old contents and false is returned.
bool TablaSzerkeszto::betoltes()
{
    try {
        ui::BusyCursor busy;
        modell_.betoltes();
    } catch (const ado::Error& e) {
        ui::error(e.description(), QStringLiteral("Hiba!"), this);
        return false;
    }
    kitoltes();
    return true;
}

// Moving the current index away and back closes an open cell editor so its text reaches the model
// through itemChanged. The checks run here first so that the first error's cell can be selected,
// and the model runs them again while saving.
bool TablaSzerkeszto::mentes()
{
    // An open cell editor gives its text first.
    if (QWidget* f = QApplication::focusWidget(); f && f != grdTabla && grdTabla->isAncestorOf(f)) {
        const QModelIndex cur = grdTabla->currentIndex();
        grdTabla->setCurrentIndex(QModelIndex());
        grdTabla->setCurrentIndex(cur);
    }
    const QList<TablaModell::Hiba> hibak = modell_.ellenorzes();
    if (!hibak.isEmpty()) {
        ui::Message m;
        m.title = QStringLiteral("Rossz adatok");
        m.text = QStringLiteral("A módosítások nem menthetők:\n") + hibaLista(hibak);
        m.icon = QMessageBox::Warning;
        ui::show(m, this);
        if (hibak.first().sor >= 0 && hibak.first().oszlop >= 0)
            grdTabla->setCurrentCell(hibak.first().sor, hibak.first().oszlop);
        return false;
    }
    try {
        ui::BusyCursor busy;
        modell_.mentes();
    } catch (const ado::Error& e) {
        ui::error(QStringLiteral("A módosítások nem kerültek mentésre:\n") + e.description(), QStringLiteral("Hiba!"), this);
        return false;
    }
    kitoltes();
    return true;
}

void TablaSzerkeszto::ujSor()
{
    if (!modell_.szerkesztheto())
        return;
    const int r = modell_.ujSor();
    kitoltes();
    const QList<int>& oszl = modell_.oszlopok();
    int elso = 0;
    while (elso < oszl.size() && !modell_.oszlopSzerkesztheto(elso))
        ++elso;
    // The cursor goes to the first editable grid column, or to the last column when none is
    // editable.
    grdTabla->setCurrentCell(r, qMin(elso, int(oszl.size()) - 1));
    grdTabla->setFocus();
}

void TablaSzerkeszto::sorTorles()
{
    // Deletion needs a confirmation and becomes final only on save. Afterwards the same row index
    // is selected, or the last row when the deleted row was the last one.
    const int r = grdTabla->currentRow();
    if (!modell_.szerkesztheto() || r < 0 || r >= modell_.sorSzam())
        return;
    if (!ui::ask(QStringLiteral("Törli a kijelölt (%1.) sort? A törlés a mentéskor válik véglegessé.").arg(r + 1),
                 QStringLiteral("Megerősítés"), this))
        return;
    modell_.torles(r);
    kitoltes();
    if (modell_.sorSzam() > 0)
        grdTabla->setCurrentCell(qMin(r, modell_.sorSzam() - 1), 0);
}

// Tells whether the editor may be left. Unchanged data allows it; Yes allows it only if saving
// succeeds, No discards the changes, and Cancel or closing the box keeps the editor open.
bool TablaSzerkeszto::elhagyhato()
{
    if (!modell_.modositott())
        return true;
    ui::Message m;
    m.title = QStringLiteral("Kérdés");
    m.text = QStringLiteral("A módosítások még nincsenek mentve. Menti őket?");
    m.icon = QMessageBox::Question;
    m.buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    m.defaultButton = QMessageBox::Yes;
    switch (ui::show(m, this)) {
    case QMessageBox::Yes: return mentes();
    case QMessageBox::No: return true;
    default: return false;
    }
}

bool TablaSzerkeszto::eventFilter(QObject* obj, QEvent* ev)
{
    // The keys are handled only while the grid itself has focus, so an open cell editor still gets
    // Insert and Delete as normal keys.
    if (obj == grdTabla && ev->type() == QEvent::KeyPress && QApplication::focusWidget() == grdTabla) {
        auto* k = static_cast<QKeyEvent*>(ev);
        // Insert with no modifier adds a row, and only Ctrl+Delete deletes one, so a plain Delete
        // keeps its default meaning.
        if (k->key() == Qt::Key_Insert && k->modifiers() == Qt::NoModifier) {
            ujSor();
            return true;
        }
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::ControlModifier) {
            sorTorles();
            return true;
        }
    }
    return QWidget::eventFilter(obj, ev);
}

} // namespace components
