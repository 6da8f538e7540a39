#include "frmabvalaszt.h"

#include "FrmMuv.h"

#include "SzkriptFuttato.h"
#include "Telepito.h"
#include "ToolForms.h"
#include "hibauzenet.h"

#include "main_program/Main.h"
#include "main_program/ProcessState.h"
#include "platform/ado/Connection.h"
#include "platform/server/Admin.h"
#include "platform/settings/Settings.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/Members.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <optional>

namespace tools {

namespace {

const QString kSection = QStringLiteral("Startup");
const QString kKulcs = QStringLiteral("Adatbazisnev");
const QString kEtalon = QStringLiteral("KavrunelEtalon");

constexpr int kSzelesseg = 5955;    // client width, twips
constexpr int kKeret = 305;         // caption and borders at design, twips
constexpr int kOsszecsukva = 2750;
constexpr int kKinyitva = 5175;
constexpr int kKinyitottHatar = 4900;

// A font of the form's design, with look-alikes where the family is missing.
QFont betutipus(const QString& csalad, double pont, bool vastag)
{
    QFont f;
    QStringList csaladok{csalad};
    if (csalad == QLatin1String("Courier New"))
        csaladok << QStringLiteral("Nimbus Mono PS") << QStringLiteral("DejaVu Sans Mono");
    else
        csaladok << QStringLiteral("Nimbus Sans") << QStringLiteral("Liberation Sans") << QStringLiteral("DejaVu Sans");
    f.setFamilies(csaladok);
    f.setStyleHint(csalad == QLatin1String("Courier New") ? QFont::Monospace : QFont::SansSerif);
    f.setPointSizeF(pont);
    f.setBold(vastag);
    return f;
}

QFont felkover(const QFont&)
{
    return betutipus(QStringLiteral("MS Sans Serif"), 8.25, true);
}

// The first two numbers of the program's version.
QString foVerzio()
{
    const QStringList r = Vidrol::programVerzio().split(QLatin1Char('.'));
    return QStringLiteral("%1.%2").arg(r.value(0).toInt()).arg(r.value(1).toInt());
}

// Letters of a to z, compared as text: the base letter of an accented one counts.
bool betu(QChar c)
{
    if (!c.isLetter())
        return false;
    QString alap = c.decomposition();
    const QChar b = (alap.isEmpty() ? QString(c) : alap).at(0).toLower();
    return b >= QLatin1Char('a') && b <= QLatin1Char('z');
}

// The operation-log window's log.
class MuveletNaplo : public TelepitoNaplo {
public:
    explicit MuveletNaplo(QWidget* gazda) : gazda_(gazda) {}
    void mutat() override { tools::FrmMuv::peldany()->mutat(gazda_); }
    void sor(const QString& szoveg, int oszlop, qint32 szin) override
    {
        tools::muveletsor(oszlop, szoveg, static_cast<quint32>(szin));
    }
    void osszeolvaszt(const QString& szerkezetFajl) override
    {
        QString fajl = szerkezetFajl;
        tools::FrmMuv::peldany()->AdatBazisOsszeOlvaszt(fajl);
    }
    void esemenyek() override { QApplication::processEvents(); }

private:
    QPointer<QWidget> gazda_;
};

void muveletAblakBezarasa()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName().compare(QLatin1String("FrmMuv"), Qt::CaseInsensitive) == 0)
            w->close();
}

} // namespace

frmabvalaszt::frmabvalaszt(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmabvalaszt"));
    setWindowTitle(QStringLiteral("Mentsen, vagy nyomjon OK-t"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(QApplication::windowIcon());
    setFont(betutipus(QStringLiteral("MS Sans Serif"), 8.25, false));

    const QFont alap = font();
    const auto gomb = [this, &alap](const char* nev, const QString& felirat, QWidget* szulo, bool vastag = true) {
        auto* b = new QPushButton(felirat, szulo);
        b->setObjectName(QLatin1String(nev));
        if (vastag)
            b->setFont(felkover(alap));
        b->setAutoDefault(false);
        return b;
    };

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setAutoFillBackground(true);
    QPalette feher = Picture1->palette();
    feher.setColor(QPalette::Window, Qt::white);
    Picture1->setPalette(feher);
    ui::setGeometryTwips(Picture1, 300, 30, 3735, 2265);

    lstzumerakab = new QListWidget(Picture1);
    lstzumerakab->setObjectName(QStringLiteral("lstzumerakab"));
    lstzumerakab->setFont(felkover(alap));
    ui::setGeometryTwips(lstzumerakab, 540, 180, 2655, 1395);

    txtzumerakab = new trusol::uctlTrusol(Picture1);
    txtzumerakab->setObjectName(QStringLiteral("txtzumerakab"));
    txtzumerakab->setU_tipus(QStringLiteral("s"));
    txtzumerakab->setU_hossz(50);
    txtzumerakab->setTiz(QStringLiteral(","));
    txtzumerakab->setAlignmentCode(0);
    txtzumerakab->setU_inaktivhatszin(0x00E0E0E0);
    txtzumerakab->setFont(betutipus(QStringLiteral("Courier New"), 9.75, true));
    ui::setGeometryTwips(txtzumerakab, 510, 1770, 2745, 345);

    cmdOK = gomb("cmdOK", QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    cmdOK->setEnabled(false);
    ui::setGeometryTwips(cmdOK, 4530, 90, 1215, 375);
    cmdmegsem = gomb("cmdmegsem", QStringLiteral("&Mégsem"), this);
    ui::setGeometryTwips(cmdmegsem, 4530, 570, 1215, 375);
    cmdFrissit = gomb("cmdFrissit", QStringLiteral("&Frissit"), this);
    ui::setGeometryTwips(cmdFrissit, 4530, 1020, 1215, 375);

    labVerzio = new QLabel(QStringLiteral("Verzió:"), this);
    labVerzio->setObjectName(QStringLiteral("labVerzio"));
    labVerzio->setAutoFillBackground(true);
    QPalette sotet = labVerzio->palette();
    sotet.setColor(QPalette::Window, QColor(0x40, 0x40, 0x40));
    sotet.setColor(QPalette::WindowText, Qt::white);
    labVerzio->setPalette(sotet);
    labVerzio->setFont(betutipus(QStringLiteral("Verdana"), 8.25, true));
    ui::setGeometryTwips(labVerzio, 4350, 1500, 1455, 285);

    cmdMent = gomb("cmdMent", QStringLiteral("&Mentés/Visszatöltés"), this, false);
    cmdMent->setEnabled(false);
    QPalette sarga = cmdMent->palette();
    sarga.setColor(QPalette::Button, QColor(0xC0, 0xC0, 0x00));
    cmdMent->setPalette(sarga);
    cmdMent->setAutoFillBackground(true);
    ui::setGeometryTwips(cmdMent, 4320, 1920, 1575, 375);

    cmdreszl = gomb("cmdreszl", QStringLiteral("&Új adatbázis"), this);
    ui::setGeometryTwips(cmdreszl, 4560, 2550, 1305, 405);

    const QFont arial = betutipus(QStringLiteral("Arial"), 8.25, true);
    Frame1 = new QGroupBox(QStringLiteral("Új adatbázis"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFont(arial);
    ui::setGeometryTwips(Frame1, 90, 2460, 5745, 2265);

    labnet = new QLabel(QStringLiteral("Adatbázis neve:"), Frame1);
    labnet->setObjectName(QStringLiteral("labnet"));
    labnet->adjustSize();
    labnet->move(ui::twipsToPixelsX(480), ui::twipsToPixelsY(360));
    txtabname = new QLineEdit(Frame1);
    txtabname->setObjectName(QStringLiteral("txtabname"));
    txtabname->setMaxLength(63);
    ui::setGeometryTwips(txtabname, 2370, 300, 3135, 315);
    txtabname->installEventFilter(this);
    chkalap = new QCheckBox(QStringLiteral("Számlatükör, napló feltöltése"), Frame1);
    chkalap->setObjectName(QStringLiteral("chkalap"));
    chkalap->setLayoutDirection(Qt::RightToLeft);
    ui::setGeometryTwips(chkalap, 480, 780, 2115, 435);
    chkalap->resize(qMax(chkalap->width(), chkalap->sizeHint().width()), chkalap->height());
    cmdstart = gomb("cmdstart", QStringLiteral("Adatbázis legenerálása"), Frame1);
    cmdstart->setFont(arial);
    cmdstart->setEnabled(false);
    ui::setGeometryTwips(cmdstart, 1680, 1260, 2415, 405);
    auto* line1 = new QFrame(Frame1);
    line1->setObjectName(QStringLiteral("Line1"));
    line1->setFrameShape(QFrame::HLine);
    line1->setLineWidth(2);
    ui::setGeometryTwips(line1, 60, 1830, 5610, 30);
    Label1 = new QLabel(QStringLiteral("Állapojelző feliratok"), Frame1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    ui::setGeometryTwips(Label1, 210, 1920, 5355, 285);
    Combo1 = new QComboBox(Frame1);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setVisible(false);
    ui::setGeometryTwips(Combo1, 5400, 1410, 495, 315);

    // Over the frame's border, as designed.
    cmdreszl->raise();
    setHeight(kOsszecsukva);
    if (QScreen* s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    connect(lstzumerakab, &QListWidget::currentRowChanged, this, &frmabvalaszt::listaKattintas);
    connect(lstzumerakab, &QListWidget::itemClicked, this, &frmabvalaszt::listaKattintas);
    connect(txtzumerakab, &trusol::uctlTrusol::ErtekValtozott, this, &frmabvalaszt::ertekValtozott);
    connect(cmdOK, &QPushButton::clicked, this, &frmabvalaszt::ujraKapcsolodas);
    connect(cmdmegsem, &QPushButton::clicked, this, &frmabvalaszt::megsem);
    connect(cmdFrissit, &QPushButton::clicked, this, &frmabvalaszt::ablistafrissites);
    connect(cmdMent, &QPushButton::clicked, this, &frmabvalaszt::mentes);
    connect(cmdreszl, &QPushButton::clicked, this, &frmabvalaszt::reszletek);
    connect(txtabname, &QLineEdit::textChanged, this, &frmabvalaszt::nevValtozott);
    connect(cmdstart, &QPushButton::clicked, this, &frmabvalaszt::generalas);

    betoltes();
}

void frmabvalaszt::setHeight(int twips)
{
    magassag_ = twips;
    setFixedSize(ui::twipsToPixelsX(kSzelesseg), ui::twipsToPixelsY(twips - kKeret));
}

bool frmabvalaszt::nevSzabaly(const QString& nev, const QStringList& lista)
{
    if (nev.isEmpty())
        return false;
    for (const QChar c : nev)
        if (!betu(c))
            return false;
    for (const QString& l : lista)
        if (l.compare(nev, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

QStringList frmabvalaszt::listaElemek() const
{
    QStringList out;
    for (int i = 0; i < lstzumerakab->count(); ++i)
        out << lstzumerakab->item(i)->text();
    return out;
}

QString frmabvalaszt::kivalasztott() const
{
    const int i = lstzumerakab->currentRow();
    return i >= 0 && lstzumerakab->item(i)->isSelected() ? lstzumerakab->item(i)->text() : QString();
}

void frmabvalaszt::betoltes()
{
    labVerzio->setText(QStringLiteral("Verzió: ") + foVerzio());
    voltRestore = false;

    Vidrol::Allapot& s = Vidrol::allapot();
    ado::Connection* cn = s.AktKapcsolat;
    // SQLite's server is this computer's own data folder.
    const bool helyi = cn && (cn->driver().isEmbedded() ||
                              cn->dataSource().compare(s.GepNev, Qt::CaseInsensitive) == 0);
    cmdMent->setVisible(helyi);

    ablistafrissites();

    const QString nyelv = s.AktNyelv.toUpper();
    if (nyelv == QLatin1String("EN") || nyelv == QLatin1String("DE")) {
        cmdmegsem->setText(QStringLiteral("&Cancel"));
        cmdFrissit->setText(QStringLiteral("&Reload"));
        cmdreszl->setText(nyelv == QLatin1String("EN") ? QStringLiteral("&New database") : QStringLiteral("&Neu database"));
        setWindowTitle(nyelv == QLatin1String("EN") ? QStringLiteral("Please choose database") : QStringLiteral("Bitte whalen"));
    }
}

void frmabvalaszt::ablistafrissites()
{
    ui::BusyCursor h;
    Vidrol::Allapot& s = Vidrol::allapot();
    ado::Connection* cn = s.AktKapcsolat;
    if (!cn || !cn->isOpen())
        return;
    ado::Recordset rs;
    try {
        const QString szerver = cn->dataSource();
        rs = cn->call(QStringLiteral("listzumerak"), ado::positional({szerver})).value(0);
        if constexpr (kTelepitoBekapcsolva) {
            if (szerver.compare(s.GepNev, Qt::CaseInsensitive) == 0) {
                MuveletNaplo naplo(this);
                rs = telepites(*adminTelepitoSzerver(*cn), naplo, rs, foVerzio(), Vidrol::programMappa());
            }
        }
    } catch (...) {
        return;
    }
    muveletAblakBezarasa();

    lstzumerakab->clear();
    const QString mentett = settings::get(beallitasProgram(), kSection, kKulcs).trimmed();
    int valasztott = -1;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QString nev = rs.field(QStringLiteral("DATABASE_NAME")).toString();
        if (nev.compare(kEtalon, Qt::CaseInsensitive) == 0)
            continue;
        lstzumerakab->addItem(nev);
        if (!mentett.isEmpty() && nev.trimmed().compare(mentett, Qt::CaseInsensitive) == 0)
            valasztott = lstzumerakab->count() - 1;
    }
    if (valasztott >= 0) {
        lstzumerakab->setCurrentRow(valasztott);
        listaKattintas();
    }
}

void frmabvalaszt::listaKattintas()
{
    const bool van = lstzumerakab->currentRow() >= 0;
    cmdOK->setEnabled(van);
    cmdMent->setEnabled(van);
}

void frmabvalaszt::ertekValtozott()
{
    cmdOK->setEnabled(!txtzumerakab->Text().isEmpty() || lstzumerakab->count() > 0);
}

void frmabvalaszt::ujraKapcsolodas()
{
    Vidrol::Allapot& s = Vidrol::allapot();
    ado::Connection* cn = s.AktKapcsolat;
    if (!cn)
        return;
    const QString elozo = cn->databaseName();
    const QString jelszo = cn->providerProperty(QStringLiteral("Password")).toString();
    if (!jelszo.isEmpty())
        s.AktJelszo = jelszo;
    const QString gepelt = txtzumerakab->Text().trimmed();
    const QString cel = gepelt.isEmpty() ? kivalasztott() : gepelt;
    try {
        cn->close();
        cn->setConnectionString(s.AktConstring);
        cn->setProviderProperty(QStringLiteral("Initial Catalog"), cel);
        settings::save(beallitasProgram(), kSection, kKulcs, kivalasztott());
        if (!s.AktJelszo.isEmpty())
            cn->setProviderProperty(QStringLiteral("Password"), s.AktJelszo);
        cn->open();
        Vidrol::cegMegnyitas(*cn);
    } catch (...) {
        const QString leiras = ui::currentErrorDescription();
        const QString reszletek = ui::currentErrorDetail();
        // Back on the database it was on, so the program can go on.
        try {
            cn->close();
            cn->setConnectionString(s.AktConstring);
            if (!elozo.isEmpty())
                cn->setProviderProperty(QStringLiteral("Initial Catalog"), elozo);
            cn->open();
        } catch (...) {
        }
        ui::error(QStringLiteral("A(z) \"%1\" adatbázishoz nem sikerült kapcsolódni.\n%2").arg(cel, leiras),
                  QStringLiteral("Hiba történt"), this, reszletek);
        return;
    }
    accept();
    close();
}

void frmabvalaszt::megsem()
{
    reject();
}

void frmabvalaszt::reject()
{
    if (ado::Connection* cn = Vidrol::allapot().AktKapcsolat) {
        cn->close();
        try {
            cn->setProviderProperty(QStringLiteral("Initial Catalog"), QString());
        } catch (...) {
        }
    }
    // Unloads: hidden and deleted.
    QDialog::reject();
    close();
}

void frmabvalaszt::mentes()
{
    const QString eszkoz = QStringLiteral("frmBackup");
    Vidrol::Allapot& s = Vidrol::allapot();
    ado::Connection* cn = s.AktKapcsolat;
    if (!cn)
        return;
    if (!tools::hasTool(eszkoz)) {
        ui::info(tools::notAvailableText(eszkoz), QStringLiteral("Üzenet"), this);
        return;
    }
    // The backup dialog works on the server itself, as from the main window.
    const QString munka = cn->databaseName();
    try {
        cn->close();
        cn->setConnectionString(s.AktConstring);
        cn->setProviderProperty(QStringLiteral("Initial Catalog"), QStringLiteral("master"));
        cn->open();
        QWidget* w = tools::createTool(eszkoz, this);
        ui::writeProperty(w, QStringLiteral("cnBackup"), QVariant::fromValue<QObject*>(cn));
        if (QObject* cimke = ui::findChildByName(w, QStringLiteral("AdatBazis")))
            ui::writeProperty(cimke, QStringLiteral("text"), kivalasztott());
        ui::writeProperty(w, QStringLiteral("Hivo"), QVariant::fromValue<QObject*>(this));
        tools::showModal(w);
    } catch (...) {
        ui::error(ui::currentErrorDescription(), QStringLiteral("Hiba történt"), this);
    }
    if (voltRestore) {
        megsem();
        return;
    }
    try {
        cn->close();
        cn->setConnectionString(s.AktConstring);
        cn->setProviderProperty(QStringLiteral("Initial Catalog"), munka);
        cn->open();
    } catch (...) {
        ui::error(ui::currentErrorDescription(), QStringLiteral("Hiba történt"), this);
    }
}

void frmabvalaszt::reszletek()
{
    setHeight(magassag_ < kKinyitottHatar ? kKinyitva : kOsszecsukva);
}

void frmabvalaszt::nevValtozott()
{
    cmdstart->setEnabled(nevSzabaly(txtabname->text(), listaElemek()));
}

bool frmabvalaszt::eventFilter(QObject* obj, QEvent* ev)
{
    if (obj == txtabname && (ev->type() == QEvent::FocusIn || ev->type() == QEvent::FocusOut)) {
        QPalette p = txtabname->palette();
        p.setColor(QPalette::Base, ev->type() == QEvent::FocusIn ? QColor(0xFF, 0xFF, 0xC0)
                                                                   : QApplication::palette().color(QPalette::Base));
        txtabname->setPalette(p);
    }
    return QDialog::eventFilter(obj, ev);
}

void frmabvalaszt::general(ado::Connection& cmd)
{
    SzkriptFuttato f;
    f.vegrehajt = [&cmd](const QString& sql) { cmd.execute(sql); };
    f.allapot = [this](const QString& t) { Label1->setText(t); };
    f.esemenyek = [] { QApplication::processEvents(); };
    f.hiba = [](const QString& forras, const QString& leiras, const QString& parancs, const QString& reszletek) {
        hibaParanccsal(forras, leiras, parancs, reszletek);
    };
    f.alapadatok = chkalap->isChecked();
    f.maiNap = cmd.dialect().currentDate();
    f.futtat(generaloSzkript(cmd));
}

void frmabvalaszt::generalas()
{
    Vidrol::Allapot& s = Vidrol::allapot();
    ado::Connection* cn = s.AktKapcsolat;
    if (!cn)
        return;
    const QString nev = txtabname->text();
    std::optional<ui::BusyCursor> busy(std::in_place);
    cmdstart->setEnabled(false);
    Label1->setText(QStringLiteral("...folyamatban van"));
    try {
        {
            auto master = cn->connectionTo(QStringLiteral("master"));
            master->open();
            Label1->setText(QStringLiteral("Adatbázis generálása"));
            QApplication::processEvents();
            server::admin::createEmptyDatabase(*master, nev);
        }
        auto uj = cn->connectionTo(nev);
        uj->open();
        Label1->setText(QStringLiteral("Adatbázis generáló script beolvasása"));
        QApplication::processEvents();
        general(*uj);
        uj.reset();
        Label1->setText(QStringLiteral("Az adatbázis generálása befejeződött!"));
        txtabname->clear();
        cmdstart->setEnabled(false);
        ablistafrissites();
        busy.reset();
    } catch (...) {
        busy.reset();
        QString forras = QStringLiteral("frmabvalaszt");
        try {
            throw;
        } catch (const ado::Error& e) {
            if (!e.source().isEmpty())
                forras = e.source();
        } catch (...) {
        }
        hibauzenet(forras, ui::currentErrorDescription(), ui::currentErrorDetail());
    }
}

} // namespace tools
