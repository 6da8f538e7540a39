// The lookup dialog: the rows of a table or a browse procedure in a list
// with a filter; Enter or a double click chooses.

#include "Karbantartas.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Error.h"
#include "platform/ado/Recordset.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace components {

namespace {

// One factory shared by all create calls; it stays empty until setFactory gives one.
Karbantartas::Factory& factory()
{
    static Karbantartas::Factory f;
    return f;
}

// Accepts a letter or underscore followed by letters, digits or underscores, 1 to 63 characters in
// all; the table name and the return field must pass this before anything is queried.
bool azonosito(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(s).hasMatch();
}

} // namespace

std::unique_ptr<Karbantartas> Karbantartas::create()
{
    if (factory())
        return factory()();
    return std::make_unique<Karbantartas>();
}

void Karbantartas::setFactory(Factory f)
{
    factory() = std::move(f);
}

// The four flags are unused. kivalID_ is cleared first, so every early return (no connection, bad
// name, failed query) leaves KivalID empty.
void Karbantartas::Megmutat(bool, bool, bool, bool)
{
    kivalID_.clear();
    if (!Cn)
        return;
    // tablanev splits at its first blank: "szamla 'A',3" gives the name szamla and the argument
    // text 'A',3, which the loop below turns into the two arguments A and 3.
    const QString t = tablanev.trimmed();
    const qsizetype sp = t.indexOf(u' ');
    const QString nev = sp < 0 ? t : t.left(sp);
    const QString argumentumok = sp < 0 ? QString() : t.mid(sp + 1).trimmed();
    if (!azonosito(nev) || !azonosito(Visszamezo.trimmed())) {
        ui::error(QStringLiteral("Érvénytelen táblanév: %1").arg(nev));
        return;
    }
    ado::Recordset rs;
    try {
        const auto katalogus = Cn->procedureCatalog();
        // A name in the procedure catalog is called with the arguments; otherwise it must be an
        // existing table, and a table accepts no arguments.
        if (katalogus && katalogus->has(nev)) {
            ado::Params p;
            // Each comma-separated argument is passed as text; a single-quoted one loses its outer
            // quotes and doubled quotes collapse, so 'O''Neil' becomes O'Neil.
            for (const QString& a : argumentumok.split(u',', Qt::SkipEmptyParts)) {
                QString v = a.trimmed();
                if (v.size() >= 2 && v.startsWith(u'\'') && v.endsWith(u'\''))
                    v = v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
                p.append(ado::positional({v}));
            }
            const auto eredmeny = Cn->call(nev, p);
            // Only the procedure's first result set is shown; with none, rs stays empty and the
            // list has no rows.
            if (!eredmeny.isEmpty())
                rs = eredmeny.first();
        } else if (Cn->sqlDatabase().tables().contains(nev, Qt::CaseInsensitive) && argumentumok.isEmpty()) {
            // The name is quoted by the dialect's identifier rule before it goes into the
            // statement.
            rs = Cn->execute(QStringLiteral("SELECT * FROM %1").arg(Cn->dialect().identifier(nev)));
        } else {
            ui::error(QStringLiteral("Nincs ilyen tábla vagy eljárás: %1").arg(nev));
            return;
        }
    } catch (const ado::Error& e) {
        ui::error(e.description());
        return;
    }

    QDialog d(QApplication::activeWindow());
    d.setWindowTitle(QStringLiteral("Keresés"));
    auto* szuro = new QLineEdit(&d);
    szuro->setPlaceholderText(QStringLiteral("Szűrés"));
    auto* lista = new QTableWidget(&d);
    lista->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista->setSelectionMode(QAbstractItemView::SingleSelection);
    lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista->verticalHeader()->hide();
    // vissza is the column whose name matches Visszamezo, ignoring case; if it stays -1 the dialog
    // can show rows but never returns a value.
    const int mezok = rs.fieldCount();
    int vissza = -1;
    QStringList fejlec;
    for (int f = 0; f < mezok; ++f) {
        fejlec << rs.fields()[f].name;
        if (rs.fields()[f].name.compare(Visszamezo.trimmed(), Qt::CaseInsensitive) == 0)
            vissza = f;
    }
    lista->setColumnCount(mezok);
    lista->setHorizontalHeaderLabels(fejlec);
    lista->setRowCount(rs.recordCount());
    for (int r = 0; r < rs.recordCount(); ++r)
        for (int f = 0; f < mezok; ++f)
            lista->setItem(r, f, new QTableWidgetItem(rs.at(r, f).toString()));
    auto* gombok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    auto* l = new QVBoxLayout(&d);
    l->addWidget(szuro);
    l->addWidget(lista);
    l->addWidget(gombok);
    QObject::connect(gombok, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(gombok, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    QObject::connect(lista, &QTableWidget::cellDoubleClicked, &d, &QDialog::accept);
    // The filter hides each row where no cell contains the text, ignoring case; empty text shows
    // every row again.
    QObject::connect(szuro, &QLineEdit::textChanged, &d, [lista](const QString& s) {
        for (int r = 0; r < lista->rowCount(); ++r) {
            bool van = s.isEmpty();
            for (int f = 0; !van && f < lista->columnCount(); ++f)
                van = lista->item(r, f)->text().contains(s, Qt::CaseInsensitive);
            lista->setRowHidden(r, !van);
        }
    });
    d.resize(640, 420);
    // A value is returned only on OK or a double click, with a visible row current and the return
    // column found.
    if (d.exec() == QDialog::Accepted && vissza >= 0 && lista->currentRow() >= 0
        && !lista->isRowHidden(lista->currentRow()))
        kivalID_ = lista->item(lista->currentRow(), vissza)->text();
}

} // namespace components
