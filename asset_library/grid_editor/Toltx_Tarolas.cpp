// Storing the grid's rows through a work table.

#include "Toltx.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Statement.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/money/Decimal.h"
#include "platform/money/Money.h"
#include "platform/server/WorkTable.h"
#include "platform/ui/Widgets.h"

#include <QUuid>
#include <algorithm>

namespace {

// Separates the error description, table name and statement in the returned messages. It is also
// stripped out of the parameter template.
const QString kCrLf = QStringLiteral("\r\n");
// The width of a text column with no length, and of every column without a header.
constexpr int kSzovegMax = 1000;

// Significant digits a number keeps on every engine: SQLite holds a
// decimal as REAL.
constexpr int kPontosJegyek = 15;

// A cleaned number text ("-1234.5") rounded to `scale` decimals (half
// away from zero, as PostgreSQL rounds); false when it is no decimal
// number, its whole digits do not fit `precision`, or it has more
// significant digits than every engine keeps (tulNagy set).
bool kerekitett(const QString& text, int precision, int scale, QString& out, bool& tulNagy)
{
    tulNagy = false;
    scale = std::max(scale, 0);
    // Room left for whole digits: precision 14 with scale 2 allows 12.
    const int egeszJegyek = std::max(precision - scale, 0);
    const money::Decimal d = money::readDecimal(text, {scale, money::Written::Plain, true, egeszJegyek});
    if (d.fault == money::DecimalFault::NotANumber || d.wholeDigits > egeszJegyek)
        return false;
    if (d.fault == money::DecimalFault::TooLarge
        || QString::number(d.units < 0 ? -quint64(d.units) : quint64(d.units)).size() > kPontosJegyek) {
        tulNagy = true;
        return false;
    }
    out = money::decimalText(d.units, scale);
    return true;
}

QString ertekSzoveg(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return u'\'' + v.toString() + u'\'';
    return v.toString();
}

} // namespace

// Lower-casing first lets accented capitals match the table. For example "Érték %" becomes "ertek
// %", then "ERTEK %", then "ERTEK__", while "1. év" becomes "M_1__EV" because a name must not
// start with a digit.
QString Toltx::SqlMezoNev(const QString& x)
{
    QString s = x.toLower();
    static const struct {
        const char16_t* from;
        char16_t to;
    } csere[] = {{u"á", u'a'}, {u"óöő", u'o'}, {u"úüű", u'u'}, {u"í", u'i'}, {u"é", u'e'}};
    for (QChar& c : s)
        for (const auto& cs : csere)
            if (QStringView(cs.from).contains(c))
                c = QChar(cs.to);
    s = s.toUpper();
    for (QChar& c : s)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
            c = u'_';
    if (s.isEmpty() || !((s.front() >= u'A' && s.front() <= u'Z') || s.front() == u'_'))
        s.prepend(QStringLiteral("M_"));
    return s;
}

// A numeric column gets one more digit than Hossz, so 13 with 0 decimals gives decimal(14,0). An
// unknown type gives empty text, which the store reports as a column without a type.
QString Toltx::SqlMezoTipus(const QString& Tipus, qint16 Hossz, qint16 Tizedes)
{
    const QString t = Tipus.toLower();
    if (t == u"s" || t == u"c")
        return QStringLiteral("varchar(%1)").arg(Hossz > 0 ? int(Hossz) : kSzovegMax);
    if (t == u"n")
        return QStringLiteral("decimal(%1,%2)").arg(int(Hossz) + 1).arg(int(Tizedes));
    if (t == u"d" || t == u"dm")
        return QStringLiteral("varchar(20)");
    if (t == u"t")
        return QStringLiteral("varchar(8)");
    return QString();
}

// Fixed columns are not checked, and cells holding only whitespace count as blank.
bool Toltx::uresUjsor(int r) const
{
    const flexgrid::FlexGrid& g = grid();
    for (int c = g.FixedCols(); c < g.Cols(); ++c)
        if (!g.TextMatrix(r, c).trimmed().isEmpty())
            return false;
    return true;
}

// Returns empty text on success; otherwise it returns a message or the text of the failed
// procedure call.
QString Toltx::GridAdatokTarolasa(const QString& tbn)
{
    if (!Connection)
        return QStringLiteral("Nincs adatbázis-kapcsolat.");
    ado::Connection& cn = *Connection;
    const flexgrid::FlexGrid& g = grid();
    ui::BusyCursor busy;
    auto szam16 = [](const QVariant& v) { return qint16(v.toInt()); };

    // Name.
    QString nev;
    if (!tbn.isEmpty()) {
        // A given name must pass isWorkTableName. An existing table of that name is dropped, and a
        // failed drop surfaces later when create runs.
        if (!server::WorkTable::isWorkTableName(tbn))
            return QStringLiteral("Érvénytelen munkatábla-név: %1 (X_Grd_ és egy GUID lehet).").arg(tbn);
        nev = tbn;
        if (cn.dialect().tableExists(cn, nev)) {
            try {
                cn.execute(QStringLiteral("drop table ") + nev);
            } catch (const ado::Error&) {
            }
        }
    } else {
        // Hyphens become underscores so the GUID fits into a plain identifier.
        nev = QStringLiteral("X_Grd_") + QUuid::createUuid().toString(QUuid::WithoutBraces).replace(u'-', u'_');
    }

    // Table definition.
    struct Oszlop {
        QString tipus;      // lower case
        int hossz = 0;      // characters kept of a text
        int precision = 0;
        int scale = 0;
    };
    QList<Oszlop> oszlopok;
    QStringList nevek;
    // The identity column idmezo___ is not in mezonevek, so the insert leaves its value to the
    // engine.
    QString create = QStringLiteral("create table ") + nev + QStringLiteral(" (idmezo___ ")
                     + cn.dialect().identityColumn() + u',';
    QString hiba;
    for (int c = 0; c < g.Cols(); ++c) {
        const QString fej = g.TextMatrix(0, c);
        Oszlop o;
        o.tipus = tipus(c).toLower();
        const qint16 hossz = c < OszlopLeirok.size() ? szam16(OszlopLeirok[c][4]) : 0;
        const qint16 tizedes = c < OszlopLeirok.size() ? szam16(OszlopLeirok[c][5]) : 0;
        QString mezo;
        QString sqlTipus;
        if (fej.trimmed().isEmpty()) {
            mezo = QStringLiteral("oszlop_%1").arg(c);
            sqlTipus = QStringLiteral("varchar(%1)").arg(kSzovegMax);
        } else {
            mezo = Mezonevek_Ekezettel ? fej : SqlMezoNev(fej);
            sqlTipus = SqlMezoTipus(o.tipus, hossz, tizedes);
        }
        // A repeated name gets its column index appended, so two "NEV" columns at 2 and 5 give NEV
        // and NEV_5.
        if (nevek.contains(mezo))
            mezo += QStringLiteral("_%1").arg(c);
        // Only the first problem is kept, but the loop still finishes so the message shows the
        // whole statement.
        if (!ado::Dialect::isValidIdentifier(mezo) && hiba.isEmpty())
            hiba = QStringLiteral("Érvénytelen oszlopnév: %1").arg(mezo);
        if (sqlTipus.isEmpty() && hiba.isEmpty())
            hiba = QStringLiteral("A(z) %1 oszlopnak nincs típusa.").arg(mezo);
        // Texts are cut to what their varchar holds: 20 characters for dates and 8 for times.
        o.hossz = hossz > 0 ? hossz : kSzovegMax;
        if (o.tipus == u"d" || o.tipus == u"dm")
            o.hossz = std::min(o.hossz, 20);
        else if (o.tipus == u"t")
            o.hossz = std::min(o.hossz, 8);
        // Kept equal to the precision of the decimal column that SqlMezoTipus declares.
        o.precision = hossz + 1;
        o.scale = tizedes;
        if (fej.trimmed().isEmpty())
            o.tipus = QStringLiteral("s");
        oszlopok << o;
        nevek << mezo;
        create += mezo + u' ' + sqlTipus + u',';
    }
    create.chop(1);
    create += u')';
    const QString mezonevek = nevek.join(u',');
    auto letrehozasHiba = [&](const QString& leiras) {
        return leiras + kCrLf + QStringLiteral("Táblagenerálási hiba (") + nev + QStringLiteral(") (") + mezonevek
               + u')' + kCrLf + create;
    };
    if (!hiba.isEmpty())
        return letrehozasHiba(hiba);

    // Rows: the last one is the spare row only while it is blank.
    int utolso = g.Rows() - 1;
    // The last row is left out only when new rows are allowed and it is blank.
    if (LehetUjsor && utolso >= g.FixedRows() && uresUjsor(utolso))
        --utolso;

    {
        // commit() is reached only after every row is inserted. Any return before it leaves the
        // block uncommitted.
        ado::Transaction tx(cn);
        try {
            cn.execute(create);
        } catch (const ado::Error& e) {
            return letrehozasHiba(e.description());
        }
        const QString insert = QStringLiteral("insert into ") + nev + QStringLiteral(" (") + mezonevek
                               + QStringLiteral(") values (") + ado::placeholders(oszlopok.size()) + u')';
        std::optional<ado::Statement> st;
        try {
            st.emplace(cn, insert);
        } catch (const ado::Error& e) {
            return letrehozasHiba(e.description());
        }
        ado::Params params(oszlopok.size());
        for (int r = g.FixedRows(); r <= utolso; ++r) {
            bool jo = true;
            bool tulNagy = false;
            for (int c = 0; c < oszlopok.size(); ++c) {
                const Oszlop& o = oszlopok[c];
                QString t = g.TextMatrix(r, c);
                // Spaces and thousands marks are removed and the decimal mark becomes a point.
                // With "." and "," as the marks, "1 234.567,8" becomes "1234567.8", and an empty
                // cell becomes "0".
                if (o.tipus == u"n") {
                    t.remove(u' ');
                    if (!EzresKar.isEmpty())
                        t.remove(EzresKar);
                    t.replace(TizedesKar, QStringLiteral("."));
                    if (t.isEmpty())
                        t = QStringLiteral("0");
                    QString kerek;
                    bool ez = false;
                    if (kerekitett(t, o.precision, o.scale, kerek, ez))
                        params[c].value = kerek;
                    else {
                        // The raw text is kept so the message shows what could not be converted.
                        params[c].value = t;
                        jo = false;
                        tulNagy = tulNagy || ez;
                    }
                } else {
                    params[c].value = t.left(o.hossz);
                }
            }
            try {
                // A bad number goes down the same path as a failed insert: the first such row ends
                // the store with the values listed.
                if (!jo)
                    throw ado::Error(QString(), QString());
                st->exec(params);
            } catch (const ado::Error&) {
                QStringList ertekek;
                for (int c = 0; c < oszlopok.size(); ++c)
                    ertekek << (oszlopok[c].tipus == u"n" ? params[c].value.toString() : ertekSzoveg(params[c].value));
                return (tulNagy ? money::rangeSentence() + kCrLf : QString()) + QStringLiteral("Tárolási hiba (insert into ")
                       + nev + QStringLiteral(" (") + mezonevek + QStringLiteral(") values (") + ertekek.join(u',')
                       + QStringLiteral("))");
            }
        }
        // The statement is released before the transaction commits.
        st.reset();
        tx.commit();
    }

    // Storing settings.
    QString eljaras = TaroloTaroltEljaras;
    while (eljaras.endsWith(u' '))
        eljaras.chop(1);
    QString sablon = TareljParamok;
    while (sablon.endsWith(u' '))
        sablon.chop(1);
    sablon.remove(kCrLf);
    // The template as it was before MakroKifejtes runs, needed later to build the call parameters.
    const QString eredetiSablon = sablon;
    const QString parameterSzoveg = MakroKifejtes(sablon);
    // Emitted before any procedure runs, so the host receives the table and column list even when
    // no procedure is set.
    emit IdeiglenesTarolasRendben(nev, mezonevek, eljaras, sablon, parameterSzoveg);

    while (eljaras.endsWith(u' '))
        eljaras.chop(1);
    if (eljaras.isEmpty())
        return QString();

    // Built only to be returned as the failure text.
    QString hivasSzoveg = eljaras + QStringLiteral(" '") + nev + QStringLiteral("','") + mezonevek + u'\'';
    if (!sablon.isEmpty())
        hivasSzoveg += u',' + parameterSzoveg;
    try {
        const auto catalog = cn.procedureCatalog();
        // A procedure missing from the catalog counts as a failed call.
        if (!catalog || !catalog->has(eljaras))
            throw ado::Error(QString(), QString());
        ado::Params args{{QString(), nev}, {QString(), mezonevek}};
        if (!sablon.isEmpty() && !eredetiSablon.trimmed().isEmpty()) {
            // The call's own arguments come first: the table name, then the column list, followed
            // by the template's parsed parameters. An empty procedure name means the template
            // could not be parsed.
            const Utasitas u = MakroKifejtesUtasitas(eljaras + u' ' + eredetiSablon);
            if (u.eljaras.isEmpty())
                throw ado::Error(QString(), QString());
            args += u.params;
        }
        cn.call(eljaras, args);
    } catch (const ado::Error&) {
        return hivasSzoveg;
    }
    // Signals a completed call with 0 and empty text.
    emit TaroltEljarasVege(eljaras, parameterSzoveg, nev, mezonevek, 0, QString());
    return QString();
}
