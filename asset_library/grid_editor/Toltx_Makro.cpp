// The template language: cell references "&n::" and host references
// "hivoform.path..", expanded as text or as a statement with bound values;
// setting a cell with its events and the column's action list.

#include "Toltx.h"

#include "platform/ado/Connection.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/Members.h"
#include "platform/ui/Messages.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A value equal to this text clears the cell in STextMatrix without raising its events.
const QString kTorles = QStringLiteral("VbFiElD_DeLeTe");
constexpr ushort kJelolo = 0xE000;   // private-use characters stand for inserted values

// The one place where the text of a number becomes a bound value.
QVariant szamParameter(const QString& text)
{
    // The text goes out unchanged, so a numeric cell reference is bound as a string.
    return text;
}

void hibaUzenet(const QString& text, const QString& title)
{
    ui::Message m;
    m.text = text;
    m.title = title;
    m.buttons = QMessageBox::Ok;
    ui::show(m);
}

// Markers are the 4096 characters from U+E000 up; the n-th value stored, counting from 0, is
// U+E000 + n.
bool jelolo(QChar c)
{
    return c.unicode() >= kJelolo && c.unicode() < kJelolo + 0x1000;
}

// Lowers one character at a time so the result keeps the input's length. Lowering the whole string
// at once can change its length, and kis and eredeti must stay index-aligned for
// MakroKifejtesUtasitas and eljarasHivas.
QString kisbetus(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        c = c.toLower();
    return out;
}

} // namespace

// The template being expanded: the lower-cased text that references are
// searched in, the same text in its own case, and the values inserted so
// far, each standing in both as one private-use character. An inserted
// value is never searched again.
struct Toltx::Kifejtes {
    QString kis;
    QString eredeti;
    struct Ertek {
        QString szoveg;
        bool szam = false;
    };
    QList<Ertek> ertekek;

    // Stores the value and returns its marker; the third value stored becomes U+E002.
    QChar uj(const QString& szoveg, bool szam)
    {
        ertekek.append({szoveg, szam});
        return QChar(ushort(kJelolo + ertekek.size() - 1));
    }
    // Every occurrence of what (searched in kis) becomes the character c.
    void csere(const QString& what, QChar c)
    {
        QString k, e;
        qsizetype from = 0;
        // Both strings take the same spans and the same one-character replacement, so they stay
        // the same length.
        for (qsizetype at = kis.indexOf(what); at >= 0; at = kis.indexOf(what, from)) {
            k += QStringView(kis).mid(from, at - from);
            e += QStringView(eredeti).mid(from, at - from);
            k += c;
            e += c;
            from = at + what.size();
        }
        k += QStringView(kis).mid(from);
        e += QStringView(eredeti).mid(from);
        kis = k;
        eredeti = e;
    }
    // c must be a marker made by uj.
    const Ertek& ertek(QChar c) const { return ertekek[c.unicode() - kJelolo]; }
};

// Reads column oszlop of the current row for a cell reference; a column out of range gives "0". In
// an "n" column a blank cell gives "0" and the number is normalised: with EzresKar "." and
// TizedesKar ",", "1.234,5" becomes "1234.5".
QString Toltx::cellaHivatkozas(int oszlop)
{
    flexgrid::FlexGrid& g = grid();
    if (oszlop < 0 || oszlop >= g.Cols())
        return QStringLiteral("0");
    QString t = g.TextMatrix(g.Row(), oszlop);
    if (tipus(oszlop).toLower() != u"n")
        return t;
    if (t.trimmed().isEmpty())
        return QStringLiteral("0");
    // The grouping character goes before the decimal character becomes
    // ".", so a point that groups is not lost with it.
    t.remove(u' ');
    if (!EzresKar.isEmpty())
        t.remove(EzresKar);
    t.replace(TizedesKar, QStringLiteral("."));
    return t;
}

// Cell references are replaced first, then host references. Each becomes a marker, so its value is
// never read as template text.
Toltx::Kifejtes Toltx::kifejt(const QString& text)
{
    Kifejtes k;
    k.eredeti = text;
    k.eredeti.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    k.kis = kisbetus(k.eredeti);

    while (true) {
        const qsizetype amp = k.kis.indexOf(u'&');
        const qsizetype vege = k.kis.indexOf(QStringLiteral("::"));
        // The loop ends when no '&' is left or the first "::" comes before the first '&'; a
        // reference later in the text is then left as it stands.
        if (amp < 0 || vege < amp)
            break;
        const QString szam = k.kis.mid(amp + 1, vege - amp - 1);
        // The text between '&' and "::" is rounded to a column number. Outside the qint16 range it
        // becomes -1, which reads as "0". Only a reference to an "n" column is marked numeric.
        const double n = std::nearbyint(KezdoSzam(szam));
        const int oszlop = n >= std::numeric_limits<qint16>::min() && n <= std::numeric_limits<qint16>::max() ? int(n) : -1;
        const bool numerikus = oszlop >= 0 && oszlop < grid().Cols() && tipus(oszlop).toLower() == u"n";
        const QChar c = k.uj(cellaHivatkozas(oszlop), numerikus);
        // Every occurrence of the same reference takes that one value.
        k.csere(u'&' + szam + QStringLiteral("::"), c);
    }

    if (HivoForm) {
        while (true) {
            const qsizetype h = k.kis.indexOf(QStringLiteral("hivoform."));
            const qsizetype dd = k.kis.indexOf(QStringLiteral(".."));
            if (h < 0 || dd < h)
                break;
            // The path runs from "hivoform." up to the first ".."; for example,
            // "hivoform.txtar.text.." reads member text of control txtar through ClMakro.
            const QString ut = k.kis.mid(h, dd - h);
            QString ertek = ClMakro(ut);
            // A value not followed by a quote is taken as a number: spaces and the grouping
            // character are removed, and an empty result becomes "0".
            const bool idezett = dd + 2 < k.kis.size() && k.kis.at(dd + 2) == u'\'';
            if (!idezett) {
                ertek.remove(u' ');
                if (!EzresKar.isEmpty())
                    ertek.remove(EzresKar);
                if (ertek.trimmed().isEmpty())
                    ertek = QStringLiteral("0");
            }
            k.csere(ut + QStringLiteral(".."), k.uj(ertek, false));
        }
    }
    return k;
}

// Gives the template as plain text, lower-cased, with the values put back in place. ".." is
// removed afterwards, so one inside an inserted value goes too.
QString Toltx::MakroKifejtes(const QString& text)
{
    const Kifejtes k = kifejt(text);
    QString out;
    for (QChar c : k.kis)
        out += jelolo(c) ? k.ertek(c).szoveg : QString(c);
    out.remove(QStringLiteral(".."));
    return out;
}

Toltx::Utasitas Toltx::MakroKifejtesUtasitas(const QString& text)
{
    Kifejtes k = kifejt(text);
    // ".." is removed from the fixed text only; values go as they came.
    k.csere(QStringLiteral(".."), QChar());
    k.kis.remove(QChar());
    k.eredeti.remove(QChar());

    auto parameter = [&](QChar c) {
        const Kifejtes::Ertek& e = k.ertek(c);
        return e.szam ? szamParameter(e.szoveg) : QVariant(e.szoveg);
    };
    Utasitas u;
    const QString& e = k.eredeti;
    // Outside quotes, text is copied from the lower-cased form, and each marker becomes a '?' with
    // its value bound in order.
    for (qsizetype i = 0; i < e.size(); ++i) {
        const QChar c = e.at(i);
        if (jelolo(c)) {
            u.sql += u'?';
            u.params.append({QString(), parameter(c)});
            continue;
        }
        if (c != u'\'') {
            u.sql += k.kis.at(i);
            continue;
        }
        // A quoted literal keeps its own letter case.
        qsizetype j = i + 1;
        while (j < e.size()) {
            if (e.at(j) == u'\'') {
                if (j + 1 < e.size() && e.at(j + 1) == u'\'') {
                    j += 2;
                    continue;
                }
                break;
            }
            ++j;
        }
        const QString belso = e.mid(i + 1, j - i - 1);
        const bool lezart = j < e.size();
        // A literal holding only one marker, like '&2::', becomes a single '?' bound as text, even
        // when it comes from a numeric column.
        if (belso.size() == 1 && jelolo(belso.at(0)) && lezart) {
            u.sql += u'?';
            u.params.append({QString(), QVariant(k.ertek(belso.at(0)).szoveg)});
        } else if (std::none_of(belso.cbegin(), belso.cend(), jelolo)) {
            u.sql += e.mid(i, j - i + (lezart ? 1 : 0));
        } else {
            // Fixed parts and values joined: 'a' || ? || 'b'.
            QStringList reszek;
            QString fix;
            for (QChar b : belso) {
                if (!jelolo(b)) {
                    fix += b;
                    continue;
                }
                if (!fix.isEmpty())
                    reszek << u'\'' + fix + u'\'';
                fix.clear();
                // For example, 'a&1::b' becomes ('a' || cast(? as varchar(4000)) || 'b') with one
                // bound value.
                reszek << QStringLiteral("cast(? as varchar(4000))");
                u.params.append({QString(), QVariant(k.ertek(b).szoveg)});
            }
            if (!fix.isEmpty())
                reszek << u'\'' + fix + u'\'';
            u.sql += u'(' + reszek.join(QStringLiteral(" || ")) + u')';
        }
        // An unclosed literal ends the scan.
        i = lezart ? j : e.size();
    }
    // When the text names a catalogued procedure, eljarasHivas replaces the parameters and sets
    // the procedure; otherwise u stays the statement built here.
    eljarasHivas(k, u);
    return u;
}

// A procedure call "name arg, arg, ...": every argument is a reference,
// a quoted text (references inside it joined into one text), a number or
// null, optionally named "@name = ...". False when the first word names no
// procedure of the catalog.
bool Toltx::eljarasHivas(const Kifejtes& k, Utasitas& u) const
{
    // Without a connection or a catalog, nothing is taken as a procedure.
    const auto catalog = Connection ? Connection->procedureCatalog() : nullptr;
    if (!catalog)
        return false;
    const QString& s = k.kis;
    const QString& e = k.eredeti;
    qsizetype i = 0;
    auto ures = [&] {
        while (i < s.size() && s.at(i).isSpace())
            ++i;
    };
    auto szo = [&] {
        const qsizetype start = i;
        while (i < s.size() && !jelolo(s.at(i)) && (s.at(i).isLetterOrNumber() || s.at(i) == u'_'))
            ++i;
        return s.mid(start, i - start);
    };
    ures();
    QString nev = szo();
    // A leading "exec" or "execute" word and a "dbo." prefix are passed over, so "exec dbo.p_x 1"
    // names p_x.
    if ((nev == u"exec" || nev == u"execute") && i < s.size() && s.at(i).isSpace()) {
        ures();
        nev = szo();
    }
    if (nev == u"dbo" && i < s.size() && s.at(i) == u'.') {
        ++i;
        nev = szo();
    }
    // The name must be followed by white space or end the text, so "p_x(1)" is not taken as a
    // call.
    if (nev.isEmpty() || !catalog->has(nev) || (i < s.size() && !s.at(i).isSpace()))
        return false;

    // Any argument outside the allowed forms throws ado::Error naming the procedure and the
    // statement.
    auto elutasit = [&] {
        throw ado::Error(QStringLiteral("A(z) %1 tárolt eljárás paraméterei csak hivatkozások, szövegek, számok "
                                        "vagy NULL lehetnek, vesszővel elválasztva: %2")
                             .arg(nev, u.sql),
                         QStringLiteral("Toltx"));
    };
    auto parameter = [&](QChar c) {
        const Kifejtes::Ertek& v = k.ertek(c);
        return v.szam ? szamParameter(v.szoveg) : QVariant(v.szoveg);
    };
    ado::Params params;
    ures();
    while (i < s.size()) {
        ado::Param p;
        // "@name = value" gives a named argument; both the name and the '=' must be there.
        if (s.at(i) == u'@') {
            ++i;
            p.name = szo();
            ures();
            if (p.name.isEmpty() || i >= s.size() || s.at(i) != u'=')
                elutasit();
            ++i;
            ures();
        }
        if (i >= s.size())
            elutasit();
        if (jelolo(s.at(i))) {
            p.value = parameter(s.at(i));
            ++i;
        } else if (s.at(i) == u'\'') {
            QString t;
            int db = 0;
            QChar egyetlen;
            ++i;
            while (true) {
                if (i >= s.size())
                    elutasit();
                const QChar c = e.at(i);
                if (c == u'\'') {
                    if (i + 1 < s.size() && e.at(i + 1) == u'\'') {
                        t += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (jelolo(c)) {
                    t += k.ertek(c).szoveg;
                    egyetlen = c;
                    ++db;
                } else {
                    t += c;
                    db += 2;
                }
                ++i;
            }
            p.value = db == 1 ? QVariant(k.ertek(egyetlen).szoveg) : QVariant(t);
        } else {
            const qsizetype start = i;
            const QString w = szo();
            if (w == u"null") {
                p.value = QVariant();
            } else {
                i = start;
                if (i < s.size() && (s.at(i) == u'-' || s.at(i) == u'+'))
                    ++i;
                while (i < s.size() && (s.at(i).isDigit() || s.at(i) == u'.'))
                    ++i;
                bool ok = false;
                const double d = s.mid(start, i - start).toDouble(&ok);
                if (!ok)
                    elutasit();
                p.value = d == std::floor(d) && std::fabs(d) < 2e9 ? QVariant(qint64(d)) : QVariant(d);
            }
        }
        params.append(p);
        ures();
        // Arguments are separated by commas; anything else after an argument is refused.
        if (i >= s.size())
            break;
        if (s.at(i) != u',')
            elutasit();
        ++i;
        ures();
    }
    // The parameters replace those of the statement; when eljaras is set, UtasitasFuttatas runs
    // the procedure instead of u.sql.
    u.eljaras = nev;
    u.params = params;
    return true;
}

// Expands the template and runs the result.
QList<ado::Recordset> Toltx::UtasitasFuttatas(const QString& text)
{
    return UtasitasFuttatas(MakroKifejtesUtasitas(text));
}

// Throws without a connection; a procedure call can give several result sets, while a statement
// gives one.
QList<ado::Recordset> Toltx::UtasitasFuttatas(const Utasitas& u)
{
    if (!Connection)
        throw ado::Error(QStringLiteral("Nincs adatbázis-kapcsolat."), QStringLiteral("Toltx"));
    if (!u.eljaras.isEmpty())
        return Connection->call(u.eljaras, u.params);
    return {Connection->execute(u.sql, u.params)};
}

// Looks up a named child of HivoForm, and throws ui::MemberError when there is none or there is no
// HivoForm.
QObject* Toltx::hostControl(const QString& name) const
{
    QObject* o = HivoForm ? ui::findChildByName(HivoForm, name) : nullptr;
    if (!o)
        throw ui::MemberError(QStringLiteral("Nincs ilyen vezérlő: %1").arg(name));
    return o;
}

namespace {

// Reads a declared property when there is one; otherwise invokes the member as a method without
// arguments.
QVariant olvas(QObject* o, const QString& member)
{
    if (!o)
        throw ui::MemberError(QStringLiteral("Az objektum nem létezik: %1").arg(member));
    if (ui::hasDeclaredProperty(o, member))
        return ui::readDeclaredProperty(o, member);
    return ui::invokeDeclared(o, member, {});
}

// Rounds the text's leading number and throws when it falls outside [min, max].
qint64 egesz(const QString& t, qint64 min, qint64 max)
{
    const double n = std::nearbyint(Toltx::KezdoSzam(t));
    if (n < double(min) || n > double(max))
        throw ui::MemberError(QStringLiteral("Túlcsordulás: %1").arg(t));
    return qint64(n);
}

} // namespace

// Reads a host value from a lower-cased path. The text between the first and last dots names a
// control, and what follows the last dot names its member: "hivoform.lst.list(3)" calls list with
// 3, and "(3,2)" passes two arguments. One dot reads a member of HivoForm itself; with no dot the
// whole text is the member name. Without an index, "hivoform.ucgm" paths read from Uc_Gm. A
// failure is shown and gives an empty string.
QString Toltx::ClMakro(const QString& x)
{
    QString t = x.toLower();
    t.remove(QStringLiteral("\r\n"));
    bool szerkeszto = false;
    if (t.startsWith(QStringLiteral("hivoform.ucgm"))) {
        t.replace(QStringLiteral("hivoform.ucgm"), QStringLiteral("me.uc_gm"));
        szerkeszto = true;
    }
    const qsizetype elso = t.indexOf(u'.');
    const qsizetype utolso = t.lastIndexOf(u'.');
    try {
        QVariant v;
        if (elso != utolso) {
            const QString vezerlo = t.mid(elso + 1, utolso - elso - 1);
            QString tag = t.mid(utolso + 1);
            if (const qsizetype zj = tag.indexOf(u'('); zj >= 0) {
                QString index = tag.mid(zj + 1);
                index.chop(1);
                tag = tag.left(zj);
                QObject* o = hostControl(vezerlo);
                if (const qsizetype vesszo = index.indexOf(u','); vesszo >= 0) {
                    // The first index must fit qint32 and the second qint16; otherwise egesz
                    // throws and the error is shown.
                    const qint64 i = egesz(index.left(vesszo), std::numeric_limits<qint32>::min(),
                                           std::numeric_limits<qint32>::max());
                    const qint64 j = egesz(index.mid(vesszo + 1), std::numeric_limits<qint16>::min(),
                                           std::numeric_limits<qint16>::max());
                    v = ui::invokeDeclared(o, tag, {int(i), int(j)});
                } else {
                    const qint64 i = egesz(index, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
                    v = ui::invokeDeclared(o, tag, {int(i)});
                }
            } else {
                v = olvas(szerkeszto ? Uc_Gm.data() : hostControl(vezerlo), tag);
            }
        } else {
            v = olvas(HivoForm.data(), elso < 0 ? t : t.mid(elso + 1));
        }
        return flexgrid::valueText(v);
    } catch (...) {
        hibaUzenet(ui::currentErrorDescription(), QStringLiteral("Hiba!"));
        return QString();
    }
}

// Writes ertek to "hivoform.control.member" or "hivoform.control.member(args)". Each argument is
// expanded as a template with ".." added, so a bare host path in it is read as a reference.
// Targets with fewer than two dots, or with four or more arguments, are ignored.
void Toltx::MakroErtekadas(const QString& cel, const QVariant& ertek)
{
    QString target = cel;
    QStringList args;
    if (const qsizetype nyit = target.indexOf(u'('); nyit >= 0) {
        const qsizetype zar = target.indexOf(u')', nyit);
        const QString belso = target.mid(nyit + 1, zar < 0 ? -1 : zar - nyit - 1);
        for (const QString& a : belso.split(u','))
            args << MakroKifejtes(a + QStringLiteral(".."));
        target = target.left(nyit);
    }
    if (target.count(u'.') < 2)
        return;
    const qsizetype elso = target.indexOf(u'.');
    const qsizetype utolso = target.lastIndexOf(u'.');
    const QString vezerlo = target.mid(elso + 1, utolso - elso - 1);
    const QString tag = target.mid(utolso + 1);
    if (args.size() >= 4)
        return;
    try {
        QObject* o = hostControl(vezerlo);
        // A plain property is written directly; otherwise the member is called with the arguments
        // followed by the value.
        if (args.isEmpty() && ui::hasDeclaredProperty(o, tag)) {
            ui::writeDeclaredProperty(o, tag, ertek);
        } else {
            QVariantList a;
            for (const QString& s : args)
                a << s;
            a << ertek;
            ui::invokeDeclared(o, tag, a);
        }
    } catch (...) {
        // The message repeats the target and the value, so the failing assignment can be found.
        QString text = ui::currentErrorDescription() + QStringLiteral("\r\n") + QStringLiteral("hivoform.") + vezerlo
                       + u'.' + tag + u' ';
        for (const QString& a : args)
            text += a + u',';
        text += flexgrid::valueText(ertek);
        hibaUzenet(text, QString());
    }
}

// Runs a list of "template=targets;" items, split at the last '=' so the template may contain '='.
// "grdx." in the targets stands for the grid's own name. The first row of the first result set
// that has columns is assigned field by field to the targets, each ended by "..": "select a,b from
// t=hivoform.x.text..hivoform.y.text..;" puts a into x.text and b into y.text. Items without '='
// are skipped.
void Toltx::Akcio2Vegrehajtas(const QString& lista)
{
    const QString racsNev = Grdx ? Grdx->objectName() : QString();
    QString maradek = lista;
    while (maradek.contains(u';')) {
        const QString tetel = maradek.left(maradek.indexOf(u';'));
        if (tetel.contains(u'=')) {
            const qsizetype eq = tetel.lastIndexOf(u'=');
            const QString sablon = tetel.left(eq);
            QString celok = tetel.mid(eq + 1);
            celok.replace(QStringLiteral("grdx."), QStringLiteral("hivoform.") + racsNev + u'.');
            QString utasitas = sablon;
            try {
                const Utasitas u = MakroKifejtesUtasitas(sablon);
                utasitas = u.sql;
                const QList<ado::Recordset> eredmenyek = UtasitasFuttatas(u);
                const ado::Recordset* rs = nullptr;
                for (const ado::Recordset& r : eredmenyek)
                    if (r.fieldCount() > 0) {
                        rs = &r;
                        break;
                    }
                // Fields beyond the last target are dropped, and targets beyond the last field are
                // left untouched.
                if (rs && rs->recordCount() > 0) {
                    for (int f = 0; f < rs->fieldCount(); ++f) {
                        const qsizetype vege = celok.indexOf(QStringLiteral(".."));
                        if (vege < 0)
                            break;
                        const QString cel = celok.left(vege);
                        celok = celok.mid(vege + 2);
                        MakroErtekadas(cel, rs->at(0, f));
                    }
                }
            } catch (...) {
                hibaUzenet(ui::currentErrorDescription() + QStringLiteral("\r\n") + utasitas, QStringLiteral("Hiba!"));
            }
        }
        // Removing by text drops every identical item at once, so a repeated item runs once; text
        // after the last ';' is never run.
        maradek.remove(tetel + u';');
    }
}

// Sets a cell with its events. The deletion text clears the cell without events, a null value
// throws error 94, and an unchanged value is written again without events. Otherwise
// TextMatrixValtozniFog can veto the change. After the write, TextMatrixValtozott can stop the
// column's action list in attribute 10, which runs only with a connection and a host form.
void Toltx::STextMatrix(qint32 Sor, qint32 oszlop, const QVariant& Ujertek)
{
    flexgrid::FlexGrid& g = grid();
    const QString regi = g.TextMatrix(Sor, oszlop);
    if (Ujertek.typeId() == QMetaType::QString && Ujertek.toString() == kTorles) {
        g.setTextMatrix(Sor, oszlop, QString());
        return;
    }
    if (!Ujertek.isValid() || Ujertek.isNull())
        throw ado::Error(QStringLiteral("Érvénytelen használat: Null"), QStringLiteral("Toltx"), 94);
    const QString uj = flexgrid::valueText(Ujertek);
    if (uj == regi) {
        g.setTextMatrix(Sor, oszlop, uj);
        return;
    }
    bool mehet = true;
    // The handlers get the old text and the new value as it was given, before it is turned into
    // text.
    emit TextMatrixValtozniFog(Sor, oszlop, regi, Ujertek, mehet);
    if (!mehet)
        return;
    g.setTextMatrix(Sor, oszlop, uj);
    bool akcio2Mehet = true;
    emit TextMatrixValtozott(Sor, oszlop, regi, Ujertek, akcio2Mehet);
    QString akcio = attrText(oszlop, 10);
    while (akcio.endsWith(u' '))
        akcio.chop(1);
    if (akcio2Mehet && Connection && HivoForm && !akcio.isEmpty())
        Akcio2Vegrehajtas(akcio);
}
