// Set-up of a grid from the configuration tables X_GrdToltParamok1 and 2.

#include "Toltx.h"

#include "platform/ado/Connection.h"
#include "platform/flexgrid/FlexGrid.h"
#include "platform/ui/Messages.h"

#include <QWidget>

namespace {

// Names this method as the source of every error raised here.
const QString kSource = QStringLiteral("Toltx.GrdtoltParamBeallitas");
const QString kCrLf = QStringLiteral("\r\n");
// Every configuration query filters by program, form and grid with the same three positional
// parameters.
const QString kHol = QStringLiteral(" where programnev = ? and formnev = ? and gridnev = ?");

// A missing column throws ado::Error, which the per-column loop catches and skips. In the
// X_GrdToltParamok1 reads nothing catches it, so it leaves the method.
QVariant mezo(const ado::Recordset& rs, const QString& nev)
{
    const int i = rs.indexOf(nev);
    if (i < 0)
        throw ado::Error(QStringLiteral("Hiányzó oszlop: %1").arg(nev), kSource);
    return rs.value(i);
}

// A NULL value is an error as well, not an empty default.
QVariant kotelezo(const ado::Recordset& rs, const QString& nev)
{
    const QVariant v = mezo(rs, nev);
    if (v.isNull())
        throw ado::Error(QStringLiteral("Üres (NULL) érték: %1").arg(nev), kSource);
    return v;
}

// Only an exact "I" counts as yes; "i", NULL-free blanks and any other text give false.
bool igen(const ado::Recordset& rs, const QString& nev)
{
    return kotelezo(rs, nev).toString() == u"I";
}

} // namespace

// Leaves exactly one empty data row below the fixed rows.
void Toltx::uresElsoSor()
{
    flexgrid::FlexGrid& g = grid();
    g.setRows(g.FixedRows() + 1);
    for (int c = 0; c < g.Cols(); ++c)
        g.setTextMatrix(g.FixedRows(), c, QString());
}

void Toltx::GrdtoltParamBeallitas(const QString& Programnev, const QString& FormNev, const QString& GridNev,
                                  qint16 Kezelo_id, ado::Connection* Connect, QObject* C_Grid,
                                  QObject* C_TrusolCtrl, QObject* C_Keresomezo, QObject* C_Combobox,
                                  const QString& Feltoltorekordset, QWidget* hff)
{
    HivoProgramNev = Programnev;
    HivoFormNev = FormNev;
    HivoForm = hff;
    A_GridNyers(C_Grid);
    attach(C_TrusolCtrl, "editor", Uc_Gm);
    attach(C_Combobox, "editor", Cbc);
    Lbker = qobject_cast<QWidget*>(C_Keresomezo);
    if (Lbker) {
        Lbker->setProperty("text", QString());
        Lbker->hide();
    }
    Connection = Connect;
    flexgrid::FlexGrid& g = grid();
    // The host, editors and lookup field have already been attached when a missing connection
    // throws.
    if (!Connection)
        throw ado::Error(QStringLiteral("Nincs adatbázis-kapcsolat."), kSource);
    ado::Connection& cn = *Connection;
    const ado::Params nevek = ado::positional({Programnev, FormNev, GridNev});
    bool akcio2 = false;

    // The old binding and recordset are dropped before listeners are told that nothing is loaded.
    g.unbind();
    MyRecordset.reset();
    emit TextMatrixValtozott(-1, -1, QStringLiteral("recordset"), QStringLiteral("nothing"), akcio2);
    ParamBeallkod = 0;
    Kezeloid = Kezelo_id;
    uresElsoSor();

    // "%%%" means display mode: the grid shows the column configuration rows themselves, and every
    // later step is skipped. Any other non-empty text is run as the filling statement.
    const bool megjelenites = Feltoltorekordset == u"%%%";
    if (!Feltoltorekordset.isEmpty()) {
        try {
            ado::Recordset rs =
                megjelenites
                    ? cn.execute(QStringLiteral("select fejlec, bekerendo_e, kotelezo_e, tipus, hossz, tizedes, akcio1, "
                                                "akcio2, beformat, kiformat, tallozproc, tallozfield, kibontproc "
                                                "from X_GrdToltParamok2")
                                     + kHol + QStringLiteral(" order by sorszam"),
                                 nevek)
                    : cn.execute(Feltoltorekordset);
            // Only a non-empty result is bound. The mehet veto suppresses just the second
            // notification, not the binding.
            if (rs.recordCount() > 0) {
                g.bind(rs);
                MyRecordset = rs;
                bool mehet = true;
                emit TextMatrixValtozniFog(-1, -1, QStringLiteral("recordset"), Feltoltorekordset, mehet);
                if (mehet)
                    emit TextMatrixValtozott(-1, -1, QStringLiteral("recordset"), Feltoltorekordset, akcio2 = false);
            }
        } catch (const ado::Error& e) {
            // A failing statement is reported together with its text, and set-up continues.
            ui::error(e.description() + kCrLf + Feltoltorekordset, QStringLiteral("Hiba!"), hff);
        }
    }

    bool hianyzik = false;
    if (!megjelenites) {
        ado::Recordset sw = cn.execute(QStringLiteral("select * from X_GrdToltParamok1") + kHol
                                           + QStringLiteral(" order by id"),
                                       nevek);
        // Without a configuration row, the grid is left with its one empty row and the error is
        // shown at the end.
        if (sw.recordCount() == 0) {
            hianyzik = true;
        } else {
            KotelezoSorkitoltes = igen(sw, "Kotsorki");
            LehetUjsor = igen(sw, "LehetUjsor");
            LehetTorolniSort = igen(sw, "LehetTorolniSort");
            EllenorFuggveny = kotelezo(sw, "ellenorfv").toString();
            Vanalabontas = igen(sw, "Vanalabontas");
            LehetInsert = igen(sw, "LehetInsert");
            LehetTorolniAlsort = igen(sw, "LehetTorolniAlsort");
            VanSorszamozas = igen(sw, "VanSorszamozas");
            // KibontString is the only optional setting; a NULL keeps its earlier value.
            const QVariant kibont = mezo(sw, "KibontString");
            if (!kibont.isNull())
                KibontString = kibont.toString();
            Modosithato = igen(sw, "Modosithato");
            KellSzinezniaTiltottOszt = igen(sw, "kellsztosz");
            TaroloTaroltEljaras = kotelezo(sw, "tareljaras").toString();
            TareljParamok = kotelezo(sw, "tareljpar").toString();
            Egyedioszlop = qint16(kotelezo(sw, "Egyedioszlop").toInt());
            GridToltoTaroltElj = kotelezo(sw, "toltotarelj").toString();
        }
    }

    if (!megjelenites && !hianyzik) {
        std::optional<ado::Recordset> oszl;
        try {
            oszl = cn.execute(QStringLiteral("select * from X_GrdToltParamok2") + kHol
                                  + QStringLiteral(" order by sorszam"),
                              nevek);
        } catch (const ado::Error&) {
        }
        if (oszl && oszl->recordCount() > 0) {
            const int n = oszl->recordCount();
            // Numbering adds one leading column, made fixed and described as "Ssz.".
            g.setCols(n + (VanSorszamozas ? 1 : 0));
            if (VanSorszamozas)
                g.setFixedCols(1);
            oszlopTablaUjra();
            maxoszleiro = 0;
            FixHatterSzin = qint32(g.BackColorFixed());
            // MezoMegjelenites later cuts the grid to whole rows of this height.
            Gridmagassag = float(g.Height());
            if (VanSorszamozas)
                OszlopLeiras(0, 0, 0, QStringLiteral("n"), 4, 0, QString(), QStringLiteral("Ssz."),
                             QStringLiteral("#0"), QStringLiteral("#0"));
            // The order fixes each value's index in v, which the OszlopLeiras call below relies
            // on.
            static const char* const kOszlopok[] = {"sorszam", "Bekerendo_e", "Kotelezo_e", "Tipus", "Hossz",
                                                    "Tizedes", "Akcio1", "Fejlec", "Beformat", "Kiformat",
                                                    "Akcio2", "tallozproc", "tallozfield", "kibontproc"};
            for (oszl->moveFirst(); !oszl->eof(); oszl->moveNext()) {
                ++ParamBeallkod;
                try {
                    QVariantList v;
                    for (const char* nev : kOszlopok)
                        v << kotelezo(*oszl, QString::fromLatin1(nev));
                    // With numbering, sorszam 1 lands in column 1, after the number column;
                    // without it, sorszam is shifted to 0-based.
                    const int sorszam = v[0].toInt() - (VanSorszamozas ? 0 : 1);
                    // "I" becomes -1 (all bits set), else 0. KotelezoUresOszlop treats a column as
                    // mandatory when these two values share a bit, so only a column with both set
                    // to "I" is mandatory.
                    OszlopLeiras(qint16(sorszam), v[1].toString() == u"I" ? -1 : 0, v[2].toString() == u"I" ? -1 : 0,
                                 v[3].toString(), qint16(v[4].toInt()), qint16(v[5].toInt()), v[6].toString(),
                                 v[7].toString(), v[8].toString(), v[9].toString(), v[10].toString(),
                                 v[11].toString(), v[12].toString(), v[13].toString());
                } catch (const ado::Error&) {
                }
            }
        }
    }

    // The filling procedure replaces any data loaded from Feltoltorekordset.
    if (!hianyzik && !megjelenites && !GridToltoTaroltElj.trimmed().isEmpty()) {
        g.unbind();
        MyRecordset.reset();
        uresElsoSor();
        emit TextMatrixValtozott(-1, -1, QStringLiteral("feltoltorecordset"), QStringLiteral("nothing"),
                                 akcio2 = false);
        // If macro expansion fails, the raw text is run with no parameters.
        const Utasitas u = [&] {
            try {
                return MakroKifejtesUtasitas(GridToltoTaroltElj);
            } catch (const ado::Error&) {
                return Utasitas{GridToltoTaroltElj, {}, {}};
            }
        }();
        try {
            const QList<ado::Recordset> eredmenyek = UtasitasFuttatas(u);
            int i = 0;
            // Leading results without fields are passed over, at most 100 of them, and the last
            // result is always kept.
            while (i < eredmenyek.size() - 1 && i < 100 && eredmenyek[i].fieldCount() == 0)
                ++i;
            // An empty result list gives a default recordset. It is kept even when empty, but
            // bound only when it has rows.
            const ado::Recordset rs = eredmenyek.value(i);
            if (rs.recordCount() > 0)
                g.bind(rs);
            MyRecordset = rs;
            emit TextMatrixValtozott(-1, -1, QStringLiteral("feltoltorecordset"), u.sql, akcio2 = false);
        } catch (const ado::Error& e) {
            ui::error(e.description() + kCrLf + u.sql, QStringLiteral("Hiba!"), hff);
        }
    }

    if (!megjelenites && !hianyzik) {
        g.setWordWrap(true);
        g.setRowHeightMin(285);
        // A grid that takes new rows gets one extra empty row below its data.
        if (g.Rows() > g.FixedRows() && LehetUjsor)
            g.setRows(g.Rows() + 1);
        // maxoszleiro was reset before the column loop, so editing starts only when the column
        // descriptions changed it.
        if (maxoszleiro != 0)
            EditKezd(false, true);
        if (g.Rows() < 2)
            g.setRows(2);
    } else if (hianyzik) {
        ui::error(QStringLiteral("Nincs bejegyzés az X_GrdToltParamok1 táblában!") + kCrLf
                      + QStringLiteral("Programnev=") + Programnev + kCrLf + QStringLiteral("Formnev=") + FormNev
                      + kCrLf + QStringLiteral("Gridnev=") + GridNev,
                  QStringLiteral("Hiba!"), hff);
    }
    // Every path that gets this far turns drawing back on, display mode and the
    // missing-configuration case included.
    g.setRedraw(true);
}
