// The tables of the database, each declared once. Conventions: see Schema.cpp.

#include "SchemaTables.h"

#include "../ado/Connection.h"
#include "../ado/Dialect.h"
#include "../money/Money.h"

namespace server::schema {

namespace {

// Base of every column builder: size carries the varchar length or the numeric precision, and
// scale matters only for numeric. Nullability, identity, default and note stay as Column starts
// them until the caller sets them.
Column make(const QString& name, ColType type, int size = 0, int scale = 0)
{
    Column c;
    c.name = name;
    c.type = type;
    c.size = size;
    c.scale = scale;
    return c;
}

// The column order given here is the order of the create table statement; the indexes become
// separate statements made by createIndexStatement.
Table tbl(const QString& name, const QString& note, const QList<Column>& columns, const QList<Index>& indexes = {})
{
    Table t;
    t.name = name;
    t.note = note;
    t.columns = columns;
    t.indexes = indexes;
    return t;
}

// An identity integer, not null. Its type and null flag are never written to SQL, because
// columnDefinition replaces the whole definition with the dialect's identity clause. Every table
// but x_schemaver starts with one; t_ecsadmin names it bizsz.
Column key(const QString& name = QStringLiteral("id"), const QString& note = QStringLiteral("azonosító"))
{
    Column c = make(name, ColType::Integer);
    c.nullable = false;
    c.identity = true;
    c.note = note;
    return c;
}

// Nullable unless told otherwise. def is raw SQL pasted after the word default, so a text default
// must carry its own quotes, as in flag's 'N' or the grid tables' ''.
Column text(const QString& name, int length, const QString& note, bool nullable = true,
            const QString& def = QString())
{
    Column c = make(name, ColType::VarChar, length);
    c.nullable = nullable;
    c.defaultSql = def;
    c.note = note;
    return c;
}

// A one-letter switch of the grid configuration: "I" means yes.
Column flag(const QString& name, const QString& note)
{
    // Nullable varchar(1) with default 'N'; kotsorki, for example, becomes "kotsorki varchar(1)
    // default 'N'".
    return text(name, 1, note, true, QStringLiteral("'N'"));
}

Column integer(const QString& name, const QString& note, bool nullable = true, const QString& def = QString())
{
    Column c = make(name, ColType::Integer);
    c.nullable = nullable;
    c.defaultSql = def;
    c.note = note;
    return c;
}

// Built through integer and then retyped, so it takes exactly the same nullability and default
// handling.
Column small(const QString& name, const QString& note, bool nullable = true, const QString& def = QString())
{
    Column c = integer(name, note, nullable, def);
    c.type = ColType::SmallInt;
    return c;
}

// A 0/1 switch.
Column yesNo(const QString& name, const QString& note)
{
    // Not null with default 0, so an insert that leaves the column out stores 0; tiltott, for
    // example, becomes "tiltott smallint default 0 not null".
    return small(name, note, false, QStringLiteral("0"));
}

// Unlike the other builders this one is not null with default 0 unless the caller says otherwise;
// the precision travels in Column::size.
Column numeric(const QString& name, int precision, int scale, const QString& note, bool nullable = false,
               const QString& def = QStringLiteral("0"))
{
    Column c = make(name, ColType::Numeric, precision, scale);
    c.nullable = nullable;
    c.defaultSql = def;
    c.note = note;
    return c;
}

// Money: whole forints are what the forms show, two decimals are kept.
Column amount(const QString& name, const QString& note)
{
    // numeric(18,2), not null, default 0. isAmount recognises an amount by exactly this precision
    // and scale, so changing either here drops the guard triggers from every column made with it.
    return numeric(name, 18, 2, note);
}

// Rates and percentages.
Column rate(const QString& name, const QString& note)
{
    // numeric(7,3): at most four integer digits and three decimals, so 9999.999 is the largest
    // value. Not an amount, so guardStatements leaves these columns unchecked.
    return numeric(name, 7, 3, note);
}

// Nullable unless told otherwise; t_forgalom.datum and t_ecsadmin.datum pass false.
Column date(const QString& name, const QString& note, bool nullable = true)
{
    Column c = make(name, ColType::Date);
    c.nullable = nullable;
    c.note = note;
    return c;
}

// Sets no default, so the code that writes the row supplies the time.
Column stamp(const QString& name, const QString& note)
{
    Column c = make(name, ColType::Timestamp);
    c.note = note;
    return c;
}

// Non-unique unless told otherwise; x_kezelok.nev is the only index in these declarations that
// asks for uniqueness.
Index indexOn(const QStringList& columns, bool unique = false)
{
    return Index{columns, unique};
}

// A one-column index that createIndexStatement builds over the dialect's folded form of the
// column; its name carries folded_, so it stands beside a plain index on the same column, as on
// leltsz.
Index caseBlindOn(const QString& column)
{
    return Index{{column}, false, true};
}

// Validity of a master row: current while ervdatig is NULL.
QList<Column> validity()
{
    // Appended after a table's own first columns; f_tukor, for example, ends up with id, x_mszid,
    // ervdattol, ervdatig and then szam.
    return {date(QStringLiteral("ervdattol"), QStringLiteral("érvényes ettől")),
            date(QStringLiteral("ervdatig"), QStringLiteral("érvényes eddig; NULL = érvényes"))};
}

// Descriptive table T_<tipus>: id, torzs_id, then one column per value.
Table descriptive(const QString& tipus, const QString& note, const QList<Column>& values)
{
    // tipus Gep, for example, gives T_Gep with id, a not null indexed torzs_id, then the values;
    // the four tipus values used below are the ones basicRows writes to t_leirotipus.
    Table t = tbl(QStringLiteral("T_") + tipus, note,
            {key(), integer(QStringLiteral("torzs_id"), QStringLiteral("eszköz (t_vidrol.id)"), false)},
            {indexOn({QStringLiteral("torzs_id")})});
    t.columns += values;
    return t;
}

// Called only by tables(), which keeps the list in this order. Index columns are plain names that
// the database resolves when the index statement runs; nothing here checks them against the
// columns.
QList<Table> declare()
{
    QList<Table> all;

    // The only table without key(): it holds just the version number and the time it was set.
    all << tbl(QStringLiteral("x_schemaver"), QStringLiteral("az adatbázis szerkezetének verziója (egy sor)"),
                 {integer(QStringLiteral("verzio"), QStringLiteral("szerkezet verziója"), false),
                  stamp(QStringLiteral("frissitve"), QStringLiteral("mikor lett ilyen"))});

    // insertBasicRows gives it one row holding only akt_ev; the other four columns are nullable
    // with no default, so they start NULL.
    all << tbl(QStringLiteral("t_param"), QStringLiteral("paraméterek (egy sor)"),
                 {key(),
                  integer(QStringLiteral("akt_ev"), QStringLiteral("nyitott üzleti év")),
                  date(QStringLiteral("ecsdat"), QStringLiteral("utolsó écs. elszámolás dátuma; NULL = még nem volt")),
                  integer(QStringLiteral("nyito_ev"),
                          QStringLiteral("az év, amelynek nyitó egyenlegeit a t_evnyito tartja; NULL = egyikét sem")),
                  integer(QStringLiteral("ecs_naplo_id"),
                          QStringLiteral("a napló legnagyobb tételazonosítója az utolsó écs. elszámolás után; "
                                         "NULL = nem ismert")),
                  integer(QStringLiteral("ecs_storno_db"),
                          QStringLiteral("az év addig sztornózott tételei (a 99-esek nélkül) az utolsó "
                                         "elszámoláskor"))});

    // The mn index is not unique, so several rows may share a code; keeping one current row per
    // code is left to the code that writes them.
    Table mozgas = tbl(QStringLiteral("t_mozgas"), QStringLiteral("mozgásnemek; egy érvényes sor kódonként (ervdatig NULL)"),
                 {key(),
                  text(QStringLiteral("mn"), 2, QStringLiteral("mozgásnem kódja"), false),
                  text(QStringLiteral("mnev"), 50, QStringLiteral("megnevezés")),
                  text(QStringLiteral("btip"), 1,
                       QStringLiteral("fajta: 0-3 új eszköz (2: raktári készletből), 4 értéknövelés, 5 részleges "
                                      "csökkenés, 6 kivezetés, 7 adatmódosítás, 8 csökkenés raktárba, 9 écs. tétel")),
                  small(QStringLiteral("bto_elojel"), QStringLiteral("-1 csökkentő, 1 növelő, 0 értéket nem mozgat"),
                        false, QStringLiteral("1")),
                  yesNo(QStringLiteral("kivezetes"), QStringLiteral("1: a könyvelés kitölti t_vidrol.kivez_dat-ot")),
                  yesNo(QStringLiteral("megszuntetes"), QStringLiteral("1: a könyvelés kitölti t_vidrol.megszun-t"))},
                 {indexOn({QStringLiteral("mn")})});
    // Validity follows megszuntetes, so the column order ends with ervdattol, ervdatig.
    mozgas.columns += validity();
    all << mozgas;

    // leltsz gets both a plain index and a case-blind one over its folded form, named
    // ix_t_vidrol_leltsz and ix_t_vidrol_folded_leltsz. No column here is an amount, so the table
    // gets no guard triggers.
    all << tbl(QStringLiteral("t_vidrol"), QStringLiteral("eszközök (törzs); egyenlegek és jellemzők a t_forgalom tételeiből"),
                 {key(),
                  text(QStringLiteral("leltsz"), 15, QStringLiteral("leltári szám (a legutóbbi tételé)"), false),
                  text(QStringLiteral("nev"), 50, QStringLiteral("megnevezés")),
                  text(QStringLiteral("meret"), 50, QStringLiteral("méret")),
                  text(QStringLiteral("termek"), 15, QStringLiteral("termékszám (raktári készlet azonosítója)")),
                  text(QStringLiteral("tipus"), 30, QStringLiteral("leíró adatok táblája: T_<tipus> (t_leirotipus)")),
                  date(QStringLiteral("beszdat"), QStringLiteral("beszerzés dátuma")),
                  date(QStringLiteral("aktdat"), QStringLiteral("aktiválás dátuma")),
                  date(QStringLiteral("kivez_dat"), QStringLiteral("kivezetés dátuma; NULL = nincs kivezetve")),
                  date(QStringLiteral("megszun"), QStringLiteral("megszüntetés dátuma; NULL = él")),
                  date(QStringLiteral("ervdattol"), QStringLiteral("érvényes ettől")),
                  date(QStringLiteral("ervdatig"), QStringLiteral("érvényes eddig; NULL = érvényes")),
                  integer(QStringLiteral("kezelo_id"), QStringLiteral("rögzítő kezelő (x_kezelok.id)")),
                  stamp(QStringLiteral("rogzitve"), QStringLiteral("rögzítés időpontja"))},
                 {indexOn({QStringLiteral("leltsz")}), caseBlindOn(QStringLiteral("leltsz")),
                  indexOn({QStringLiteral("termek")})});

    // The register posts the columns from index 10 on by name, so the first
    // ten are fixed and the posting columns follow in the form's field order.
    all << tbl(QStringLiteral("t_forgalom"), QStringLiteral("mozgások naplója (a nyilvántartás forrása)"),
                 {key(),
                  integer(QStringLiteral("torzs_id"), QStringLiteral("eszköz (t_vidrol.id)"), false),
                  text(QStringLiteral("mn"), 2, QStringLiteral("mozgásnem (t_mozgas.mn)"), false),
                  date(QStringLiteral("datum"), QStringLiteral("mozgás dátuma"), false),
                  small(QStringLiteral("stno"), QStringLiteral("1 számít, 0 sztornózva"), false, QStringLiteral("1")),
                  text(QStringLiteral("bizsz"), 50, QStringLiteral("bizonylatszám")),
                  text(QStringLiteral("leltsz"), 15, QStringLiteral("leltári szám")),
                  text(QStringLiteral("nev"), 50, QStringLiteral("megnevezés")),
                  integer(QStringLiteral("bbizsz"), QStringLiteral("écs. elszámolás sorszáma (t_ecsadmin.bizsz)")),
                  integer(QStringLiteral("kezelo_id"), QStringLiteral("könyvelő kezelő (x_kezelok.id)")),
                  // posting columns, in the register's field order
                  text(QStringLiteral("meret"), 50, QStringLiteral("méret")),
                  text(QStringLiteral("jegyzszam"), 15, QStringLiteral("jegyzékszám")),
                  text(QStringLiteral("fsz"), 8, QStringLiteral("főkönyvi szám (f_tukor.szam)")),
                  text(QStringLiteral("ecsfsz"), 8, QStringLiteral("écs. főkönyvi szám")),
                  text(QStringLiteral("ktgfsz"), 8, QStringLiteral("költségszámla")),
                  text(QStringLiteral("fckt_elhat"), 8, QStringLiteral("átvezetési (elhatárolási) számla")),
                  text(QStringLiteral("szervezet"), 5, QStringLiteral("szervezet (x_szerv.szerv)")),
                  text(QStringLiteral("munkaszam"), 11, QStringLiteral("munkaszám (x_msz.mszam)")),
                  text(QStringLiteral("raktar"), 4, QStringLiteral("raktár (a_raktar.raktar)")),
                  text(QStringLiteral("dzm"), 11, QStringLiteral("dolgozó (X_Szemt.szemszam)")),
                  text(QStringLiteral("egyeb"), 50, QStringLiteral("egyéb")),
                  amount(QStringLiteral("menny"), QStringLiteral("mennyiség változása")),
                  amount(QStringLiteral("brutto"), QStringLiteral("bruttó érték változása")),
                  text(QStringLiteral("fsz_esz"), 8, QStringLiteral("a bruttó érték ellenszámlája")),
                  amount(QStringLiteral("brutto_egyeb"), QStringLiteral("egyéb bruttó érték változása")),
                  amount(QStringLiteral("fejltart"), QStringLiteral("fejlesztési tartalék változása")),
                  amount(QStringLiteral("maradvany"), QStringLiteral("maradványérték (állapot a tétel után)")),
                  text(QStringLiteral("leirmod"), 1, QStringLiteral("leírási mód: 1 (vagy üres) százalékos, 2 év szerinti")),
                  amount(QStringLiteral("fck_tamogatas"), QStringLiteral("fejlesztési célú támogatás változása")),
                  text(QStringLiteral("fckt_arbev"), 8, QStringLiteral("a támogatás bevételszámlája")),
                  rate(QStringLiteral("tamogatasi_arany"), QStringLiteral("támogatási arány, % (állapot)")),
                  rate(QStringLiteral("ecskulcs"), QStringLiteral("écs. kulcs, számvitel, %/év (állapot)")),
                  rate(QStringLiteral("adokulcs"), QStringLiteral("écs. kulcs, adó, %/év (állapot)")),
                  rate(QStringLiteral("egyebkulcs"), QStringLiteral("écs. kulcs, egyéb, %/év (állapot)")),
                  amount(QStringLiteral("ecs"), QStringLiteral("halmozott écs. változása, számvitel")),
                  amount(QStringLiteral("ecsado"), QStringLiteral("halmozott écs. változása, adó")),
                  amount(QStringLiteral("ecsegyeb"), QStringLiteral("halmozott écs. változása, egyéb")),
                  text(QStringLiteral("ecs_esz"), 8, QStringLiteral("az écs. ellenszámlája")),
                  // never posted from the register's fields
                  text(QStringLiteral("megjegyzes"), 50, QStringLiteral("megjegyzés (@megjegyzes)")),
                  text(QStringLiteral("termek"), 15, QStringLiteral("termékszám (@termek)")),
                  integer(QStringLiteral("termek_id"), QStringLiteral("a készletet adó eszköz (@termekid)")),
                  text(QStringLiteral("raktar0"), 4, QStringLiteral("forrás raktár (@raktar0)")),
                  amount(QStringLiteral("menny0"), QStringLiteral("készletből vett mennyiség (@menny0)")),
                  stamp(QStringLiteral("rogzitve"), QStringLiteral("rögzítés időpontja")),
                  integer(QStringLiteral("storno_kezelo_id"), QStringLiteral("sztornózó kezelő")),
                  stamp(QStringLiteral("storno_idopont"), QStringLiteral("sztornózás időpontja")),
                  integer(QStringLiteral("par_id"),
                          QStringLiteral("a párja (t_forgalom.id): raktári készletből vagy készletbe vett mozgás két "
                                         "tétele egymásra mutat; a mozgás előtt könyvelt écs. tétel a mozgás tételére"))},
                 // An asset's latest counted item is the last entry of its
                 // (torzs_id, stno) run: no item is read to find it (SQLite's
                 // entries hold the id as the rowid).
                 {indexOn({QStringLiteral("torzs_id"), QStringLiteral("stno"), QStringLiteral("id")}),
                  indexOn({QStringLiteral("leltsz")}),
                  caseBlindOn(QStringLiteral("leltsz")), indexOn({QStringLiteral("datum")}), indexOn({QStringLiteral("bbizsz")}),
                  indexOn({QStringLiteral("par_id")}),
                  // The reversed items but the depreciation items, which the
                  // year-end closing's check counts (YearCatchUp.cpp).
                  Index{{QStringLiteral("datum")}, false, false, QStringLiteral("stno = 0 and mn <> '99'"),
                        QStringLiteral("sztorno")}});

    // Keyed by bizsz instead of id. The three elozo_ columns hold the t_param values ecsdat,
    // ecs_naplo_id and ecs_storno_db as they were before the run, beside the storno flag and its
    // operator and time.
    all << tbl(QStringLiteral("t_ecsadmin"), QStringLiteral("écs. elszámolások nyilvántartása"),
                 {key(QStringLiteral("bizsz"), QStringLiteral("elszámolás sorszáma (t_forgalom.bbizsz)")),
                  date(QStringLiteral("datum"), QStringLiteral("elszámolás dátuma (eddig a napig)"), false),
                  date(QStringLiteral("elozo_ecsdat"), QStringLiteral("t_param.ecsdat az elszámolás előtt")),
                  integer(QStringLiteral("tetelszam"), QStringLiteral("könyvelt tételek száma"), false, QStringLiteral("0")),
                  integer(QStringLiteral("kezelo_id"), QStringLiteral("futtató kezelő")),
                  stamp(QStringLiteral("rogzitve"), QStringLiteral("futtatás időpontja")),
                  yesNo(QStringLiteral("storno"), QStringLiteral("1: visszavonva")),
                  integer(QStringLiteral("storno_kezelo_id"), QStringLiteral("visszavonó kezelő")),
                  stamp(QStringLiteral("storno_idopont"), QStringLiteral("visszavonás időpontja")),
                  integer(QStringLiteral("elozo_naplo_id"), QStringLiteral("t_param.ecs_naplo_id az elszámolás előtt")),
                  integer(QStringLiteral("elozo_storno_db"), QStringLiteral("t_param.ecs_storno_db az elszámolás előtt"))},
                 {indexOn({QStringLiteral("datum")})});

    // Kept by the year-end closing (a trigger on t_param.akt_ev) or the
    // year's first run, so that a run does not sum every earlier year again.
    all << tbl(QStringLiteral("t_evnyito"), QStringLiteral("az eszközök egyenlegei a nyitott év elején (t_param.nyito_ev)"),
                 {key(),
                  integer(QStringLiteral("ev"), QStringLiteral("az év, amelynek elején"), false),
                  integer(QStringLiteral("torzs_id"), QStringLiteral("eszköz (t_vidrol.id)"), false),
                  integer(QStringLiteral("utolso_id"), QStringLiteral("az eszköz utolsó tétele az év előtt (t_forgalom.id)"), false),
                  amount(QStringLiteral("brutto"), QStringLiteral("bruttó érték")),
                  amount(QStringLiteral("brutto_egyeb"), QStringLiteral("egyéb bruttó érték")),
                  amount(QStringLiteral("ecs"), QStringLiteral("halmozott écs., számvitel")),
                  amount(QStringLiteral("ecsado"), QStringLiteral("halmozott écs., adó")),
                  amount(QStringLiteral("ecsegyeb"), QStringLiteral("halmozott écs., egyéb")),
                  amount(QStringLiteral("menny"), QStringLiteral("mennyiség"))},
                 {indexOn({QStringLiteral("ev"), QStringLiteral("torzs_id")})});

    // mennyiseg is numeric(8,0), not an amount, so of this table's numbers only ertek gets a guard
    // trigger.
    all << tbl(QStringLiteral("t_vidrol_tartozek"), QStringLiteral("eszközök tartozékai (T_Vidrol_tartozek_tarol)"),
                 {key(),
                  integer(QStringLiteral("torzs_id"), QStringLiteral("eszköz (t_vidrol.id)"), false),
                  integer(QStringLiteral("sorszam"), QStringLiteral("sorszám")),
                  text(QStringLiteral("me"), 5, QStringLiteral("mennyiségi egység")),
                  numeric(QStringLiteral("mennyiseg"), 8, 0, QStringLiteral("mennyiség")),
                  amount(QStringLiteral("ertek"), QStringLiteral("érték")),
                  text(QStringLiteral("megnevezes"), 50, QStringLiteral("megnevezés")),
                  text(QStringLiteral("gyart_szam"), 25, QStringLiteral("gyártási szám")),
                  text(QStringLiteral("megjegyzes"), 25, QStringLiteral("megjegyzés"))},
                 {indexOn({QStringLiteral("torzs_id")})});

    // arany is numeric(7,2), not numeric(18,2), so no guard checks it, and nothing in the schema
    // checks the per-asset total either.
    all << tbl(QStringLiteral("t_feloszt"), QStringLiteral("az écs. felosztása eszközönként (t_felosztando, T_feloszt_felir)"),
                 {key(),
                  integer(QStringLiteral("torzs_id"), QStringLiteral("eszköz (t_vidrol.id)"), false),
                  numeric(QStringLiteral("arany"), 7, 2, QStringLiteral("arány, % (eszközönként összesen 100)")),
                  text(QStringLiteral("megnevezes"), 50, QStringLiteral("megnevezés")),
                  rate(QStringLiteral("ecskulcs"), QStringLiteral("écs. kulcs, %")),
                  text(QStringLiteral("ktg_fsz"), 8, QStringLiteral("költségszámla (f_tukor.szam)")),
                  text(QStringLiteral("ktg_nem"), 8, QStringLiteral("költségnem számla (f_tukor.szam)")),
                  text(QStringLiteral("szervezet"), 5, QStringLiteral("szervezet (x_szerv.szerv)")),
                  text(QStringLiteral("munkaszam"), 11, QStringLiteral("munkaszám (x_msz.mszam)")),
                  integer(QStringLiteral("kezelo_id"), QStringLiteral("rögzítő kezelő")),
                  stamp(QStringLiteral("rogzitve"), QStringLiteral("rögzítés időpontja"))},
                 {indexOn({QStringLiteral("torzs_id")})});

    // No index; its rows come from basicRows, and the row with an empty fsz_elotag is the
    // catch-all.
    all << tbl(QStringLiteral("t_leirotipus"), QStringLiteral("a leíró adatok táblái (T_<tipus>) és hogy mely számlákra valók"),
                 {key(),
                  text(QStringLiteral("tipus"), 30, QStringLiteral("a tábla nevének vége: T_<tipus>"), false),
                  text(QStringLiteral("megnevezes"), 50, QStringLiteral("megnevezés")),
                  text(QStringLiteral("fsz_elotag"), 8,
                       QStringLiteral("főkönyvi szám eleje, amelyre való; '' = minden másra"))});

    // alapterulet is declared as an amount, so it gets the same guard triggers as the money
    // columns.
    all << descriptive(QStringLiteral("Epulet"), QStringLiteral("épületek leíró adatai"),
                       {text(QStringLiteral("helyrajzi_szam"), 30, QStringLiteral("helyrajzi szám")),
                        text(QStringLiteral("cim"), 100, QStringLiteral("cím")),
                        amount(QStringLiteral("alapterulet"), QStringLiteral("alapterület, m2")),
                        text(QStringLiteral("epites_eve"), 4, QStringLiteral("építés éve")),
                        text(QStringLiteral("szerkezet"), 50, QStringLiteral("szerkezet")),
                        text(QStringLiteral("megjegyzes"), 100, QStringLiteral("megjegyzés"))});
    all << descriptive(QStringLiteral("Gep"), QStringLiteral("gépek, járművek leíró adatai"),
                       {text(QStringLiteral("gyarto"), 50, QStringLiteral("gyártó")),
                        text(QStringLiteral("gyartmany"), 50, QStringLiteral("gyártmány, típus")),
                        text(QStringLiteral("gyari_szam"), 30, QStringLiteral("gyári szám")),
                        text(QStringLiteral("gyartas_eve"), 4, QStringLiteral("gyártás éve")),
                        text(QStringLiteral("teljesitmeny"), 30, QStringLiteral("teljesítmény")),
                        text(QStringLiteral("megjegyzes"), 100, QStringLiteral("megjegyzés"))});
    all << descriptive(QStringLiteral("Immaterialis"), QStringLiteral("immateriális javak leíró adatai"),
                       {text(QStringLiteral("jogosult"), 50, QStringLiteral("jogosult")),
                        text(QStringLiteral("nyilvantartasi_szam"), 30, QStringLiteral("nyilvántartási szám")),
                        text(QStringLiteral("ervenyes"), 10, QStringLiteral("érvényes (eddig)")),
                        text(QStringLiteral("megjegyzes"), 100, QStringLiteral("megjegyzés"))});
    all << descriptive(QStringLiteral("Egyeb"), QStringLiteral("egyéb eszközök leíró adatai"),
                       {text(QStringLiteral("hely"), 50, QStringLiteral("használat helye")),
                        text(QStringLiteral("felelos"), 50, QStringLiteral("felelős")),
                        text(QStringLiteral("megjegyzes"), 100, QStringLiteral("megjegyzés"))});

    // Code, name, then validity; the raktar index is not unique.
    Table raktar = tbl(QStringLiteral("a_raktar"), QStringLiteral("raktárak"),
                 {key(), text(QStringLiteral("raktar"), 4, QStringLiteral("raktár kódja"), false),
                  text(QStringLiteral("nev"), 50, QStringLiteral("megnevezés"))},
                 {indexOn({QStringLiteral("raktar")})});
    raktar.columns += validity();
    all << raktar;

    // The index names szam before that column is appended below; this works because indexes become
    // separate statements after create table.
    Table tukor = tbl(QStringLiteral("f_tukor"), QStringLiteral("számlatükör"),
                {key(), integer(QStringLiteral("x_mszid"), QStringLiteral("kötelező munkaszám (x_msz.id)"))},
                {indexOn({QStringLiteral("szam")})});
    tukor.columns += validity();
    // fokiv, ktgszam, nyitoszla and kellmszam are not null with default 0; basicRows sets only
    // fokiv and ktgszam and leaves the others at 0.
    tukor.columns += QList<Column>{
        text(QStringLiteral("szam"), 8, QStringLiteral("számlaszám"), false),
        text(QStringLiteral("megn"), 100, QStringLiteral("megnevezés")),
        yesNo(QStringLiteral("fokiv"), QStringLiteral("0: könyvelhető számla; más: gyűjtő")),
        yesNo(QStringLiteral("ktgszam"), QStringLiteral("1: költségszámla")),
        yesNo(QStringLiteral("nyitoszla"), QStringLiteral("1: nyitó számla")),
        yesNo(QStringLiteral("kellmszam"), QStringLiteral("1: munkaszám kell hozzá")),
        text(QStringLiteral("szam2"), 8, QStringLiteral("második számlaszám")),
        text(QStringLiteral("megn2"), 100, QStringLiteral("második megnevezés")),
        text(QStringLiteral("szam3"), 8, QStringLiteral("harmadik számlaszám")),
        text(QStringLiteral("megn3"), 100, QStringLiteral("harmadik megnevezés")),
        text(QStringLiteral("szam4"), 8, QStringLiteral("negyedik számlaszám")),
        text(QStringLiteral("megn4"), 100, QStringLiteral("negyedik megnevezés"))};
    all << tukor;

    // Journals of the bookkeeping, the partners and the VAT keys: filled
    // from the template tables of the generation script.
    Table naplo = tbl(QStringLiteral("F_NAPLO"), QStringLiteral("naplók (pénztár, bank, vegyes)"),
                {key(),
                 integer(QStringLiteral("szamid"), QStringLiteral("a napló számlája (f_tukor.id)")),
                 integer(QStringLiteral("szallafaid"), QStringLiteral("szállítói áfa számlája (f_tukor.id)")),
                 integer(QStringLiteral("vevoafaid"), QStringLiteral("vevői áfa számlája (f_tukor.id)")),
                 integer(QStringLiteral("kpszallid"), QStringLiteral("készpénzes szállító számlája (f_tukor.id)")),
                 integer(QStringLiteral("kpvevoid"), QStringLiteral("készpénzes vevő számlája (f_tukor.id)"))});
    // F_NAPLO declares no index; validity falls between the account link columns and megn.
    naplo.columns += validity();
    naplo.columns += QList<Column>{
        text(QStringLiteral("megn"), 50, QStringLiteral("megnevezés")),
        text(QStringLiteral("tartkov"), 1, QStringLiteral("a napló számlájának oldala: T tartozik, K követel")),
        integer(QStringLiteral("afaid"), QStringLiteral("áfakulcs (X_AFAKLC.id)")),
        yesNo(QStringLiteral("bevet"), QStringLiteral("1: bevételi napló")),
        yesNo(QStringLiteral("kiad"), QStringLiteral("1: kiadási napló")),
        text(QStringLiteral("clipperkod"), 10, QStringLiteral("a régebbi program kódja"))};
    all << naplo;

    // X_PARTNER, x_szerv, x_msz and X_Szemt share one shape: key, a not null code with a
    // non-unique index, a name, then validity.
    Table partner = tbl(QStringLiteral("X_PARTNER"), QStringLiteral("partnerek"),
                  {key(), text(QStringLiteral("kod"), 20, QStringLiteral("partner kódja"), false),
                   text(QStringLiteral("megn"), 100, QStringLiteral("megnevezés"))},
                  {indexOn({QStringLiteral("kod")})});
    partner.columns += validity();
    all << partner;

    // X_AFAKLC has the same shape but adds jelzo and felirat after validity.
    Table afaklc = tbl(QStringLiteral("X_AFAKLC"), QStringLiteral("áfakulcsok"),
                 {key(), text(QStringLiteral("afaklc"), 10, QStringLiteral("áfakulcs kódja"), false)},
                 {indexOn({QStringLiteral("afaklc")})});
    afaklc.columns += validity();
    afaklc.columns += QList<Column>{
        text(QStringLiteral("jelzo"), 1, QStringLiteral("jelző")),
        text(QStringLiteral("felirat"), 50, QStringLiteral("felirat a bizonylaton"))};
    all << afaklc;

    Table szerv = tbl(QStringLiteral("x_szerv"), QStringLiteral("szervezetek"),
                {key(), text(QStringLiteral("szerv"), 5, QStringLiteral("szervezet kódja"), false),
                 text(QStringLiteral("megn"), 50, QStringLiteral("megnevezés"))},
                {indexOn({QStringLiteral("szerv")})});
    szerv.columns += validity();
    all << szerv;

    Table msz = tbl(QStringLiteral("x_msz"), QStringLiteral("munkaszámok"),
              {key(), text(QStringLiteral("mszam"), 11, QStringLiteral("munkaszám"), false),
               text(QStringLiteral("megn"), 50, QStringLiteral("megnevezés"))},
              {indexOn({QStringLiteral("mszam")})});
    msz.columns += validity();
    all << msz;

    Table szemt = tbl(QStringLiteral("X_Szemt"), QStringLiteral("dolgozók"),
                {key(), text(QStringLiteral("szemszam"), 11, QStringLiteral("dolgozó kódja"), false),
                 text(QStringLiteral("nev"), 50, QStringLiteral("név"))},
                {indexOn({QStringLiteral("szemszam")})});
    szemt.columns += validity();
    all << szemt;

    // Its rows come from basicRows; because the sp_tallozando index is not unique, spellings that
    // differ only in case stay separate rows.
    all << tbl(QStringLiteral("f_vez_alttorzs"), QStringLiteral("tallózók beállításai"),
                 {key(),
                  text(QStringLiteral("sp_tallozando"), 100, QStringLiteral("tallózó eljárás, ahogy a program kérdezi"), false),
                  text(QStringLiteral("megnevezes"), 50, QStringLiteral("a tallózó felirata")),
                  small(QStringLiteral("sorrendmezoindex"), QStringLiteral("rendező oszlop sorszáma (0-tól)"), false,
                        QStringLiteral("0"))},
                 {indexOn({QStringLiteral("sp_tallozando")})});

    // Carries the only unique index in the schema, so the database refuses a second operator with
    // the same nev.
    all << tbl(QStringLiteral("x_kezelok"), QStringLiteral("kezelők"),
                 {key(),
                  text(QStringLiteral("nev"), 50, QStringLiteral("bejelentkezési név"), false),
                  text(QStringLiteral("kod"), 10, QStringLiteral("kód; \"99\": jogosultságokat állíthat")),
                  text(QStringLiteral("jelszo"), 255, QStringLiteral("jelszó sózott kivonata (crypto_pwhash_str)")),
                  yesNo(QStringLiteral("tiltott"), QStringLiteral("1: nem jelentkezhet be"))},
                 {indexOn({QStringLiteral("nev")}, true)});

    // One column per language code, with only HU indexed; basicRows writes the first words.
    all << tbl(QStringLiteral("X_SZOTAR"), QStringLiteral("szótár: nyelvkódonként egy oszlop"),
                 {key(),
                  text(QStringLiteral("HU"), 255, QStringLiteral("magyar")),
                  text(QStringLiteral("EN"), 255, QStringLiteral("angol")),
                  text(QStringLiteral("DE"), 255, QStringLiteral("német"))},
                 {indexOn({QStringLiteral("HU")})});

    // basicRows writes its single row with an empty vallnev.
    all << tbl(QStringLiteral("x_vallalat"), QStringLiteral("a vállalat (egy sor)"),
                 {key(), text(QStringLiteral("vallnev"), 100, QStringLiteral("vállalat neve"))});

    // Shared by both grid tables; each += copies the list, so each table gets its own three
    // columns with the same names and not null rules.
    const QList<Column> gridKeys{text(QStringLiteral("programnev"), 50, QStringLiteral("program"), false),
                                 text(QStringLiteral("formnev"), 50, QStringLiteral("űrlap"), false),
                                 text(QStringLiteral("gridnev"), 50, QStringLiteral("rács"), false)};
    // Indexed, not uniquely, on programnev, formnev and gridnev, which come from gridKeys after
    // key(). egyedioszlop defaults to -1, unlike the 0 of the other smallints here.
    Table grid1 = tbl(QStringLiteral("X_GrdToltParamok1"), QStringLiteral("rácsok beállításai (programonként, űrlaponként, rácsonként)"),
                {key()},
                {indexOn({QStringLiteral("programnev"), QStringLiteral("formnev"), QStringLiteral("gridnev")})});
    grid1.columns += gridKeys;
    grid1.columns += QList<Column>{
        flag(QStringLiteral("kotsorki"), QStringLiteral("kötelező sorkitöltés")),
        flag(QStringLiteral("lehetujsor"), QStringLiteral("lehet új sor")),
        flag(QStringLiteral("lehettorolnisort"), QStringLiteral("lehet sort törölni")),
        text(QStringLiteral("ellenorfv"), 100, QStringLiteral("ellenőrző függvény"), true, QStringLiteral("''")),
        flag(QStringLiteral("vanalabontas"), QStringLiteral("van alábontás")),
        flag(QStringLiteral("lehetinsert"), QStringLiteral("lehet sort beszúrni")),
        flag(QStringLiteral("lehettorolnialsort"), QStringLiteral("lehet alsort törölni")),
        flag(QStringLiteral("vansorszamozas"), QStringLiteral("van sorszámozás")),
        text(QStringLiteral("kibontstring"), 255, QStringLiteral("kibontó szöveg")),
        flag(QStringLiteral("modosithato"), QStringLiteral("módosítható")),
        flag(QStringLiteral("kellsztosz"), QStringLiteral("színezni kell a tiltott oszlopokat")),
        text(QStringLiteral("tareljaras"), 100, QStringLiteral("tároló eljárás"), true, QStringLiteral("''")),
        text(QStringLiteral("tareljpar"), 255, QStringLiteral("a tároló eljárás paraméterei"), true, QStringLiteral("''")),
        small(QStringLiteral("egyedioszlop"), QStringLiteral("egyedi oszlop"), true, QStringLiteral("-1")),
        text(QStringLiteral("toltotarelj"), 255, QStringLiteral("töltő eljárás"), true, QStringLiteral("''"))};
    all << grid1;

    // Same three key columns and index as X_GrdToltParamok1; a grid has several rows here, told
    // apart by sorszam, which the index does not include.
    Table grid2 = tbl(QStringLiteral("X_GrdToltParamok2"), QStringLiteral("rácsok oszlopleírásai (sorszam szerint)"),
                {key()},
                {indexOn({QStringLiteral("programnev"), QStringLiteral("formnev"), QStringLiteral("gridnev")})});
    grid2.columns += gridKeys;
    grid2.columns += QList<Column>{
        small(QStringLiteral("sorszam"), QStringLiteral("adatoszlop sorszáma 1-től"), false),
        flag(QStringLiteral("bekerendo_e"), QStringLiteral("szerkeszthető")),
        flag(QStringLiteral("kotelezo_e"), QStringLiteral("kötelező")),
        text(QStringLiteral("tipus"), 2, QStringLiteral("típus: s, n, d, t, c")),
        small(QStringLiteral("hossz"), QStringLiteral("hossz"), true, QStringLiteral("0")),
        small(QStringLiteral("tizedes"), QStringLiteral("tizedesek / megjelenítési szélesség"), true, QStringLiteral("0")),
        text(QStringLiteral("akcio1"), 255, QStringLiteral("listaforrás"), true, QStringLiteral("''")),
        text(QStringLiteral("fejlec"), 50, QStringLiteral("fejléc")),
        text(QStringLiteral("beformat"), 30, QStringLiteral("beviteli formátum"), true, QStringLiteral("''")),
        text(QStringLiteral("kiformat"), 30, QStringLiteral("kijelzési formátum"), true, QStringLiteral("''")),
        text(QStringLiteral("akcio2"), 255, QStringLiteral("változás utáni akció"), true, QStringLiteral("''")),
        text(QStringLiteral("tallozproc"), 100, QStringLiteral("kereső tábla / tallózó"), true, QStringLiteral("''")),
        text(QStringLiteral("tallozfield"), 50, QStringLiteral("kereső mező"), true, QStringLiteral("''")),
        text(QStringLiteral("kibontproc"), 100, QStringLiteral("lefúró eljárás"), true, QStringLiteral("''"))};
    all << grid2;

    // Only a key and one text column.
    all << tbl(QStringLiteral("Y_TECH"), QStringLiteral("technikai adatok"),
                 {key(), text(QStringLiteral("servertipus"), 20, QStringLiteral("szerver típusa"))});

    return all;
}

} // namespace

// Exactly numeric(18,2): true for amount() columns, false for rate() at numeric(7,3),
// t_feloszt.arany at numeric(7,2) and mennyiseg at numeric(8,0).
bool isAmount(const Column& c)
{
    return c.type == ColType::Numeric && c.size == 18 && c.scale == 2;
}

// Case-insensitive, so indexOf("ID") finds id. Returns -1 when no column matches, which
// createIndexStatement checks before using the result.
int Table::indexOf(const QString& column) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// A function-local static: declare() runs once, on the first call, and the list lives until the
// program ends, so the pointers that table() returns stay valid.
const QList<Table>& tables()
{
    static const QList<Table> all = declare();
    return all;
}

// Case-insensitive search through tables(): "T_PARAM" finds t_param and "x_szotar" finds X_SZOTAR;
// nullptr when nothing matches. The pointer points into the static list, not at a copy.
const Table* table(const QString& name)
{
    for (const Table& t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// size is the length or precision: an amount gives "numeric(18,2)", a text of 50 gives
// "varchar(50)". Identity columns never get here from columnDefinition; a value outside the switch
// yields an empty string.
QString sqlType(const Column& c)
{
    switch (c.type) {
    case ColType::Integer: return QStringLiteral("integer");
    case ColType::SmallInt: return QStringLiteral("smallint");
    case ColType::VarChar: return QStringLiteral("varchar(%1)").arg(c.size);
    case ColType::Numeric: return QStringLiteral("numeric(%1,%2)").arg(c.size).arg(c.scale);
    case ColType::Date: return QStringLiteral("date");
    case ColType::Timestamp: return QStringLiteral("timestamp");
    }
    return QString();
}

// Identity columns take only the dialect's clause, so their type, default and null flag are not
// used. Otherwise the default comes before not null, as in "stno smallint default 1 not null".
QString columnDefinition(const Column& c, const ado::Dialect& dialect)
{
    if (c.identity)
        return c.name + QLatin1Char(' ') + dialect.identityColumn();
    QString def = c.name + QLatin1Char(' ') + sqlType(c);
    if (!c.defaultSql.isEmpty())
        def += QStringLiteral(" default ") + c.defaultSql;
    if (!c.nullable)
        def += QStringLiteral(" not null");
    return def;
}

// Only the columns, in declared order; indexes come from createIndexStatement and triggers from
// guardStatements. Unlike the index statement it has no if not exists.
QString createTableStatement(const Table& t, const ado::Dialect& dialect)
{
    QStringList defs;
    for (const Column& c : t.columns)
        defs << columnDefinition(c, dialect);
    return QStringLiteral("create table %1 (%2)").arg(t.name, defs.join(QStringLiteral(", ")));
}

// On a dialect whose indexes end in the key, t_forgalom's (torzs_id, stno, id) becomes columns
// "torzs_id, stno" and the name ix_t_forgalom_torzs_id_stno; elsewhere it stays
// ix_t_forgalom_torzs_id_stno_id. The tagged partial index comes out as
// ix_t_forgalom_sztorno_datum.
QString createIndexStatement(const Table& t, const Index& ix, const ado::Dialect& dialect)
{
    QStringList named = ix.columns;
    // Only plain indexes of more than one column are shortened, so a one-column index is never
    // left with no columns.
    if (!ix.caseBlind && named.size() > 1 && dialect.indexesEndInTheKey()) {
        const int key = t.indexOf(named.last());
        // A last column that is not found (-1) or is not the identity leaves the list as declared.
        if (key >= 0 && t.columns[key].identity)
            named.removeLast();
    }
    // Named by the columns it names: where the key goes without naming, the
    // index of the other columns alone is this one, not made again.
    const QString name = QStringLiteral("ix_") + t.name.toLower() + QLatin1Char('_') +
                         (ix.caseBlind ? QStringLiteral("folded_") : QString()) +
                         (ix.tag.isEmpty() ? QString() : ix.tag + QLatin1Char('_')) + named.join(QLatin1Char('_')).toLower();
    // A case-blind index uses its one column, folded by the dialect and then passed through
    // prefixIndexColumn; the plain list is used otherwise.
    const QString columns = ix.caseBlind
                                ? dialect.prefixIndexColumn(ado::Dialect::folded(ix.columns.value(0)))
                                : named.join(QStringLiteral(", "));
    // if not exists makes a rerun skip an index whose name already exists; a non-empty where turns
    // it into a partial index, as for t_forgalom's sztorno index.
    return QStringLiteral("create %1index if not exists %2 on %3 (%4)%5")
        .arg(ix.unique ? QStringLiteral("unique ") : QString(), name, t.name, columns,
             ix.where.isEmpty() ? QString() : QStringLiteral(" where ") + ix.where);
}

// t_forgalom with "insert" gives t_forgalom_osszeghatar_insert; the same name serves the trigger
// and, on PostgreSQL, its function.
QString guardName(const Table& t, const char* event)
{
    return QStringLiteral("%1_osszeghatar_%2").arg(t.name.toLower(), QLatin1String(event));
}

namespace {

// The texts a guard raises, written into its statements.
QString quoted(const QString& text)
{
    // Doubles every single quote and wraps the text in quotes, so O'X becomes 'O''X' inside the
    // statement.
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

// SQLite stores a text that does not read as a number as it is, whatever
// the declared type; NaN bound as a double arrives as NULL.
QStringList sqliteGuard(const Table& t, const QList<Column>& amounts, const QString& limit)
{
    // Builds one trigger per event. Its when clause ORs every column's condition, so a good row
    // runs no statement; the body then holds two raises per column, and the first one that fires
    // aborts the write.
    QStringList out;
    for (const char* event : {"insert", "update"}) {
        // On update a column counts only when its value changed, so an update that leaves every
        // amount as it was never runs the trigger.
        const bool update = QLatin1String(event) == QLatin1String("update");
        QStringList when, raises;
        for (const Column& c : amounts) {
            const QString where = t.name.toLower() + u'.' + c.name;
            const QString changed = update ? QStringLiteral("new.%1 is not old.%1 and ").arg(c.name) : QString();
            // Empty for columns made by amount(), which are not null; for a nullable amount a NULL
            // is let through.
            const QString present = c.nullable ? QStringLiteral("new.%1 is not null and ").arg(c.name) : QString();
            // typeof gives 'null' for NULL, so on a not null amount a NaN bound as a double is
            // refused here with the not-a-number text.
            const QString noNumber = QStringLiteral("typeof(new.%1) not in ('integer', 'real')").arg(c.name);
            const QString beyond = QStringLiteral("abs(new.%1) > %2").arg(c.name, limit);
            when << QStringLiteral("(%1%2(%3 or %4))").arg(changed, present, noNumber, beyond);
            // The raises run in column order, the not-a-number test before the range test, so the
            // message names the first bad column and which test it failed.
            raises << QStringLiteral("select raise(abort, %1) where %2%3%4;")
                          .arg(quoted(money::notANumberText(where)), changed, present, noNumber)
                   << QStringLiteral("select raise(abort, %1) where %2%3;")
                          .arg(quoted(money::amountLimitText(where)), changed, beyond);
        }
        // t_forgalom's ten amount columns, for example, give ten OR'd conditions and twenty raise
        // statements in each of the two triggers.
        out << QStringLiteral("create trigger %1 before %2 on %3 for each row when %4 begin %5 end")
                   .arg(guardName(t, event), QLatin1String(event), t.name, when.join(QStringLiteral(" or ")),
                        raises.join(u' '));
    }
    return out;
}

// PostgreSQL refuses a text that is no number itself; NaN passes numeric,
// and compares above every number. The trigger's condition is cheap and
// true only for a row to refuse; the function then names the column.
QStringList postgresGuard(const Table& t, const QList<Column>& amounts, const QString& limit)
{
    // Builds a plpgsql function and a trigger for each event, four statements in all; the
    // trigger's condition decides whether the function runs, and the function decides which
    // message to raise.
    QStringList out;
    for (const char* event : {"insert", "update"}) {
        const bool update = QLatin1String(event) == QLatin1String("update");
        const QString name = guardName(t, event);
        QStringList when, body;
        for (const Column& c : amounts) {
            const QString where = t.name.toLower() + u'.' + c.name;
            // is distinct from treats NULL as a value, so a change from or to NULL still counts as
            // a change.
            const QString changed = update ? QStringLiteral("new.%1 is distinct from old.%1 and ").arg(c.name) : QString();
            // For NaN the between test is false, so the condition is true and the function runs;
            // for NULL it is NULL, the row passes, and NULL is left to the column's own null rule.
            when << QStringLiteral("(%1not new.%2 between -%3 and %3)").arg(changed, c.name, limit);
            // 22P02 and 23514 are PostgreSQL's invalid_text_representation and check_violation
            // codes; NaN is tested first, so it gets its own message instead of the range one.
            body << QStringLiteral("if %1new.%2 = 'NaN' then raise exception using errcode = '22P02', message = %3; "
                                   "end if;")
                        .arg(changed, c.name, quoted(money::notANumberText(where)))
                 << QStringLiteral("if %1not new.%2 between -%3 and %3 then raise exception using errcode = '23514', "
                                   "message = %4; end if;")
                        .arg(changed, c.name, limit, quoted(money::amountLimitText(where)));
        }
        // create or replace lets a rerun rewrite the function; the dollar quoting keeps the
        // single-quoted messages in the body exactly as quoted() wrote them.
        out << QStringLiteral("create or replace function %1() returns trigger language plpgsql as $$ begin %2 "
                              "return new; end $$")
                   .arg(name, body.join(u' '));
        // The trigger shares its function's name and calls it only when the condition holds.
        out << QStringLiteral("create trigger %1 before %2 on %3 for each row when (%4) execute procedure %1()")
                   .arg(name, QLatin1String(event), t.name, when.join(QStringLiteral(" or ")));
    }
    return out;
}

} // namespace

// Returns no statements for a table without numeric(18,2) columns, such as t_param or x_kezelok;
// t_forgalom has ten amount columns, t_evnyito six.
QStringList guardStatements(const Table& t, ado::Engine engine)
{
    QList<Column> amounts;
    for (const Column& c : t.columns)
        if (isAmount(c))
            amounts << c;
    if (amounts.isEmpty())
        return {};
    // The largest stored amount as text, pasted into every statement as the bound in both
    // directions.
    const QString limit = money::Money::maxStored().toString();
    using Guard = QStringList (*)(const Table&, const QList<Column>&, const QString&);
    // Picks the SQLite or PostgreSQL builder for engine: SQLite yields two statements per table,
    // PostgreSQL four.
    return ado::Driver::of(engine).pick<Guard>(sqliteGuard, postgresGuard)(t, amounts, limit);
}

} // namespace server::schema
