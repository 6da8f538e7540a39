#include "frmExcelImport.h"

#include "ToolForms.h"

#include "main_program/ProcessState.h"
#include "platform/ado/Connection.h"
#include "platform/settings/Settings.h"
#include "platform/trusol/uctlTrusol.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/FixedBorder.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"
#include "procedures/MealTicket.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QUrl>

namespace tools {

namespace {

frmExcelImport::FajlValaszto& fajlValaszto()
{
    static frmExcelImport::FajlValaszto v;
    return v;
}

frmExcelImport::Megnyito& megnyito()
{
    static frmExcelImport::Megnyito m;
    return m;
}

bool alapMegnyito(const QString& program, const QString& fajl)
{
    const QFileInfo fi(program);
    if (!program.isEmpty() && fi.isFile() && fi.isExecutable() && QProcess::startDetached(program, {fajl}))
        return true;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(fajl));
}

QPushButton* kepesGomb(QWidget* parent, const char* nev, QStyle::StandardPixmap kep, const QString& leiras)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(nev));
    b->setIcon(parent->style()->standardIcon(kep));
    b->setIconSize(QSize(24, 24));
    b->setToolTip(leiras);
    b->setAccessibleName(leiras);
    b->setAutoDefault(false);
    return b;
}

} // namespace

frmExcelImport::frmExcelImport(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmExcelImport"));
    setWindowTitle(QStringLiteral("Ügyféltörzs importálása..."));
    ui::setFixedBorder(this);
    setAttribute(Qt::WA_DeleteOnClose);

    Label1 = new QLabel(QStringLiteral("Válassza ki az ügyfelek listáját tartalmazó EXCEL fájlt:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont vastag = Label1->font();
    vastag.setBold(true);
    Label1->setFont(vastag);

    txtPath = new trusol::uctlTrusol(this);
    txtPath->setObjectName(QStringLiteral("txtPath"));
    txtPath->setU_tipus(QStringLiteral("s"));
    txtPath->setU_hossz(200);
    QFont fix = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fix.setBold(true);
    txtPath->setFont(fix);
    txtPath->setMinimumWidth(txtPath->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 60);

    cmdTalloz = kepesGomb(this, "cmdTalloz", QStyle::SP_DirOpenIcon, QStringLiteral("Tallózás (Alt+L)"));
    cmdImport = kepesGomb(this, "cmdImport", QStyle::SP_DialogApplyButton, QStringLiteral("Importálás (Alt+I)"));
    cmdImport->setEnabled(false);
    Label2 = new QLabel(QStringLiteral("Az EXCEL fájl előírt formátuma:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    cmdMegnez = new QPushButton(QStringLiteral("&Megtekint"), this);
    cmdMegnez->setObjectName(QStringLiteral("cmdMegnez"));
    cmdMegnez->setFont(vastag);
    cmdMegnez->setAutoDefault(false);

    auto* lay = new QGridLayout(this);
    lay->addWidget(Label1, 0, 0, 1, 3);
    lay->addWidget(txtPath, 1, 0);
    lay->addWidget(cmdTalloz, 1, 1);
    lay->addWidget(cmdImport, 1, 2);
    lay->addWidget(Label2, 2, 0, Qt::AlignRight);
    lay->addWidget(cmdMegnez, 2, 1, 1, 2);
    lay->setSizeConstraint(QLayout::SetFixedSize);

    connect(txtPath, &trusol::uctlTrusol::ErtekValtozott, this, &frmExcelImport::ertekValtozott);
    connect(cmdTalloz, &QPushButton::clicked, this, &frmExcelImport::talloz);
    connect(cmdImport, &QPushButton::clicked, this, &frmExcelImport::importalas);
    connect(cmdMegnez, &QPushButton::clicked, this, &frmExcelImport::megtekint);

    // Key preview: the form sees the keys before its controls.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

std::optional<QString> frmExcelImport::uzenet(const QString& leiras)
{
    using namespace mealticket::importerror;
    static const struct {
        const char* kulcs;
        const char* szoveg;
    } tabla[] = {
        {kDuplicate, "Az EXCEL fájlban lévő ügyfélkód már létezik!"},
        {kNoPath, "Adja meg az EXCEL fájl elérési útját!"},
        {kNotFound, "A megadott elérési úton nem található az EXCEL fájl!"},
        {kFormat, "Az Excel fájl formátuma nem megfelelő!"},
        {kPriceType, "Nem megfelelő árfajta kód van megadva az Excel fájlban!"},
    };
    for (const auto& sor : tabla)
        if (leiras.contains(QString::fromUtf8(sor.kulcs), Qt::CaseSensitive))
            return QString::fromUtf8(sor.szoveg);
    return std::nullopt;
}

void frmExcelImport::setFajlValaszto(FajlValaszto v)
{
    fajlValaszto() = std::move(v);
}

QString frmExcelImport::szuro()
{
    return QStringLiteral("Microsoft Excel (*.xls *.xlsx);;Minden fájl (*.*)");
}

void frmExcelImport::setMegnyito(Megnyito m)
{
    megnyito() = std::move(m);
}

QString frmExcelImport::mintaFajl()
{
    return QDir(Vidrol::programMappa()).filePath(QStringLiteral("ugyfelek.xls"));
}

void frmExcelImport::ertekValtozott()
{
    cmdImport->setEnabled(QFileInfo(txtPath->Text()).isFile());
}

void frmExcelImport::talloz()
{
    try {
        const QString cim = QStringLiteral("Ügyfél törzs(EXCEL) tallózás");
        const QString fajl = fajlValaszto() ? fajlValaszto()(this, cim, szuro())
                                            : QFileDialog::getOpenFileName(this, cim, QString(), szuro());
        if (!fajl.isEmpty())
            txtPath->setText(fajl);
    } catch (...) {
        ui::Message m;
        m.title = QStringLiteral("cmdTalloz_click()");
        m.text = ui::currentErrorDescription();
        m.icon = QMessageBox::Critical;
        ui::show(m, this);
    }
}

void frmExcelImport::importalas()
{
    ui::BusyCursor busy;
    cmdImport->setEnabled(false);
    try {
        ado::Connection* cn = Vidrol::allapot().AktKapcsolat;
        if (!cn)
            throw ado::Error(QStringLiteral("Nincs adatbázis-kapcsolat."), QStringLiteral("frmExcelImport"));
        cn->call(QStringLiteral("e_excelimport"), ado::positional({txtPath->Text()}));
    } catch (...) {
        const QString leiras = ui::currentErrorDescription();
        cmdImport->setEnabled(true);
        ui::restoreAllOverrideCursors();
        ui::Message m;
        if (const auto u = uzenet(leiras)) {
            m.title = QStringLiteral("ExcelImport");
            m.text = *u;
            m.icon = QMessageBox::Warning;
        } else {
            m.title = QStringLiteral("cmdImport_Click()");
            m.text = leiras;
            m.icon = QMessageBox::Critical;
        }
        ui::show(m, this);
        return;
    }
    cmdImport->setEnabled(true);
    ui::restoreAllOverrideCursors();
    ui::info(QStringLiteral("Az adatátvétel sikeres!"), QStringLiteral("cmdImport_Click()"), this);
}

void frmExcelImport::megtekint()
{
    const QString minta = mintaFajl();
    if (!QFileInfo(minta).isFile()) {
        ui::error(QStringLiteral("Nem található a minta munkafüzet: %1").arg(minta), QStringLiteral("Megtekintés"), this);
        return;
    }
    // A read-only copy: the shipped sample stays as it is.
    const QString mappa = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString masolat = QDir(mappa).filePath(QStringLiteral("ugyfelek-minta.xls"));
    if (QFileInfo::exists(masolat)) {
        QFile::setPermissions(masolat, QFile::ReadOwner | QFile::WriteOwner);
        QFile::remove(masolat);
    }
    if (!QDir().mkpath(mappa) || !QFile::copy(minta, masolat)) {
        ui::error(QStringLiteral("A minta munkafüzet nem másolható ide: %1").arg(masolat), QStringLiteral("Megtekintés"), this);
        return;
    }
    QFile::setPermissions(masolat, QFile::ReadOwner | QFile::ReadUser);
    const QString program =
        settings::get(QStringLiteral("Vidroldllproj"), QStringLiteral("Startup"), QStringLiteral("Excel_utvonal"));
    const bool ok = megnyito() ? megnyito()(program, masolat) : alapMegnyito(program, masolat);
    if (!ok)
        ui::info(QStringLiteral("A minta munkafüzetet nem sikerült megnyitni: nincs beállított táblázatkezelő program, és "
                                "az asztali környezet sem tudja megnyitni.\n\nA minta itt található: %1")
                     .arg(masolat),
                 QStringLiteral("Megtekintés"), this);
}

bool frmExcelImport::billentyu(QKeyEvent* ev)
{
    const Qt::KeyboardModifiers m = ev->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (m != Qt::AltModifier)
        return false;
    if (ev->key() == Qt::Key_L) {
        talloz();
        return true;
    }
    if (ev->key() == Qt::Key_I) {
        importalas();
        return true;
    }
    return false;
}

bool frmExcelImport::eventFilter(QObject* obj, QEvent* ev)
{
    if (ev->type() == QEvent::KeyPress && obj->isWidgetType() && static_cast<QWidget*>(obj)->window() == this
        && billentyu(static_cast<QKeyEvent*>(ev)))
        return true;
    return QDialog::eventFilter(obj, ev);
}

void frmExcelImport::keyPressEvent(QKeyEvent* ev)
{
    if (billentyu(ev))
        return;
    QDialog::keyPressEvent(ev);
}

VIDROL_REGISTER_TOOL(frmExcelImport);

} // namespace tools
