/*
 * Holds the master-data tables with their edit rules, the fixed list of ready queries, and the two
 * modal dialogs that use them. TorzsKarbantartoDialogus::Megjelenit opens one of the dialogs by
 * mode text. TorzsAdatokAblak lists the tables from torzstablak and, on selection, swaps in a
 * TablaSzerkeszto only when the current editor may be left. LekerdezesekAblak runs the selected
 * entry of keszLekerdezesek through lekerdezes and fills its grid with racsKitoltes. Connection
 * and query failures are ado::Error. The query dialog reports them itself; Megjelenit passes them
 * to its caller.
 */
#include "TorzsKarbantarto.h"

#include "platform/ado/Connection.h"
#include "platform/money/Money.h"
#include "platform/server/MovementCodeRow.h"
#include "platform/server/OpeningBalances.h"
#include "platform/server/SchemaTables.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace components {

namespace {

using Hiv = QList<QPair<QString, QString>>;

// These are the allowed values of the yes/no flag columns in the rule sets below.
const QStringList kIgenNem{QStringLiteral("0"), QStringLiteral("1")};

// Throws instead of returning, so Megjelenit opens no window without an open connection.
ado::Connection& kapcsolat(ado::Connection* cn)
{
    if (!cn || !cn->isOpen())
        throw ado::Error(QStringLiteral("Nincs nyitott adatbázis-kapcsolat."), QStringLiteral("TorzsKarbantarto"));
    return *cn;
}

// An amount in the locale's form: whole forints without decimals, else two.
QString osszegSzoveg(const QLocale& loc, const QVariant& v)
{
    // When the value is not a Money, money::Error is caught and the double is shown with up to 15
    // significant digits.
    money::Money m;
    try {
        m = money::Money::fromVariant(v);
    } catch (const money::Error&) {
        return loc.toString(v.toDouble(), 'g', 15);
    }
    const qint64 f = m.filler();
    // The magnitude is taken in unsigned arithmetic, so even the most negative qint64 does not
    // overflow. For example, -12345 gives a = 12345, formatted as "123" plus the decimal point
    // plus "45", and then the sign. A value of 1234500 shows as 12345 in the locale's grouping,
    // with no decimals.
    const quint64 a = f < 0 ? 0ULL - quint64(f) : quint64(f);
    QString s = loc.toString(qulonglong(a / 100));
    if (a % 100 != 0)
        s += loc.decimalPoint() + QStringLiteral("%1").arg(uint(a % 100), 2, 10, QLatin1Char('0'));
    return f < 0 ? loc.negativeSign() + s : s;
}

} // namespace

// Each rule set starts from sz, which hides "id". It then adds its code column, the (table,
// column) pairs that refer to that code, and any allowed-value lists. The list order is the order
// of the table list in TorzsAdatokAblak, and tablaValasztas looks tables up by that row index.
QList<Torzstabla> torzstablak()
{
    QList<Torzstabla> t;
    TablaSzabalyok sz;
    sz.rejtett = {QStringLiteral("id")};

    TablaSzabalyok tukor = sz;
    tukor.kodOszlop = QStringLiteral("szam");
    tukor.hivatkozok = Hiv{{"t_forgalom", "fsz"},        {"t_forgalom", "ecsfsz"},     {"t_forgalom", "ktgfsz"},
                           {"t_forgalom", "fckt_elhat"}, {"t_forgalom", "fsz_esz"},    {"t_forgalom", "fckt_arbev"},
                           {"t_forgalom", "ecs_esz"},    {"t_feloszt", "ktg_fsz"},     {"t_feloszt", "ktg_nem"}};
    tukor.ertekek = {{QStringLiteral("ktgszam"), kIgenNem},
                     {QStringLiteral("nyitoszla"), kIgenNem},
                     {QStringLiteral("kellmszam"), kIgenNem}};
    t << Torzstabla{QStringLiteral("f_tukor"), QStringLiteral("Számlatükör"), tukor};

    TablaSzabalyok szerv = sz;
    szerv.kodOszlop = QStringLiteral("szerv");
    szerv.hivatkozok = Hiv{{"t_forgalom", "szervezet"}, {"t_feloszt", "szervezet"}};
    t << Torzstabla{QStringLiteral("x_szerv"), QStringLiteral("Szervezetek"), szerv};

    TablaSzabalyok msz = sz;
    msz.kodOszlop = QStringLiteral("mszam");
    msz.hivatkozok = Hiv{{"t_forgalom", "munkaszam"}, {"t_feloszt", "munkaszam"}};
    t << Torzstabla{QStringLiteral("x_msz"), QStringLiteral("Munkaszámok"), msz};

    TablaSzabalyok raktar = sz;
    raktar.kodOszlop = QStringLiteral("raktar");
    raktar.hivatkozok = Hiv{{"t_forgalom", "raktar"}, {"t_forgalom", "raktar0"}};
    t << Torzstabla{QStringLiteral("a_raktar"), QStringLiteral("Raktárak"), raktar};

    TablaSzabalyok szemt = sz;
    szemt.kodOszlop = QStringLiteral("szemszam");
    szemt.hivatkozok = Hiv{{"t_forgalom", "dzm"}};
    t << Torzstabla{QStringLiteral("X_Szemt"), QStringLiteral("Dolgozók"), szemt};

    TablaSzabalyok mozgas = sz;
    mozgas.kodOszlop = QStringLiteral("mn");
    mozgas.hivatkozok = Hiv{{"t_forgalom", "mn"}};
    // The depreciation run posts its items under "99".
    mozgas.vedettKodok = {QStringLiteral("99")};
    // The allowed btip values are "0" through "9".
    QStringList btip;
    for (int i = 0; i <= 9; ++i)
        btip << QString::number(i);
    mozgas.ertekek = {{QStringLiteral("btip"), btip},
                      {QStringLiteral("bto_elojel"), {QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1")}},
                      {QStringLiteral("kivezetes"), kIgenNem},
                      {QStringLiteral("megszuntetes"), kIgenNem}};
    t << Torzstabla{QStringLiteral("t_mozgas"), QStringLiteral("Mozgásnemek"), mozgas};
    return t;
}

// Each entry has a title, an SQL text and a list of balance columns. The first three entries have
// balance columns and a %1 placeholder, which lekerdezes fills with the balances subquery. That
// subquery is joined on torzs_id and, in two of them, on utolso_id. The "Mozgások" entry fills its
// %1 here with a code-row table name and has no balance list, so it runs as written.
QList<KeszLekerdezes> keszLekerdezesek()
{
    return {
        {QStringLiteral("Élő eszközök állománya"),
         QStringLiteral(
             "select v.leltsz as \"Leltári szám\", v.nev as \"Megnevezés\", v.aktdat as \"Aktiválás\", "
             "coalesce(b.menny, 0) as \"Mennyiség\", coalesce(b.brutto, 0) as \"Bruttó érték\", "
             "coalesce(b.ecs, 0) as \"Écs. (számvitel)\", "
             "coalesce(b.brutto, 0) - coalesce(b.ecs, 0) as \"Nettó érték\", "
             "coalesce(b.ecsado, 0) as \"Écs. (adó)\", coalesce(b.ecsegyeb, 0) as \"Écs. (egyéb)\" "
             "from t_vidrol v left join (%1) b on b.torzs_id = v.id "
             "where v.megszun is null and v.kivez_dat is null "
             "order by v.leltsz, v.id"),
         {QStringLiteral("menny"), QStringLiteral("brutto"), QStringLiteral("ecs"), QStringLiteral("ecsado"),
          QStringLiteral("ecsegyeb")}},
        {QStringLiteral("Eszközök főkönyvi számlánként"),
         QStringLiteral(
             "select f.fsz as \"Főkönyvi szám\", t.megn as \"Számla neve\", count(*) as \"Eszközök\", "
             "sum(b.brutto) as \"Bruttó érték\", sum(b.ecs) as \"Écs. (számvitel)\", "
             "sum(b.brutto) - sum(b.ecs) as \"Nettó érték\" "
             "from (%1) b "
             "join t_forgalom f on f.id = b.utolso_id "
             "join t_vidrol v on v.id = b.torzs_id and v.megszun is null and v.kivez_dat is null "
             "left join f_tukor t on t.szam = f.fsz and t.ervdatig is null "
             "group by f.fsz, t.megn order by f.fsz"),
         {QStringLiteral("brutto"), QStringLiteral("ecs")}},
        {QStringLiteral("Eszközök szervezetenként"),
         QStringLiteral(
             "select f.szervezet as \"Szervezet\", s.megn as \"Szervezet neve\", count(*) as \"Eszközök\", "
             "sum(b.brutto) as \"Bruttó érték\", sum(b.ecs) as \"Écs. (számvitel)\", "
             "sum(b.brutto) - sum(b.ecs) as \"Nettó érték\" "
             "from (%1) b "
             "join t_forgalom f on f.id = b.utolso_id "
             "join t_vidrol v on v.id = b.torzs_id and v.megszun is null and v.kivez_dat is null "
             "left join x_szerv s on s.szerv = f.szervezet and s.ervdatig is null "
             "group by f.szervezet, s.megn order by f.szervezet"),
         {QStringLiteral("brutto"), QStringLiteral("ecs")}},
        {QStringLiteral("Mozgások időrendben"),
         QStringLiteral(
             "select f.datum as \"Dátum\", f.mn as \"Mozgásnem\", m.mnev as \"Mozgásnem neve\", "
             "f.leltsz as \"Leltári szám\", f.nev as \"Megnevezés\", f.bizsz as \"Bizonylat\", "
             "f.menny as \"Mennyiség\", f.brutto as \"Bruttó érték\", f.ecs as \"Écs. (számvitel)\", "
             "case when f.stno = 1 then 'számít' else 'sztornózva' end as \"Állapot\" "
             "from t_forgalom f left join %1 m on m.mn = f.mn "
             "order by f.datum, f.id")
             .arg(server::movement::codeRowsTable(server::movement::CodeRow::OfItem))},
        {QStringLiteral("Écs. elszámolások"),
         QStringLiteral(
             "select bizsz as \"Sorszám\", datum as \"Elszámolva eddig\", elozo_ecsdat as \"Előző elszámolás\", "
             "tetelszam as \"Tételek\", case when storno = 1 then 'visszavonva' else 'érvényes' end as \"Állapot\" "
             "from t_ecsadmin order by bizsz")},
        {QStringLiteral("Kivezetett és megszüntetett eszközök"),
         QStringLiteral(
             "select leltsz as \"Leltári szám\", nev as \"Megnevezés\", aktdat as \"Aktiválás\", "
             "kivez_dat as \"Kivezetve\", megszun as \"Megszüntetve\" "
             "from t_vidrol where kivez_dat is not null or megszun is not null order by leltsz")},
    };
}

ado::Recordset lekerdezes(ado::Connection& cn, const KeszLekerdezes& k)
{
    // A query without balance columns runs directly, outside any transaction.
    if (k.egyenlegek.isEmpty())
        return cn.execute(k.sql);
    // The open year and the balances read in one snapshot.
    ado::Transaction tr(cn, ado::TransactionMode::ReadOnly);
    // The kept year and the balances come from the same read-only transaction that runs the query.
    // %1 is then replaced by the balances SQL, and its parameters are bound.
    const server::opening::Balances b = server::opening::balances(server::opening::keptYear(cn), k.egyenlegek);
    ado::Recordset rs = cn.execute(k.sql.arg(b.sql), b.params);
    tr.commit();
    return rs;
}

// Results are shown as text. Money, double and float go through osszegSzoveg. Dates use dotted
// formats, and the listed integer types use the locale's integer form; these are right-aligned
// except the dates. Other values that parse as a number are formatted as numbers only when the
// field type is adNumeric or adDouble. Nulls stay empty.
void racsKitoltes(QTableWidget* racs, const ado::Recordset& rs)
{
    // clear() drops both the items and the header labels left by the previous query.
    racs->clear();
    racs->setColumnCount(rs.fieldCount());
    racs->setRowCount(rs.recordCount());
    QStringList fejlec;
    for (const ado::FieldInfo& f : rs.fields())
        fejlec << f.name;
    racs->setHorizontalHeaderLabels(fejlec);
    const QLocale loc;
    for (int r = 0; r < rs.recordCount(); ++r) {
        for (int c = 0; c < rs.fieldCount(); ++c) {
            const QVariant v = rs.at(r, c);
            QString szoveg;
            bool szam = false;
            if (money::Money::isMoney(v) || v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
                // Amounts (a sum of SQLite is a double) to fillér, shown exactly.
                szoveg = osszegSzoveg(loc, v);
                szam = true;
            } else {
                switch (v.typeId()) {
                case QMetaType::QDate: szoveg = v.toDate().toString(QStringLiteral("yyyy.MM.dd")); break;
                case QMetaType::QDateTime: szoveg = v.toDateTime().toString(QStringLiteral("yyyy.MM.dd hh:mm")); break;
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::Short:
                    szoveg = loc.toString(v.toLongLong());
                    szam = true;
                    break;
                default:
                    if (!v.isNull()) {
                        bool ok = false;
                        const double x = v.toString().toDouble(&ok);
                        const ado::FieldInfo& f = rs.fields()[c];
                        if (ok && (f.type == ado::adNumeric || f.type == ado::adDouble)) {
                            // A whole number gets no decimals and any other value gets two, so
                            // 12.0 shows as "12" and 12.5 as "12.50" in the locale's form. Zero is
                            // tested separately because qFuzzyCompare does not work with a zero
                            // operand.
                            szoveg = loc.toString(x, 'f', qFuzzyCompare(x, double(qRound64(x))) || x == 0 ? 0 : 2);
                            szam = true;
                        } else {
                            szoveg = v.toString();
                        }
                    }
                }
            }
            auto* it = new QTableWidgetItem(szoveg);
            // Each cell is made read-only on top of the grid's disabled edit triggers.
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            if (szam)
                it->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            racs->setItem(r, c, it);
        }
    }
    racs->resizeColumnsToContents();
}

TorzsAdatokAblak::TorzsAdatokAblak(ado::Connection& cn, QWidget* parent)
    : TableEditorDialog(cn, parent, QStringLiteral("TorzsKarbantarto"), QStringLiteral("Általános törzsek"),
                        QSize(980, 600), 200)
{
    // The list rows follow the order of torzstablak, which tablaValasztas indexes.
    for (const Torzstabla& t : torzstablak())
        lstTablak->addItem(t.megnevezes);
    layOut();

    connect(lstTablak, &QListWidget::currentRowChanged, this, [this](int sor) {
        // When the switch is refused, the previous row is restored with signals blocked, so this
        // handler does not run again.
        if (sor != aktualis_ && !tablaValasztas(sor)) {
            QSignalBlocker b(lstTablak);
            lstTablak->setCurrentRow(aktualis_);
        }
    });
    // Choosing the first row goes through the handler above.
    lstTablak->setCurrentRow(0);
}

bool TorzsAdatokAblak::tablaValasztas(int sor)
{
    const QList<Torzstabla> tablak = torzstablak();
    if (sor < 0 || sor >= tablak.size())
        return false;
    // The current editor is asked first. A false answer (cancelled or failed save) keeps it, and
    // the list goes back to the old row.
    if (!hely_->mayLeave())
        return false;
    const server::schema::Table* t = server::schema::table(tablak[sor].tabla);
    if (!t)
        return false;
    // The new editor gets a row limit of 0. aktualis_ is updated only after the replacement.
    TablaSzerkeszto* szerkeszto = hely_->replace(cn_, *t, tablak[sor].szabalyok, 0);
    aktualis_ = sor;
    {
        // The list row is set quietly so that a direct call does not re-enter the
        // currentRowChanged handler.
        QSignalBlocker b(lstTablak);
        lstTablak->setCurrentRow(sor);
    }
    szerkeszto->betoltes();
    return true;
}

LekerdezesekAblak::LekerdezesekAblak(ado::Connection& cn, QWidget* parent) : QDialog(parent), cn_(cn)
{
    setObjectName(QStringLiteral("TorzsKarbantarto"));
    setWindowTitle(QStringLiteral("Lekérdezések"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(1000, 600);

    lstLekerdezesek = new QListWidget(this);
    lstLekerdezesek->setObjectName(QStringLiteral("lstLekerdezesek"));
    for (const KeszLekerdezes& k : keszLekerdezesek())
        lstLekerdezesek->addItem(k.megnevezes);
    lstLekerdezesek->setMaximumWidth(240);
    grdEredmeny = new QTableWidget(this);
    grdEredmeny->setObjectName(QStringLiteral("grdEredmeny"));
    grdEredmeny->setAlternatingRowColors(true);
    grdEredmeny->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting stays off so that rows keep the order given by each query's ORDER BY.
    grdEredmeny->setSortingEnabled(false);

    auto* cmdFrissit = new QPushButton(QStringLiteral("&Frissítés"), this);
    cmdFrissit->setObjectName(QStringLiteral("cmdFrissit"));
    auto* gombok = closeButtonBox(this);
    gombok->addButton(cmdFrissit, QDialogButtonBox::ActionRole);
    // Frissítés reruns the current row's query. With no current row, futtatas gets -1 and does
    // nothing.
    connect(cmdFrissit, &QPushButton::clicked, this, [this] { futtatas(lstLekerdezesek->currentRow()); });

    auto* fo = new QHBoxLayout;
    fo->addWidget(lstLekerdezesek);
    fo->addWidget(grdEredmeny, 1);
    auto* l = new QVBoxLayout(this);
    l->addLayout(fo, 1);
    l->addWidget(gombok);

    connect(lstLekerdezesek, &QListWidget::currentRowChanged, this, [this](int sor) { futtatas(sor); });
    // Choosing the first row runs the first query when the dialog opens.
    lstLekerdezesek->setCurrentRow(0);
}

bool LekerdezesekAblak::futtatas(int sor)
{
    const QList<KeszLekerdezes> lista = keszLekerdezesek();
    if (sor < 0 || sor >= lista.size())
        return false;
    try {
        ui::BusyCursor busy;
        const ado::Recordset rs = lekerdezes(cn_, lista[sor]);
        racsKitoltes(grdEredmeny, rs);
        return true;
    } catch (const ado::Error& e) {
        // On failure the grid is emptied before the message, so the previous query's rows are not
        // shown under the new title.
        grdEredmeny->clear();
        grdEredmeny->setRowCount(0);
        grdEredmeny->setColumnCount(0);
        ui::error(e.description(), QStringLiteral("Hiba!"), this);
        return false;
    }
}

// The mode is matched ignoring case: "ALTTORZS" opens the table editor and "ALTLEK" opens the
// queries. Any other mode throws, so the caller gets an ado::Error instead of an empty window.
void TorzsKarbantartoDialogus::Megjelenit()
{
    ado::Connection& cn = kapcsolat(cn_);
    if (mod_.compare(QStringLiteral("ALTTORZS"), Qt::CaseInsensitive) == 0) {
        TorzsAdatokAblak ablak(cn, QApplication::activeWindow());
        ablak.exec();
    } else if (mod_.compare(QStringLiteral("ALTLEK"), Qt::CaseInsensitive) == 0) {
        LekerdezesekAblak ablak(cn, QApplication::activeWindow());
        ablak.exec();
    } else {
        throw ado::Error(QStringLiteral("Ismeretlen törzskarbantartó mód: %1").arg(mod_), QStringLiteral("TorzsKarbantarto"));
    }
}

} // namespace components
