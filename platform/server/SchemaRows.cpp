// The basic rows of a new database. A table that already holds rows is left
// alone, so running this again adds nothing.

#include "Schema.h"

#include <QDate>

namespace server {

namespace {

// One t_mozgas row as C literals; basicRows turns the strings into QString with u() and passes the
// three ints unchanged into bto_elojel, kivezetes and megszuntetes. In the table below btoElojel
// is -1, 0 or 1 and no kind sets both flags: code 60 sets kivezetes, code 69 sets megszuntetes.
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
    // Stored exactly as written, so case variants such as t_talloz_raktar and T_talloz_Raktar
    // become separate rows, which the non-unique index on f_vez_alttorzs.sp_tallozando allows.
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
    // One X_SZOTAR row; the three texts go to the HU, EN and DE columns in this order.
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

// One t_leirotipus row; each tipus below matches a T_<tipus> table that SchemaTables declares, and
// the catch-all entry stores an empty fszElotag, not NULL.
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
    // Written to f_tukor.ktgszam; only the 571 and 572 accounts carry 1. fokiv is not held here:
    // basicRows writes 0 for every account.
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

// A result with no records counts as empty too, so the table then gets its basic rows. The table
// name is pasted into the SQL unquoted, which suits the plain names basicRows supplies.
bool isEmpty(ado::Connection& cn, const QString& table)
{
    const ado::Recordset rs = cn.execute(QStringLiteral("select count(*) as db from %1").arg(table));
    return rs.recordCount() == 0 || rs.value(0).toInt() == 0;
}

// The literals of this file hold accented UTF-8 text; reading them as UTF-8 keeps letters such as
// á and ő intact in the stored rows.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// Resolves the CurrentYear marker only when the row is bound, not when basicRows builds its list,
// so two calls of basicRows compare equal; every other value passes through unchanged.
QVariant bound(const QVariant& v)
{
    return v.metaType() == QMetaType::fromType<CurrentYear>() ? QVariant(QDate::currentDate().year()) : v;
}

} // namespace

// Lists the tables in the order insertBasicRows writes them: t_param, t_mozgas (20 rows),
// f_vez_alttorzs (9), X_SZOTAR (6), x_vallalat, t_leirotipus (4) and f_tukor (23). Each row holds
// exactly as many values as its table has columns, since the insert binds them by position.
QList<BasicRows> basicRows()
{
    QList<BasicRows> all;
    // A single row naming only akt_ev; the other t_param columns are left to NULL.
    all << BasicRows{QStringLiteral("t_param"), {QStringLiteral("akt_ev")}, {{QVariant::fromValue(CurrentYear{})}}};

    BasicRows mozgas{QStringLiteral("t_mozgas"),
                     {QStringLiteral("mn"), QStringLiteral("mnev"), QStringLiteral("btip"), QStringLiteral("bto_elojel"),
                      QStringLiteral("kivezetes"), QStringLiteral("megszuntetes")},
                     {}};
    for (const MovementKind& k : kMovementKinds)
        mozgas.rows << QVariantList{u(k.mn), u(k.mnev), u(k.btip), k.btoElojel, k.kivezetes, k.megszuntetes};
    all << mozgas;

    BasicRows browse{QStringLiteral("f_vez_alttorzs"),
                     {QStringLiteral("sp_tallozando"), QStringLiteral("megnevezes"), QStringLiteral("sorrendmezoindex")},
                     {}};
    for (const BrowseSetting& b : kBrowseSettings)
        browse.rows << QVariantList{u(b.procedure), u(b.caption), 0};
    all << browse;

    BasicRows szotar{QStringLiteral("X_SZOTAR"), {QStringLiteral("HU"), QStringLiteral("EN"), QStringLiteral("DE")}, {}};
    for (const Word& w : kDictionary)
        szotar.rows << QVariantList{u(w.hu), u(w.en), u(w.de)};
    all << szotar;

    // An empty string rather than NULL, so the one x_vallalat row exists with a blank name.
    all << BasicRows{QStringLiteral("x_vallalat"), {QStringLiteral("vallnev")}, {{QStringLiteral("")}}};

    BasicRows leiro{QStringLiteral("t_leirotipus"),
                    {QStringLiteral("tipus"), QStringLiteral("megnevezes"), QStringLiteral("fsz_elotag")},
                    {}};
    for (const DescriptiveType& d : kDescriptiveTypes)
        leiro.rows << QVariantList{u(d.tipus), u(d.megnevezes), u(d.fszElotag)};
    all << leiro;

    BasicRows tukor{QStringLiteral("f_tukor"),
                    {QStringLiteral("szam"), QStringLiteral("megn"), QStringLiteral("fokiv"), QStringLiteral("ktgszam")},
                    {}};
    for (const Account& a : kAccounts)
        tukor.rows << QVariantList{u(a.szam), u(a.megn), 0, a.ktgszam};
    all << tukor;
    return all;
}

// Every table is written inside one transaction, committed only after the last one, so the basic
// rows appear together. Each table is checked once, before its first insert.
void insertBasicRows(ado::Connection& cn)
{
    ado::Transaction tr(cn);
    for (const BasicRows& t : basicRows()) {
        if (!isEmpty(cn, t.table))
            continue;
        // Built once per table: t_mozgas, for example, gives six column names and
        // ado::placeholders(6), and that statement then runs once per row.
        const QString sql = QStringLiteral("insert into %1 (%2) values (%3)")
                                .arg(t.table, t.columns.join(QStringLiteral(", ")), ado::placeholders(t.columns.size()));
        for (const QVariantList& row : t.rows) {
            ado::Params params;
            for (const QVariant& v : row)
                params << ado::Param{QString(), bound(v)};
            cn.execute(sql, params);
        }
    }
    tr.commit();
}

} // namespace server
