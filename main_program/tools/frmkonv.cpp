/*
 * Runs the conversion from the old program. The path box and the "konverzió" checkbox enable the
 * start button only while the named folder holds e_jegy.dbf. konverzio then makes the import
 * folder, copies every table of tablaLista and the program folder's dbf_* files into it, and calls
 * the server procedures e_konverzio_csakdbf and e_konverzio_torzs on the shared connection,
 * writing each step to the operation log and moving its progress bar from 1 to 6. betoltes counts
 * r_e_ugyf rows to enable the report and difference buttons, both on opening and after a
 * successful run; fut_ blocks re-entry and closing while a run goes on.
 */
#include "frmkonv.h"

#include "basBrowse.h"

#include "FrmMuv.h"
#include "ToolForms.h"

#include "main_program/ProcessState.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Files.h"
#include "platform/components/ListaFuttato.h"
#include "platform/rutinok/Rutinok.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/FixedBorder.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"
#include "procedures/MealTicket.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <limits>
#include <optional>

namespace tools {

namespace {

// The function-local static holds the picker given to setMappaValaszto and is shared by every
// frmkonv; while it is empty, talloz falls back to alapMappaValaszto.
frmkonv::MappaValaszto& mappaValaszto()
{
    static frmkonv::MappaValaszto v;
    return v;
}

// The default picker calls BrowseForFolder with the current path text as its last argument, or a
// null QVariant when that text is empty.
QString alapMappaValaszto(QWidget* owner, const QString& gyoker)
{
    return BrowseForFolder(owner, QString(), QVariant(), gyoker.isEmpty() ? QVariant() : QVariant(gyoker));
}

// Failures found in this file leave as an ado::Error tagged "frmkonv", so konverzio's catch can
// show them through ui::currentErrorDescription.
[[noreturn]] void hiba(const QString& szoveg)
{
    throw ado::Error(szoveg, QStringLiteral("frmkonv"));
}

// The log window's progress bar.
void haladas(int ertek)
{
    FrmMuv::peldany()->Pb_state->setValue(ertek);
}

// Puts the step text into log field 0 and "Folyamatban..." into field 1; kesz later overwrites
// field 1 in green, and a failure overwrites it in red.
void lepes(const QString& szoveg)
{
    muveletsor(0, szoveg, kFekete);
    muveletsor(1, QStringLiteral("Folyamatban..."), kFekete);
}

void kesz(const QString& szoveg = QStringLiteral("Sikeres"))
{
    muveletsor(1, szoveg, kZold);
}

} // namespace

frmkonv::frmkonv(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmkonv"));
    setWindowTitle(QStringLiteral("Konverzió régi programból"));
    ui::setFixedBorder(this);
    ui::setWithoutMinimise(this);

    auto cimke = [this](const char* nev, const QString& szoveg, bool vastag) {
        auto* l = new QLabel(szoveg, this);
        l->setObjectName(QString::fromLatin1(nev));
        if (vastag) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    lblStat = cimke("lblStat", QStringLiteral("Az adatok beolvasása során meg kell adni a régi adatok elérési útját."), true);
    lblStat->setWordWrap(true);
    lblINfo0 = cimke("lblINfo", QStringLiteral("Elérési út:"), true);
    lblINfo0->setProperty("Index", 0);
    Image1 = cimke("Image1", QString(), false);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(48, 48));

    txtPath = new QLineEdit(this);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPath->setMinimumWidth(ui::twipsToPixelsX(4500));
    cmdTalloz = new QPushButton(QStringLiteral("..."), this);
    cmdTalloz->setObjectName(QStringLiteral("cmdTalloz"));
    cmdTalloz->setAutoDefault(false);
    lblINfo0->setBuddy(txtPath);

    chkAdd = new QCheckBox(QStringLiteral("Kérem az adatok &konverziójának végrehajtását."), this);
    chkAdd->setObjectName(QStringLiteral("chkAdd"));
    // The long caption on two lines; the words are the caption's.
    chktorol = new QCheckBox(QStringLiteral("Kérem az adatokhoz való &hozzáfűzést. Ezt abban az esetben jelölje ki, ha "
                                            "egyszerre\ntöbb intézmény étkezési megrendeléseit tartja nyilván. "),
                             this);
    chktorol->setObjectName(QStringLiteral("chktorol"));

    cmdOk = new QPushButton(this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    cmdOk->setIconSize(QSize(32, 32));
    cmdOk->setToolTip(QStringLiteral("A konverzió indítása"));
    cmdOk->setAccessibleName(QStringLiteral("A konverzió indítása"));
    // Starts disabled; only inditasEllenorzes turns it on.
    cmdOk->setEnabled(false);
    cmdOk->setAutoDefault(false);

    labugyf = cimke("labugyf", QString(), true);
    QPalette pp = labugyf->palette();
    pp.setColor(QPalette::WindowText, Qt::red);
    labugyf->setPalette(pp);

    cmdAdat = new QPushButton(QStringLiteral("&Eltérések rögzítése"), this);
    cmdAdat->setObjectName(QStringLiteral("cmdAdat"));
    cmdAdat->setEnabled(false);
    cmdAdat->setAutoDefault(false);
    // Button i runs report code 701 + i in lista; all three stay disabled until betoltes or a
    // successful run enables them.
    const char* listak[3] = {"Fizetendő eltérések ügyfelenként", "Támogatás eltérések összesen",
                             "Támogatás eltérések ügyfelenként"};
    for (int i = 0; i < 3; ++i) {
        cmdlista1[i] = new QPushButton(QString::fromUtf8(listak[i]), this);
        cmdlista1[i]->setObjectName(QStringLiteral("cmdlista1"));
        cmdlista1[i]->setProperty("Index", i);
        cmdlista1[i]->setEnabled(false);
        cmdlista1[i]->setAutoDefault(false);
        connect(cmdlista1[i], &QPushButton::clicked, this, [this, i] { lista(i); });
    }
    // With autoDefault off on every button, Enter goes to this one and runs the third report once
    // it is enabled.
    cmdlista1[2]->setDefault(true);

    auto* utSor = new QHBoxLayout;
    utSor->addWidget(lblINfo0);
    utSor->addWidget(txtPath, 1);
    utSor->addWidget(cmdTalloz);
    auto* felso = new QGridLayout;
    felso->addWidget(Image1, 0, 0, 2, 1, Qt::AlignTop);
    felso->addWidget(lblStat, 0, 1);
    felso->addLayout(utSor, 1, 1);
    felso->setColumnStretch(1, 1);
    auto* inditas = new QHBoxLayout;
    auto* jelolok = new QVBoxLayout;
    jelolok->addWidget(chkAdd);
    jelolok->addWidget(chktorol);
    inditas->addLayout(jelolok, 1);
    inditas->addWidget(cmdOk, 0, Qt::AlignVCenter);
    auto* gombok = new QHBoxLayout;
    for (QPushButton* b : cmdlista1)
        gombok->addWidget(b);
    auto* also = new QHBoxLayout;
    also->addWidget(labugyf, 1);
    also->addWidget(cmdAdat);
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(felso);
    lay->addLayout(inditas);
    lay->addLayout(also);
    lay->addLayout(gombok);
    lay->setSizeConstraint(QLayout::SetFixedSize);

    // The path text and the checkbox both re-run the start check; clicked fires only on user
    // action, not on setChecked.
    connect(txtPath, &QLineEdit::textChanged, this, &frmkonv::inditasEllenorzes);
    connect(chkAdd, &QCheckBox::clicked, this, &frmkonv::inditasEllenorzes);
    connect(cmdTalloz, &QPushButton::clicked, this, &frmkonv::talloz);
    connect(cmdOk, &QPushButton::clicked, this, &frmkonv::konverzio);
    connect(cmdAdat, &QPushButton::clicked, this, &frmkonv::elteresek);

    // Enables the report buttons straight away when an earlier conversion already left clients on
    // the server.
    betoltes();
}

frmkonv::~frmkonv() = default;

void frmkonv::setMappaValaszto(MappaValaszto v)
{
    mappaValaszto() = std::move(v);
}

// Each mealticket table name is followed by ";", e.g. tables A and B give "A;B;"; konverzio walks
// this string token by token with the Rutinok helpers.
QString frmkonv::tablaLista()
{
    return mealticket::dbfTables().join(u';') + u';';
}

// Without a connection nothing changes and every button stays as built.
void frmkonv::betoltes()
{
    try {
        ado::Connection* cn = Vidrol::allapot().AktKapcsolat;
        if (!cn)
            return;
        ado::Recordset rs = cn->execute(QStringLiteral("select count(*) as db from r_e_ugyf"));
        // A single-row result enables the buttons whatever the count, even 0; the number only goes
        // into labugyf, e.g. "12 db ügyfél". A failing query lands in the empty catch and leaves
        // the buttons alone.
        if (rs.recordCount() == 1) {
            cmdAdat->setEnabled(true);
            for (QPushButton* b : cmdlista1)
                b->setEnabled(true);
            labugyf->setText(rs.value(0).toString() + QStringLiteral(" db ügyfél"));
        }
    } catch (...) {
        // No converted clients yet.
    }
}

// All three must hold: checkbox ticked, path not empty and e_jegy.dbf found in it in any letter
// case; a valid path with the box unticked keeps the button off.
void frmkonv::inditasEllenorzes()
{
    const QString mappa = txtPath->text();
    cmdOk->setEnabled(chkAdd->isChecked() && !mappa.isEmpty()
                      && !ado::findFileNoCase(mappa, QStringLiteral("e_jegy.dbf")).isEmpty());
}

// A cancelled pick returns an empty string and leaves the path as it was.
void frmkonv::talloz()
{
    const MappaValaszto& v = mappaValaszto();
    const QString mappa = v ? v(this, txtPath->text()) : alapMappaValaszto(this, txtPath->text());
    if (!mappa.isEmpty())
        txtPath->setText(QDir::toNativeSeparators(mappa));
}

// Copies one source file into celMappa under the name celNev, e.g. the source e_jegy.DBF becomes
// import/e_jegy.dbf.
void frmkonv::masolas(const QString& forras, const QString& celMappa, const QString& celNev)
{
    const QString cel = QDir(celMappa).filePath(celNev);
    // The import folder itself named as the source: its files stay as they are.
    if (QFileInfo(forras).canonicalPath() == QFileInfo(celMappa).canonicalFilePath())
        return;
    // One file per name in the folder, whatever case an earlier copy had.
    for (const QString& regi : QDir(celMappa).entryList(QDir::Files))
        if (regi.compare(celNev, Qt::CaseInsensitive) == 0 && !QFile::remove(QDir(celMappa).filePath(regi)))
            hiba(QStringLiteral("A(z) %1 fájl nem írható felül.").arg(QDir(celMappa).filePath(regi)));
    // QFile::copy does not overwrite an existing file, which is why every same-named file is
    // removed first.
    QFile f(forras);
    if (!f.copy(cel))
        hiba(QStringLiteral("A(z) %1 fájl nem másolható a(z) %2 mappába: %3").arg(forras, celMappa, f.errorString()));
}

// While fut_ is set the close box is ignored, since the log keeps window events flowing during a
// run.
void frmkonv::closeEvent(QCloseEvent* ev)
{
    if (fut_) {
        ev->ignore();
        return;
    }
    QDialog::closeEvent(ev);
}

void frmkonv::reject()
{
    if (!fut_)
        QDialog::reject();
}

void frmkonv::konverzio()
{
    // Guards against a second click arriving while the log processes events.
    if (fut_)
        return;
    // The guard clears fut_ on every exit from konverzio, including the early return in the catch
    // and any exception.
    struct Fut {
        bool& f;
        explicit Fut(bool& x) : f(x) { f = true; }
        ~Fut() { f = false; }
    } fut(fut_);
    // Drops the log window of any earlier run before it is shown again for this one.
    FrmMuv::unload();
    // Held in an optional so the busy cursor can end before the success message; the failure path
    // restores override cursors itself.
    std::optional<ui::BusyCursor> busy(std::in_place);
    const Vidrol::Allapot& s = Vidrol::allapot();
    try {
        cmdOk->setEnabled(false);
        FrmMuv::peldany()->mutat(this);
        haladas(1);
        // Six steps: the bar is set to 1 now and reaches 6 only when both server procedures have
        // returned.
        FrmMuv::peldany()->Pb_state->setMaximum(6);

        const QString import = mealticket::importFolder();
        if (!QFileInfo(import).isDir()) {
            lepes(QStringLiteral("%1 létrehozása").arg(import));
            // mkpath also creates missing parent folders of the import path.
            if (!QDir().mkpath(import))
                hiba(QStringLiteral("Az import mappa nem hozható létre: %1").arg(import));
            kesz(QStringLiteral("Sikeres!"));
        }
        haladas(2);

        const QString forrasMappa = txtPath->text();
        std::unique_ptr<gelvora::RutinokInterface> rutinok = gelvora::create();
        const QString lista = tablaLista();
        const int db = rutinok->TokenSzam(lista, QStringLiteral(";"), true);
        // Tokens are numbered from 1, so the loop runs 1..db; for "A;B;" it copies A.dbf and
        // B.dbf.
        for (int i = 1; i <= db; ++i) {
            const QString t = rutinok->Token(lista, QStringLiteral(";"), i);
            lepes(t + QStringLiteral(" másolása..."));
            const QString nev = t + QStringLiteral(".dbf");
            QString forras = ado::findFileNoCase(forrasMappa, nev);
            // One missing table stops the whole run before the server is called; the message names
            // the expected path built by folderFile.
            if (forras.isEmpty())
                hiba(QStringLiteral("Nem található a fájl: %1").arg(ado::folderFile(forrasMappa, nev)));
            masolas(forras, import, nev);
            kesz();
        }
        haladas(3);

        lepes(QStringLiteral("DBF kódpédzs segédprogik másolása..."));
        const QDir program(Vidrol::programMappa());
        // Every dbf_* file of the program folder goes to the import folder as well; when there is
        // none the step still reports success.
        for (const QString& f : program.entryList({QStringLiteral("dbf_*")}, QDir::Files))
            masolas(program.filePath(f), import, f);
        kesz();
        haladas(4);
        // Reads the bar back and adds one, so after 4 it shows 5; the next step sets 5 again.
        haladas(FrmMuv::peldany()->Pb_state->value() + 1);

        // The code page is decoded by the procedure that reads the tables.
        lepes(QStringLiteral("Kódpédzs helyrerakás..."));
        // The step is logged as done with no work in this method.
        kesz();
        haladas(5);

        // The connection is checked only here, so without one the files are already copied when
        // the run stops.
        if (!s.AktKapcsolat)
            hiba(QStringLiteral("Nincs adatbázis-kapcsolat."));
        lepes(QStringLiteral("Kategória-adatok átvétele..."));
        s.AktKapcsolat->call(QStringLiteral("e_konverzio_csakdbf"));
        kesz();

        lepes(QStringLiteral("Törzsadatok átvétele..."));
        // The append checkbox is passed inverted: ticked sends "N", unticked sends "I", as the
        // only positional argument.
        s.AktKapcsolat->call(QStringLiteral("e_konverzio_torzs"),
                             ado::positional({chktorol->isChecked() ? QStringLiteral("N") : QStringLiteral("I")}));
        kesz();
        haladas(6);
    } catch (...) {
        const QString leiras = ui::currentErrorDescription();
        ui::restoreAllOverrideCursors();
        ui::Message m;
        m.title = QStringLiteral("Hiba történt!");
        m.text = leiras;
        m.icon = QMessageBox::Information;
        ui::show(m, this);
        muveletsor(1, QStringLiteral("Hiba történt!"), kPiros);
        FrmMuv::peldany()->mutat(this);
        cmdOk->setEnabled(true);
        return;
    }
    cmdAdat->setEnabled(true);
    for (QPushButton* b : cmdlista1)
        b->setEnabled(true);
    // Refreshes the client count in labugyf after the conversion.
    betoltes();
    busy.reset();
    ui::info(QStringLiteral("A folyamat sikeresen befejeződött!"), QStringLiteral("Rendben"), this);
    // The log window goes away only after the operator has confirmed the success message.
    FrmMuv::unload();
    ui::restoreAllOverrideCursors();
}

void frmkonv::lista(int index)
{
    const Vidrol::Allapot& s = Vidrol::allapot();
    bool ok = false;
    // The operator id must parse as an integer inside the qint16 range, -32768..32767, because
    // setKezeloid takes a qint16; e.g. "40000" or "" is refused with a message.
    const qlonglong id = s.AktKezeloid.trimmed().toLongLong(&ok);
    if (!ok || id < std::numeric_limits<qint16>::min() || id > std::numeric_limits<qint16>::max()) {
        ui::error(QStringLiteral("A kezelő azonosítója (%1) nem használható a listákhoz.").arg(s.AktKezeloid),
                  QStringLiteral("Hiba!"), this);
        return;
    }
    try {
        // Created on the first report and reused for later clicks; connection, language and
        // operator are set again on each call.
        if (!lista_)
            lista_ = components::ujListaFuttato();
        lista_->setConnection(s.AktKapcsolat);
        lista_->setNyelv(QStringLiteral("HU"));
        lista_->setKezeloid(qint16(id));
        // Indexes 0, 1 and 2 give the report codes "701", "702" and "703".
        lista_->setListaKod(QString::number(701 + index));
        lista_->Futtat(0, 0);
    } catch (...) {
        ui::error(ui::currentErrorDescription(), QStringLiteral("Hiba!"), this);
    }
}

// Only shows the "not available" text for this action.
void frmkonv::elteresek()
{
    ui::info(tools::notAvailableText(QStringLiteral("Eltérések rögzítése")), QStringLiteral("Üzenet"), this);
}

VIDROL_REGISTER_TOOL(frmkonv);

} // namespace tools
