#pragma once

#include "platform/ado/Params.h"
#include "platform/ado/Recordset.h"

#include <QList>
#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace ado { class Connection; }
namespace flexgrid { class FlexGrid; }
class QWidget;

// The grid controller: turns a host's flex grid, input field and search box
// into an editable table driven by the column descriptor table. One
// controller per grid; the host receives its events (in/out answers are
// references, read as soon as the signal returns).
class Toltx : public QObject {
    Q_OBJECT
public:
    explicit Toltx(QObject* parent = nullptr);
    // Release: the column widths are saved, then everything is detached.
    ~Toltx() override;

    // ---- public variables ----
    bool LehetUjsor = true;
    bool LehetTorolniSort = true;
    QPointer<QWidget> HivoForm;
    QString EllenorFuggveny;
    bool LehetTorolniAlsort = false;
    bool EsemenyFuthat = false;
    QString InputMezoErtek;
    bool Vanalabontas = false;
    bool LehetInsert = false;
    qint32 Kezeloid = 0;
    bool VanSorszamozas = false;
    bool KotelezoSorkitoltes = false;
    qint16 Egyedioszlop = -1;
    qint16 UtsoEngOsz = 0;
    QString HivoProgramNev;
    QString HivoFormNev;
    bool Modosithato = true;
    QString KibontString;
    qint16 ParamBeallkod = 0;
    QString TaroloTaroltEljaras;
    QPointer<QWidget> Lbker;
    qint16 ElsoEditoszlop = -1;
    bool KellSzinezniaTiltottOszt = true;
    float Gridmagassag = 0;
    bool VoltSorCsereEllenOrzeskod = false;
    QString Nyelv = QStringLiteral("HU");
    QString GridToltoTaroltElj;
    bool EgymasAlatt = false;
    bool LehetBevmezotAtugrani = false;
    bool Mezonevek_Ekezettel = false;
    bool RendezettsegValtozhat = true;
    QString OszlopokUtolagosTolteshez;
    QString RekordSetStringUtolagosTolteshez;
    QString RekordSetParamokUtolagosTolteshez;
    QString OszlopParamokUtolagosTolteshez;
    QPointer<ado::Connection> Connection;
    qint16 maxoszleiro = 0;
    QString TareljParamok;
    std::optional<ado::Recordset> MyRecordset;

    // ---- attaching (Toltx.cpp) ----
    bool EgymasAlattiKitoltes() const { return egymasAlattiKitoltes_; }
    void setEgymasAlattiKitoltes(bool LogikaiErtek);
    flexgrid::FlexGrid* A_Grid() const;
    QWidget* A_UcMezo() const;
    QWidget* A_ComboMezo() const;
    // Value assignment: no object detaches and fails (ado::Error).
    void setA_Grid(QObject* gx);
    // Reference assignment: no object leaves the attached grid.
    void setA_GridRef(QObject* gx);
    // Attaches without hiding the editors or resetting the columns
    // (the table-driven configuration rebuilds those itself).
    void A_GridNyers(QObject* gx);
    void Init();
    void setA_UcMezo(QObject* gx);
    void setA_UcMezoRef(QObject* gx) { setA_UcMezo(gx); }
    void setA_ComboMezo(QObject* gx);
    void setA_ComboMezoRef(QObject* gx) { setA_ComboMezo(gx); }

    // ---- column descriptions (Toltx_Oszlopok.cpp) ----
    void OszlopLeiroModositas(const QString& Oszlopfej, qint32 Bekerendo_e, qint32 Kotelezo_e,
                              const QString& Tipus = QString(), qint16 Hossz = 0, qint16 Tizedes = -1,
                              const QString& Akcio1 = QString(), const QString& Fejlec = QString(),
                              const QString& Beformat = QString(), const QString& Kiformat = QString(),
                              const QString& Akcio2 = QString(), const QString& tallozp = QString(),
                              const QString& tallozf = QString(), const QString& kibontproc = QString());
    void OszlopLeiras(qint16 sorszam, qint32 Bekerendo_e, qint32 Kotelezo_e, const QString& Tipus, qint16 Hossz,
                      qint16 Tizedes, const QString& Akcio1 = QString(), const QString& Fejlec = QString(),
                      const QString& Beformat = QString(), const QString& Kiformat = QString(),
                      const QString& Akcio2 = QString(), const QString& tallozp = QString(),
                      const QString& tallozf = QString(), const QString& kibontproc = QString());
    void OszlopLeirasKiegeszito();
    qint16 OszKereso(const QString& ttx) const;

    // ---- row marking (Toltx_Kijeloles.cpp) ----
    void Sorok_Kijelolese(qint32 Sortol, qint32 Sorig, bool BoldBetu = true, qint32 BetuSzin = 0,
                          bool KijelolesStornoval = true);
    void SorkijelolesMegszuntetese(qint32 Sortol = -1, qint32 Sorig = -1);
    bool KijeloltSor_e(qint32 Sor, bool GridRedrawValtassal = true, const QVariant& BoldBetu = true,
                       qint32 BetuSzin = 0);

    // ---- cursor and colours (Toltx_Kurzor.cpp) ----
    void Grdx_RowColChange();
    void setFixSorSzin(qint32 ss);
    qint32 FixSorSzin() const;
    Q_INVOKABLE void Sorszinezes(bool csakfeher = false);

    // ---- edit start (Toltx_EditKezd.cpp) ----
    void EditKezd(bool FormazniKell = false, bool EgybolEdit = true);

    // ---- templates and cell setting (Toltx_Makro.cpp) ----
    void STextMatrix(qint32 Sor, qint32 oszlop, const QVariant& Ujertek);
    QString ClMakro(const QString& x);

    // ---- storing through a work table (Toltx_Tarolas.cpp) ----
    // "" when stored, otherwise the failure's text. A caller's name must be
    // a work table's ("X_Grd_" and a GUID).
    QString GridAdatokTarolasa(const QString& tbn = QString());
    static QString SqlMezoNev(const QString& x);

    // ---- spreadsheet export (Toltx_Export.cpp) ----
    void ExportToXML();
    // The export's half of the grid's mouse-down handler: true when the
    // press was an export (right button, Ctrl alone) and nothing else runs.
    bool EgerLenyomasExport(qint16 Button, qint16 Shift);

    // ---- table-driven set-up (Toltx_GrdtoltParam.cpp) ----
    // Feltoltorekordset is a statement of the host's code ("%%%" shows the
    // configured columns), never text built from input.
    void GrdtoltParamBeallitas(const QString& Programnev, const QString& FormNev, const QString& GridNev,
                               qint16 Kezelo_id, ado::Connection* Connect, QObject* C_Grid, QObject* C_TrusolCtrl,
                               QObject* C_Keresomezo = nullptr, QObject* C_Combobox = nullptr,
                               const QString& Feltoltorekordset = QString(), QWidget* hff = nullptr);

    // ---- rows (Toltx_Sorok.cpp) ----
    void SorBeszuras(qint32& Sor, qint16& sht);

    // ---- list editor (Toltx_ListaSzerkeszto.cpp) ----
    // Empties Cbx and fills it from "A;B;C;" through its Clear and AddItem
    // members, called by name.
    void PvesszoKibont(const QString& stx, QObject* Cbx);

    // ---- lazy fill and column sums (Toltx_UtolagosToltes.cpp) ----
    QString UtolagosCellakitoltes();
    QString OszlopOsszeadas(qint16 oszlop, const QString& Formatum = QStringLiteral("#,0.00"));

    // A template expanded in the statement form: the text with "?" for
    // every reference and the values bound to them, in order. A template
    // that calls a procedure of the connection's catalog ("NAME args")
    // names it in eljaras, and params are then the call's arguments,
    // literals and references alike.
    struct Utasitas {
        QString sql;
        ado::Params params;
        QString eljaras;
    };
    QString MakroKifejtes(const QString& text);
    Utasitas MakroKifejtesUtasitas(const QString& text);
    // Runs a template in the statement form; every result set comes back.
    QList<ado::Recordset> UtasitasFuttatas(const QString& text);
    QList<ado::Recordset> UtasitasFuttatas(const Utasitas& u);

    // The column descriptor table (for the later steps and tests).
    static constexpr int kAttrCount = 15;
    using Leiro = std::array<QVariant, kAttrCount>;
    const QList<Leiro>& oszlopLeirok() const { return OszlopLeirok; }
    QString tizedesKar() const { return TizedesKar; }
    QString ezresKar() const { return EzresKar; }

    static QVariant NagyobbErtek(const QVariant& a, const QVariant& b);
    static QVariant KisebbErtek(const QVariant& a, const QVariant& b);
    // The leading number of a text, rounded half to even (column numbers).
    static double KezdoSzam(const QString& text);
    // Text in, number out: every "." becomes the decimal character and the
    // text is read in the user's locale; false when it is no number.
    bool SzamKonverzio(QString& text, double& number) const;
    bool SzamKonverzio(QString& text, double& number, const QLocale& locale) const;

signals:
    void UjsorBevive(bool& NemMehetAkovSorBevitele);
    void MezoFogMegjelenni(const QString& Tipus, qint32 Sor, qint16 oszlop, bool& Mehet);
    void KiakarjaBontani(const QString& oszlopnev, const QString& cellaertek, bool& Cancel);
    void Ellenorzes(qint16 oszlop, const QString& cellaertek, qint16 Shiftallapot, bool& JoazAdat);
    void TextMatrixValtozniFog(qint32 Sor, qint32 oszlop, const QString& Regiertek, const QVariant& Ujertek,
                               bool& Mehet);
    void TextMatrixValtozott(qint32 Sor, qint32 oszlop, const QString& Regiertek, const QVariant& Ujertek,
                             bool& Akcio2Mehet);
    void IdeiglenesTarolasRendben(const QString& tablanev, const QString& Mezonevek, QString& HivandoTaroltEljaras,
                                  QString& TareljParamok, const QString& AtadandoParamok);
    void TaroltEljarasVege(const QString& EljarasNeve, const QString& Parameterek, const QString& tablanev,
                           const QString& Mezonevek, qint32 ErrorNumber, const QString& ErrorString);
    void KeresesMiattiRowChange();
    void SorFogTorlodni(const QString& milyensor, qint32 sorszam, bool& Mehet);
    void EgymasAlattValtozas(bool Mirevaltozik, bool MirolValtozik, bool& Mehet);

private:
    friend struct ToltxProba;   // tests reach the private moves
    friend class frmkereso;
    flexgrid::FlexGrid& grid() const;
    bool attach(QObject* gx, const char* kind, QPointer<QObject>& slot);
    void oszlopTablaUjra();
    bool szerkesztheto(int c) const;
    QString tipus(int c) const;
    QString attrText(int c, int a) const;

    // Toltx_Oszlopok.cpp
    void szelessegIgazitas(int c);
    void FejlecKiirasa(int column, const QString& Fejlec);
    static QString PvesszoResz(int n, const QString& text);

    // Toltx_Kurzor.cpp
    bool szinezheto(int c) const;
    bool atugrando(int c) const;
    void KovetkezoCella(qint16 A);
    void UjSorHozzaadas();
    void FejlecSzinezes(bool be);
    void GrdxScroll();
    void GrdxRowColChangeEsemeny();
    bool keresJelolt(int from);

    // Toltx_EditKezd.cpp
    void SorszamokKiirasa();
    void OszlopSzelessegMentes();
    void OszlopSzelessegVisszaallitas();
    QString szelessegKulcs(int c) const;

    // Toltx_Rendezes.cpp
    void RendezettOszlopJeloles(int K);

    // Toltx_Export.cpp
    void GrdxEgerLenyomas(qint16 Button, qint16 Shift, float x, float y);

    // Toltx_GrdtoltParam.cpp
    void uresElsoSor();

    // Toltx_Tarolas.cpp
    static QString SqlMezoTipus(const QString& Tipus, qint16 Hossz, qint16 Tizedes);
    bool uresUjsor(int r) const;

    // Toltx_Billentyuk.cpp
    void szerkesztokElrejtese();

    // Toltx_CellaSzerkeszto.cpp
    void MezoMegjelenites(qint16& oszlop);
    qint16 KotelezoUresOszlop(qint16 oszlop);
    bool EgyediEllenorzes(qint16 oszlop, const QString& ertek);
    // The host's check by name, then Ellenorzes; the column and the value
    // come back as the function left them.
    bool ertekJo(qint16& oszlop, QString& ertek, qint16 shift);
    void ertekTarolas(qint16 oszlop, const QString& ertek);
    QString kimenoForma(const QString& ertek, const QString& minta) const;
    QString karbantartasKivalasztas(int oszlop, bool& futott);
    void UcGmBillentyuLenyomva(qint16& KeyCode, qint16 Shift);
    void UcGmFokuszKap();
    void UcGmFokuszVesztes();
    void szerkesztoKapcsolas();

    // Toltx_ListaSzerkeszto.cpp
    void listaMegjelenites(int oszlop);
    void listaToltesSqlbol(const QString& forras);
    void CbcBillentyuLenyomva(qint16& KeyCode, qint16 Shift);
    void ComboElemValasztas(QObject* lista, const QString& szoveg);
    void ComboLenyiloSzelesseg(QObject* lista, qint32 szelesseg);
    void ComboLenyitas(QObject* lista, bool nyit);
    bool eventFilter(QObject* obj, QEvent* ev) override;

    // Toltx_Parancsok.cpp
    void GrdxKattintas();
    void GrdxBillentyuLe(qint16& KeyCode, qint16 Shift);
    void GrdxKarakter(qint16& KeyAscii);
    void GrdxDuplaKattintas();
    void GrdxFokuszKap();
    void GrdxFokuszVesztes();
    // The mouse press's half other than the export: the header flag and
    // the column under the mouse.
    void egerLenyomasJeloles(qint16 Button);
    void InsertParancs(qint16 Shift);
    void Osszesites(bool szorzat);
    void Lebontas();

    // Toltx_Rendezes.cpp
    void OszlopRendezes(qint16 K, qint16 S);
    void GyorsKereses(QObject* doboz, qint16 P, const QString& T);

    // Toltx_Sorok.cpp
    void SorTorles();
    void AlabontasNyitZar();

    // Toltx_Makro.cpp
    struct Kifejtes;
    Kifejtes kifejt(const QString& text);
    bool eljarasHivas(const Kifejtes& k, Utasitas& u) const;
    QString cellaHivatkozas(int oszlop);
    void Akcio2Vegrehajtas(const QString& lista);
    void MakroErtekadas(const QString& cel, const QVariant& ertek);
    QObject* hostControl(const QString& name) const;

    QPointer<QObject> Grdx;
    QPointer<QObject> Uc_Gm;
    QPointer<QObject> Cbc;
    QList<Leiro> OszlopLeirok;
    qint16 RendezettOszlop = 0;
    qint16 RendezesMod = 7;
    qint32 ElozoSor = 0;
    qint16 ElozoOszlop = 0;
    qint32 FixHatterSzin = 0;
    bool FejlecKattintas = false;
    QString TizedesKar;
    QString EzresKar;
    qint32 MentettSor = -1;
    qint16 MentettOszlop = -1;
    qint16 KattintottOszlop = -1;
    qint16 SzerkesztettOszlop = 0;
    qint16 KezdoBalOszlop = 0;
    bool egymasAlattiKitoltes_ = false;
    bool ujsorValasz_ = false;
    QList<QMetaObject::Connection> gridConnections_;
};
