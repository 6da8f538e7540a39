// The basic rows of a new database. A table that already holds rows is left
// alone, so running this again adds nothing.

#include "Schema.h"

#include <QDate>

namespace server {

namespace {

struct MovementKind {
    const char* mn;
    const char* mnev;
    const char* btip;
    int btoElojel;
    int kivezetes;
    int megszuntetes;
};

// The first digit of a code follows its kind.
const MovementKind kMovementKinds[] = {
    {"00", "Aktiválás", "0", 1, 0, 0},
    {"01", "Nyitó állomány átvétele", "1", 1, 0, 0},
    {"02", "Üzembe helyezés raktári készletből", "2", 1, 0, 0},
    {"03", "Térítés nélküli átvétel", "3", 1, 0, 0},
    {"04", "Apportként átvétel", "3", 1, 0, 0},
    {"40", "Bővítés, felújítás", "4", 1, 0, 0},
    {"50", "Részleges selejtezés", "5", -1, 0, 0},
    {"51", "Részleges értékesítés", "5", -1, 0, 0},
    {"60", "Értékesítés", "6", -1, 1, 0},
    {"61", "Selejtezés", "6", -1, 1, 0},
    {"62", "Hiány, megsemmisülés", "6", -1, 1, 0},
    {"63", "Térítés nélküli átadás", "6", -1, 1, 0},
    {"64", "Apportként átadás", "6", -1, 1, 0},
    {"69", "Megszüntetés", "6", -1, 0, 1},
    {"70", "Adatmódosítás", "7", 0, 0, 0},
    {"71", "Átsorolás", "7", 0, 0, 0},
    {"80", "Visszavétel raktárba", "8", -1, 0, 0},
    {"90", "Terven felüli értékcsökkenés", "9", 1, 0, 0},
    {"91", "Terven felüli értékcsökkenés visszaírása", "9", -1, 0, 0},
    {"99", "Értékcsökkenés elszámolása", "9", 1, 0, 0},
};

// Browse settings, keyed by the browse procedure as each caller spells it.
struct BrowseSetting {
    const char* procedure;
    const char* caption;
};

const BrowseSetting kBrowseSettings[] = {
    {"t_talloz_mozgnem", "Mozgásnemek karbantartása"},
    {"t_talloz_dalvoz", "Vidrol eszköz törzsadatok"},
    {"t_talloz_raktar", "Raktárak"},
    {"T_talloz_Raktar", "Raktárak"},
    {"f_talloz_szamlatukor", "Számlatükör"},
    {"X_talloz_szerv", "Szervezet törzs"},
    {"x_talloz_szerv", "Szervezet törzs"},
    {"F_talloz_Munkaszam", "Munkaszám törzs"},
    {"X_talloz_Szemt", "Dolgozók törzse"},
};

// The texts that pass through the translation routine.
struct Word {
    const char* hu;
    const char* en;
    const char* de;
};

const Word kDictionary[] = {
    {"Gépnév", "Computer name", "Rechnername"},
    {"Felhasználó", "User", "Benutzer"},
    {"Vidroleszköz nyilvántartó program", "Fixed asset register", "Anlagenverzeichnis"},
    {"SQL Server", "SQL Server", "SQL-Server"},
    {"Adatbázis", "Database", "Datenbank"},
    {"Kezelö", "Operator", "Bediener"},
};

struct DescriptiveType {
    const char* tipus;
    const char* megnevezes;
    const char* fszElotag;
};

// Longest matching account prefix wins; "" takes every other account.
const DescriptiveType kDescriptiveTypes[] = {
    {"Immaterialis", "Immateriális javak", "11"},
    {"Epulet", "Ingatlanok", "12"},
    {"Gep", "Műszaki gépek, berendezések, járművek", "13"},
    {"Egyeb", "Egyéb eszközök", ""},
};

// The accounts of the standard chart that the asset register posts to, so a
// new database can record its first asset; the bookkeeper extends it.
struct Account {
    const char* szam;
    const char* megn;
    int ktgszam;
};

const Account kAccounts[] = {
    {"112", "Vagyoni értékű jogok", 0},
    {"113", "Szellemi termékek", 0},
    {"119", "Immateriális javak értékcsökkenése", 0},
    {"121", "Földterület", 0},
    {"122", "Épületek, épületrészek", 0},
    {"123", "Egyéb építmények", 0},
    {"129", "Ingatlanok értékcsökkenése", 0},
    {"131", "Műszaki gépek, berendezések", 0},
    {"132", "Járművek", 0},
    {"139", "Műszaki gépek, berendezések, járművek értékcsökkenése", 0},
    {"141", "Üzemi gépek, berendezések, felszerelések", 0},
    {"142", "Irodai, igazgatási berendezések", 0},
    {"149", "Egyéb berendezések, felszerelések értékcsökkenése", 0},
    {"161", "Befejezetlen beruházások", 0},
    {"384", "Elszámolási betétszámla", 0},
    {"454", "Szállítók", 0},
    {"481", "Bevételek passzív időbeli elhatárolása", 0},
    {"571", "Terv szerinti értékcsökkenési leírás", 1},
    {"572", "Kis értékű eszközök egy összegű leírása", 1},
    {"8691", "Értékesített tárgyi eszközök könyv szerinti értéke", 0},
    {"8693", "Selejtezett, hiányzó eszközök könyv szerinti értéke", 0},
    {"9691", "Értékesített tárgyi eszközök ellenértéke", 0},
    {"9692", "Fejlesztési célú támogatás bevétele", 0},
};

bool isEmpty(ado::Connection& cn, const QString& table)
{
    const ado::Recordset rs = cn.execute(QStringLiteral("select count(*) as db from %1").arg(table));
    return rs.recordCount() == 0 || rs.value(0).toInt() == 0;
}

QString u(const char* s)
{
    return QString::fromUtf8(s);
}

} // namespace

void insertBasicRows(ado::Connection& cn)
{
    ado::Transaction tr(cn);

    if (isEmpty(cn, QStringLiteral("t_param")))
        cn.execute(QStringLiteral("insert into t_param (akt_ev) values (?)"),
                   ado::positional({QDate::currentDate().year()}));

    if (isEmpty(cn, QStringLiteral("t_mozgas")))
        for (const MovementKind& k : kMovementKinds)
            cn.execute(QStringLiteral("insert into t_mozgas (mn, mnev, btip, bto_elojel, kivezetes, megszuntetes) "
                                      "values (?, ?, ?, ?, ?, ?)"),
                       ado::positional({u(k.mn), u(k.mnev), u(k.btip), k.btoElojel, k.kivezetes, k.megszuntetes}));

    if (isEmpty(cn, QStringLiteral("f_vez_alttorzs")))
        for (const BrowseSetting& b : kBrowseSettings)
            cn.execute(QStringLiteral("insert into f_vez_alttorzs (sp_tallozando, megnevezes, sorrendmezoindex) "
                                      "values (?, ?, 0)"),
                       ado::positional({u(b.procedure), u(b.caption)}));

    if (isEmpty(cn, QStringLiteral("X_SZOTAR")))
        for (const Word& w : kDictionary)
            cn.execute(QStringLiteral("insert into X_SZOTAR (HU, EN, DE) values (?, ?, ?)"),
                       ado::positional({u(w.hu), u(w.en), u(w.de)}));

    if (isEmpty(cn, QStringLiteral("x_vallalat")))
        cn.execute(QStringLiteral("insert into x_vallalat (vallnev) values ('')"));

    if (isEmpty(cn, QStringLiteral("t_leirotipus")))
        for (const DescriptiveType& d : kDescriptiveTypes)
            cn.execute(QStringLiteral("insert into t_leirotipus (tipus, megnevezes, fsz_elotag) values (?, ?, ?)"),
                       ado::positional({u(d.tipus), u(d.megnevezes), u(d.fszElotag)}));

    if (isEmpty(cn, QStringLiteral("f_tukor")))
        for (const Account& a : kAccounts)
            cn.execute(QStringLiteral("insert into f_tukor (szam, megn, fokiv, ktgszam) values (?, ?, 0, ?)"),
                       ado::positional({u(a.szam), u(a.megn), a.ktgszam}));

    tr.commit();
}

} // namespace server
