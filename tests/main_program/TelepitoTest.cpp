// The template database installer over a fake server: its states, the
// steps it takes in each and the lines it logs.

#include "main_program/tools/Telepito.h"

#include "platform/ado/Error.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

using tools::telepitoAllapot::kIgen;
using tools::telepitoAllapot::kMasVerzio;
using tools::telepitoAllapot::kMentesVissza;
using tools::telepitoAllapot::kNincsAB;

// Fake server that records each call it gets in lepesek as a short text step, so a case can
// compare the whole order of calls at once. szallitottak, adatMappa and verziok are set per case
// before telepites runs.
struct Szerver : tools::TelepitoSzerver {
    // Files that count as shipped. szallitott and masol look them up by the exact string, with no
    // change of letter case.
    QSet<QString> szallitottak;
    QSet<QString> adatMappa;                 // files already in the data folder
    QHash<QString, QString> verziok;         // database -> version ("" unreadable)
    // The same process ids are reported for any database, and 72 is the one leallit fails on.
    QList<qint64> etalonFolyamatok{71, 72};
    QStringList lepesek;

    bool szallitott(const QString& f) const override { return szallitottak.contains(f); }
    // Fails for a file that is not shipped, and for a target whose lowercased name is already in
    // adatMappa unless felulir is set. The step is logged only after both checks pass, so a
    // refused copy leaves no "masol" step. Example: the second case puts "kavrunel_data.mdf" in
    // adatMappa, so copying to "kavrunel_Data.mdf" throws; the expected lines show "Már
    // létezett..." and no masol step.
    void masol(const QString& f, const QString& cel, bool felulir) override
    {
        if (!szallitottak.contains(f))
            throw ado::Error(QStringLiteral("nincs"));
        if (adatMappa.contains(cel.toLower()) && !felulir)
            throw ado::Error(QStringLiteral("létezik"));
        // Stored lowercased, so a later copy to the same name in any letter case counts as already
        // there. In the "template of another version" case the copy still succeeds over an
        // existing file, so telepites must pass felulir there.
        adatMappa.insert(cel.toLower());
        lepesek << QStringLiteral("masol ") + cel;
    }
    // The third argument is ignored; only the database and the data file go into the step.
    void csatol(const QString& db, const QString& adat, const QString&) override
    {
        lepesek << QStringLiteral("csatol %1 %2").arg(db, adat);
    }
    // An outer nullopt means the database is not on the server, and an inner empty optional means
    // it exists but its version cannot be read. Keys are looked up lowercased, so cases write them
    // in lowercase whatever case telepites asks with.
    std::optional<std::optional<QString>> verzio(const QString& db) override
    {
        // Logged before the lookup, so a query for a missing database still shows as a step.
        lepesek << QStringLiteral("verzio ") + db;
        if (!verziok.contains(db.toLower()))
            return std::nullopt;
        const QString v = verziok.value(db.toLower());
        return v.isEmpty() ? std::optional<QString>() : std::optional<QString>(v);
    }
    QList<qint64> folyamatok(const QString&) override { return etalonFolyamatok; }
    // The kill is logged before the throw for 72. The "template of another version" case expects
    // both kills and then the detach, so telepites has to go on past a failing kill.
    void leallit(qint64 p) override
    {
        lepesek << QStringLiteral("kill %1").arg(p);
        if (p == 72)
            throw ado::Error(QStringLiteral("már kilépett"));
    }
    void lecsatol(const QString& db) override { lepesek << QStringLiteral("lecsatol ") + db; }
    // Returns an empty recordset; the cases only check that the list is read, always as the last
    // step.
    ado::Recordset lista() override
    {
        lepesek << QStringLiteral("lista");
        return {};
    }
};

// Fake log that turns each line into "column:text", adds " (zöld)" only for the colour value
// 65280, and records the files handed to osszeolvaszt.
struct Naplo : tools::TelepitoNaplo {
    QStringList sorok;
    QStringList osszeolvasztva;
    bool mutatva = false;
    void mutat() override { mutatva = true; }
    void sor(const QString& szoveg, int oszlop, qint32 szin) override
    {
        sorok << QStringLiteral("%1:%2%3").arg(oszlop).arg(szoveg, szin == 65280 ? QStringLiteral(" (zöld)") : QString());
    }
    void osszeolvaszt(const QString& f) override { osszeolvasztva << f; }
};

// One row naming Kavrunel in a DATABASE_NAME column, passed as the server's list when a case is
// not ures. An empty recordset stands for no database of this system on the server.
ado::Recordset egySor()
{
    ado::FieldInfo f;
    f.name = QStringLiteral("DATABASE_NAME");
    return ado::Recordset({f}, {QVariantList{QStringLiteral("Kavrunel")}});
}

// The version handed to telepites. The template and working database versions are compared with
// it, so "0.9" and an unreadable version both count as another version.
const QString kV = QStringLiteral("1.0");
const QString kAdat = QStringLiteral("ab/kavrunel_data.mdf");
const QString kNaplo = QStringLiteral("ab/kavrunel_log.ldf");
// Both template files ship in the template cases. In the fourth case only kAdat ships and the
// template is at "0.9", yet only the list is read: without its files the template is left alone.
const QString kEtalon = QStringLiteral("ab/kavrunelEtalon_data.mdf");
const QString kEtalonNaplo = QStringLiteral("ab/kavrunelEtalon_log.ldf");

TEST(Telepito, StatesAndSteps)
{
    const struct {
        const char* nev;
        bool ures;                  // no database of this system on the server
        QSet<QString> szallitott;
        QSet<QString> adatMappa;
        QHash<QString, QString> verziok;
        // Expected state after the run. QString() means telepites overwrote the starting "-" with
        // an empty value.
        QString allapot;
        QStringList lepesek;
        QStringList sorok;
        bool osszeolvaszt;
    } cases[] = {
        {"empty server, no files: the copy is skipped, the attach is tried",
         true, {}, {}, {}, QString(),
         {"csatol kavrunel kavrunel_Data.mdf", "lista"},
         {"0:Üres kavrunel adatbázis másolása", "1:Folyamatban...", "0:Kavrunel adatbázis csatlakoztatása",
          "1:Sikeres (zöld)"},
         false},
        {"empty server, the data file already in the data folder",
         true, {kAdat, kNaplo}, {"kavrunel_data.mdf"}, {}, QString(),
         {"csatol kavrunel kavrunel_Data.mdf", "lista"},
         {"0:Üres kavrunel adatbázis másolása", "1:Folyamatban...", "1:Már létezett... (zöld)",
          "0:Kavrunel adatbázis csatlakoztatása", "1:Sikeres (zöld)"},
         false},
        {"empty server, the files ship: copied and attached",
         true, {kAdat, kNaplo}, {}, {}, QString(),
         {"masol kavrunel_Data.mdf", "masol kavrunel_Log.ldf", "csatol kavrunel kavrunel_Data.mdf", "lista"},
         {"0:Üres kavrunel adatbázis másolása", "1:Folyamatban...", "1:Sikeres (zöld)",
          "0:Kavrunel adatbázis csatlakoztatása", "1:Sikeres (zöld)"},
         false},
        {"the template's files missing: only the list is read again",
         false, {kAdat}, {}, {{"kavruneletalon", "0.9"}}, QString(), {"lista"}, {}, false},
        {"template and working database current: nothing logged, no merge",
         false, {kEtalon, kEtalonNaplo}, {}, {{"kavruneletalon", "1.0"}, {"kavrunel", "1.0"}}, kIgen,
         {"verzio KavrunelEtalon", "verzio Kavrunel", "lista"}, {}, false},
        {"working database of another version: merged, the template kept",
         false, {kEtalon, kEtalonNaplo}, {}, {{"kavruneletalon", "1.0"}, {"kavrunel", "0.9"}}, kMentesVissza,
         {"verzio KavrunelEtalon", "verzio Kavrunel", "lista"},
         {"0:Adatbázis struktúracsere", "1:Folyamatban...", "1:Sikeres (zöld)"}, true},
        {"working database's version unreadable counts as another",
         false, {kEtalon, kEtalonNaplo}, {}, {{"kavruneletalon", "1.0"}, {"kavrunel", ""}}, kMentesVissza,
         {"verzio KavrunelEtalon", "verzio Kavrunel", "lista"},
         {"0:Adatbázis struktúracsere", "1:Folyamatban...", "1:Sikeres (zöld)"}, true},
        {"template of another version: sessions ended, replaced, merged",
         false, {kEtalon, kEtalonNaplo}, {"kavruneletalon_data.mdf"}, {{"kavruneletalon", "0.9"}, {"kavrunel", "1.0"}},
         kMasVerzio,
         {"verzio KavrunelEtalon", "kill 71", "kill 72", "lecsatol kavrunelEtalon", "masol kavrunelEtalon_Data.mdf",
          "masol kavrunelEtalon_Log.ldf", "csatol kavrunelEtalon kavrunelEtalon_Data.mdf", "lista"},
         {"0:Régi Etalon adatbázis eltávolítása", "1:Folyamatban...", "1:Sikeres (zöld)",
          "0:Üres Etalon adatbázis másolása", "1:Folyamatban...", "1:Sikeres (zöld)",
          "0:Üres Etalon adatbázis csatlakoztatása", "1:Folyamatban...", "1:Sikeres (zöld)",
          "0:Adatbázis struktúracsere", "1:Folyamatban...", "1:Sikeres (zöld)"},
         true},
        {"no template database on the server: installed without removing",
         false, {kEtalon, kEtalonNaplo}, {}, {{"kavrunel", "1.0"}}, kNincsAB,
         {"verzio KavrunelEtalon", "masol kavrunelEtalon_Data.mdf", "masol kavrunelEtalon_Log.ldf",
          "csatol kavrunelEtalon kavrunelEtalon_Data.mdf", "lista"},
         {"0:Üres Etalon adatbázis másolása", "1:Folyamatban...", "1:Sikeres (zöld)",
          "0:Üres Etalon adatbázis csatlakoztatása", "1:Folyamatban...", "1:Sikeres (zöld)",
          "0:Adatbázis struktúracsere", "1:Folyamatban...", "1:Sikeres (zöld)"},
         true},
        {"a working database attached by this run is not merged, but the lines are written",
         true, {kAdat, kNaplo, kEtalon, kEtalonNaplo}, {}, {}, kNincsAB,
         {"masol kavrunel_Data.mdf", "masol kavrunel_Log.ldf", "csatol kavrunel kavrunel_Data.mdf",
          "verzio KavrunelEtalon", "masol kavrunelEtalon_Data.mdf", "masol kavrunelEtalon_Log.ldf",
          "csatol kavrunelEtalon kavrunelEtalon_Data.mdf", "lista"},
         {"0:Üres kavrunel adatbázis másolása", "1:Folyamatban...", "1:Sikeres (zöld)",
          "0:Kavrunel adatbázis csatlakoztatása", "1:Sikeres (zöld)",
          "0:Üres Etalon adatbázis másolása", "1:Folyamatban...", "1:Sikeres (zöld)",
          "0:Üres Etalon adatbázis csatlakoztatása", "1:Folyamatban...", "1:Sikeres (zöld)",
          "0:Adatbázis struktúracsere", "1:Folyamatban...", "1:Sikeres (zöld)"},
         false},
    };
    for (const auto& c : cases) {
        Szerver sz;
        sz.szallitottak = c.szallitott;
        sz.adatMappa = c.adatMappa;
        sz.verziok = c.verziok;
        Naplo n;
        // A value telepites never writes, so a case expecting an empty state shows that telepites
        // cleared it.
        QString allapot = QStringLiteral("-");
        // The last argument receives the state. The merge file path is built under "/opt/v", as
        // the expected "/opt/v/AB/DvkKavrunel.dvk" shows.
        tools::telepites(sz, n, c.ures ? ado::Recordset() : egySor(), kV, QStringLiteral("/opt/v"), &allapot);
        EXPECT_TRUE(n.mutatva) << c.nev;
        EXPECT_EQ(allapot, c.allapot) << c.nev;
        EXPECT_EQ(sz.lepesek, c.lepesek) << c.nev;
        EXPECT_EQ(n.sorok, c.sorok) << c.nev;
        // The merge gets exactly one file, and only in cases marked osszeolvaszt. The last case
        // installs a working database in the same run and expects the merge lines but no merge
        // call.
        EXPECT_EQ(n.osszeolvasztva,
                  c.osszeolvaszt ? QStringList{QStringLiteral("/opt/v/AB/DvkKavrunel.dvk")} : QStringList())
            << c.nev;
    }
}

TEST(Telepito, AFailedAttachEndsTheRefresh)
{
    // A server whose attach always fails, to show that the error leaves telepites.
    struct Rossz : Szerver {
        void csatol(const QString&, const QString&, const QString&) override { throw ado::Error(QStringLiteral("nem csatolható")); }
    } sz;
    Naplo n;
    // The empty recordset takes the empty-server path, and the state pointer is left out.
    EXPECT_THROW(tools::telepites(sz, n, ado::Recordset(), kV, QString()), ado::Error);
    // Because the throw passes out of telepites, the closing list read never happens.
    EXPECT_FALSE(sz.lepesek.contains(QStringLiteral("lista")));
    // The attach heading is the last line, so no result line follows a failed attach.
    EXPECT_EQ(n.sorok.last(), QStringLiteral("0:Kavrunel adatbázis csatlakoztatása"));
}

} // namespace
