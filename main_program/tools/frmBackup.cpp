/*
 * A self-deleting dialog that backs up a database into a .bak file or restores one from such a
 * file, on the connection held in cnBackup, for the database named in AdatBazis. The radio buttons
 * set mod_ (0 backup, 1 restore), which decides what is visible, which buttons may be enabled, and
 * whether inditas calls mentes or visszatoltes. The folder comes from Drive1 and the MappaLista
 * Dir1, whose pathChanged reloads the .bak list File1 and the path line. The work runs under a
 * Munka guard, with progress shown through BackupProgress. A restore may move the work to a
 * connection to "master" and reopen the dialog's own connection afterwards.
 */
#include "frmBackup.h"

#include "DorKuld.h"
#include "ToolForms.h"

#include "platform/ado/Connection.h"
#include "platform/components/SqlServerValaszto.h"
#include "platform/server/Backup.h"
#include "platform/ui/ErrorDescription.h"
#include "platform/ui/FixedBorder.h"
#include "platform/ui/Members.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStorageInfo>
#include <QStyle>
#include <QVBoxLayout>
#include <optional>

namespace tools {

namespace {

// Windows colour values &H00bbggrr&.
QColor vbSzin(quint32 bgr)
{
    // The low byte is red and the third byte is blue: vbSzin(0x0000ff) gives red 255, green 0,
    // blue 0.
    return QColor(int(bgr & 0xff), int((bgr >> 8) & 0xff), int((bgr >> 16) & 0xff));
}

const QColor kHatter = vbSzin(0x004040);
const QColor kMentesSzin = vbSzin(0x004000);
const QColor kVisszaSzin = vbSzin(0x000040);

void hatter(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(p);
    // Without autofill, a child widget does not paint its palette's Window colour.
    w->setAutoFillBackground(true);
}

} // namespace

MappaLista::MappaLista(QWidget* parent) : QListWidget(parent)
{
    connect(this, &QListWidget::itemActivated, this, &MappaLista::belep);
}

// pathChanged is emitted on every call, also for the same folder. The ".." row is left out only at
// a filesystem root.
void MappaLista::setPath(const QString& path)
{
    const QDir d(path);
    path_ = QDir::cleanPath(d.absolutePath());
    clear();
    if (!d.isRoot())
        addItem(QStringLiteral(".."));
    for (const QString& sub : d.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
        addItem(sub);
    emit pathChanged(path_);
}

void MappaLista::belep(QListWidgetItem* item)
{
    if (!item)
        return;
    QDir d(path_);
    // cd and cdUp return false for a folder that cannot be entered, and the list then stays as it
    // is.
    if (item->text() == QLatin1String("..") ? d.cdUp() : d.cd(item->text()))
        setPath(d.absolutePath());
}

frmBackup::frmBackup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Adatbázis mentés-visszatöltés"));
    ui::setFixedBorder(this);
    ui::setWithoutMinimise(this);
    setAttribute(Qt::WA_DeleteOnClose);
    hatter(this, kHatter);

    auto cimke = [this](const char* nev, const QString& szoveg) {
        auto* l = new QLabel(szoveg, this);
        l->setObjectName(QString::fromLatin1(nev));
        return l;
    };
    auto* utasitas = cimke("Label1", QStringLiteral("Kérem válassza ki, hogy milyen elérési úton szeretné menteni az "
                                                    "adatokat, valamint adja meg a mentés nevét."));
    utasitas->setWordWrap(true);
    auto* celCimke = cimke("Label2", QStringLiteral("Céladatbázis:"));
    AdatBazis = cimke("AdatBazis", QString());
    QFont vastag = AdatBazis->font();
    vastag.setBold(true);
    AdatBazis->setFont(vastag);

    const char* modok[2] = {"&Mentés", "&Visszatöltés"};
    const QColor szinek[2] = {kMentesSzin, kVisszaSzin};
    for (int i = 0; i < 2; ++i) {
        optval[i] = new QRadioButton(QString::fromUtf8(modok[i]), this);
        optval[i]->setObjectName(QStringLiteral("optval"));
        // Both buttons share one object name, and the Index property tells them apart.
        optval[i]->setProperty("Index", i);
        hatter(optval[i], szinek[i]);
        // A button fills its background with the button colour: its own
        // colour here, under its light caption.
        optval[i]->setBackgroundRole(QPalette::Window);
        // clicked comes only from the operator, not from setChecked, which is why the load below
        // calls modValtas(0) itself.
        connect(optval[i], &QRadioButton::clicked, this, [this, i] { modValtas(i); });
    }

    fra = new QFrame(this);
    fra->setObjectName(QStringLiteral("fra"));
    fra->setFrameShape(QFrame::StyledPanel);
    Drive1 = new QComboBox(fra);
    Drive1->setObjectName(QStringLiteral("Drive1"));
    Dir1 = new MappaLista(fra);
    Dir1->setObjectName(QStringLiteral("Dir1"));
    File1 = new QListWidget(fra);
    File1->setObjectName(QStringLiteral("File1"));
    File1->setSelectionMode(QAbstractItemView::SingleSelection);
    labmentes = new QLabel(QStringLiteral("Mentés &neve:"), fra);
    labmentes->setObjectName(QStringLiteral("labmentes"));
    txtMentes = new QLineEdit(fra);
    txtMentes->setObjectName(QStringLiteral("txtMentes"));
    // Twenty characters, the length the file list's minimum width is sized for.
    txtMentes->setMaxLength(20);
    // Keys are filtered in eventFilter before the field sees them.
    txtMentes->installEventFilter(this);
    labmentes->setBuddy(txtMentes);
    labki = new QLabel(QStringLiteral(".bak"), fra);
    labki->setObjectName(QStringLiteral("labki"));
    labElerut = new QLabel(fra);
    labElerut->setObjectName(QStringLiteral("labElerut"));
    labElerut->setWordWrap(true);
    cmdAktiv = new QPushButton(QStringLiteral("Mentés &indítása"), fra);
    cmdAktiv->setObjectName(QStringLiteral("cmdAktiv"));
    // Stays off until nevValtozott has a name in backup mode, or fajlKattintas has a selected file
    // in restore mode.
    cmdAktiv->setEnabled(false);
    cmdAktiv->setAutoDefault(false);
    cmdKuld = new QPushButton(QStringLiteral("&Küldés a Dorn-Vek-nak"), fra);
    cmdKuld->setObjectName(QStringLiteral("cmdKuld"));
    cmdKuld->setEnabled(false);
    cmdKuld->setAutoDefault(false);
    pb1 = new QProgressBar(fra);
    pb1->setObjectName(QStringLiteral("pb1"));
    pb1->setRange(0, 100);
    pb1->hide();

    auto* nevSor = new QHBoxLayout;
    nevSor->addWidget(txtMentes);
    nevSor->addWidget(labki);
    auto* fl = new QGridLayout(fra);
    fl->addWidget(Drive1, 0, 0);
    fl->addWidget(Dir1, 1, 0, 4, 1);
    fl->addWidget(File1, 0, 1, 5, 1);
    fl->addWidget(labmentes, 0, 2);
    fl->addLayout(nevSor, 1, 2);
    fl->addWidget(cmdAktiv, 3, 2);
    fl->addWidget(cmdKuld, 4, 2);
    fl->addWidget(labElerut, 5, 0, 1, 3);
    fl->addWidget(pb1, 6, 0, 1, 3);
    fl->setRowStretch(2, 1);
    // The file list is wide enough for a backup's whole name (20
    // characters and ".bak").
    File1->setMinimumWidth(File1->fontMetrics().averageCharWidth() * 26 + 2 * File1->frameWidth()
                           + File1->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    auto* modSor = new QHBoxLayout;
    modSor->addWidget(optval[0]);
    modSor->addWidget(optval[1]);
    modSor->addStretch();
    modSor->addWidget(celCimke);
    modSor->addWidget(AdatBazis);
    auto* lay = new QVBoxLayout(this);
    lay->addWidget(utasitas);
    lay->addLayout(modSor);
    lay->addWidget(fra);
    setFixedSize(ui::twipsToPixelsX(9000), ui::twipsToPixelsY(6000));

    connect(Dir1, &MappaLista::pathChanged, this, [this] { mappaValtozott(); });
    connect(File1, &QListWidget::itemClicked, this, [this] { fajlKattintas(); });
    // currentItemChanged can also come with no item; only a real item updates the path line and
    // the buttons.
    connect(File1, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* cur) {
        if (cur)
            fajlKattintas();
    });
    connect(txtMentes, &QLineEdit::textChanged, this, [this] { nevValtozott(); });
    // activated is sent only on the operator's choice, so setCurrentIndex at load does not move
    // Dir1, and the load sets the folder itself.
    connect(Drive1, &QComboBox::activated, this, &frmBackup::meghajtoValtas);
    connect(cmdAktiv, &QPushButton::clicked, this, &frmBackup::inditas);
    connect(cmdKuld, &QPushButton::clicked, this, &frmBackup::kuldes);

    // Load: backup mode, the path line at the current folder, then the
    // backup folder (made when missing) as the folder list's folder.
    optval[0]->setChecked(true);
    modValtas(0);
    labElerut->setText(QDir::currentPath());
    const QString mappa = mentesMappa();
    // mkpath creates the backup folder with any missing parents, and does nothing when it already
    // exists.
    QDir().mkpath(mappa);
    // The drive list holds the roots of ready volumes. The backup folder's own root is added if it
    // is not among them, and it is made current.
    const QString gyoker = QStorageInfo(mappa).rootPath();
    for (const QStorageInfo& s : QStorageInfo::mountedVolumes())
        if (s.isValid() && s.isReady() && Drive1->findText(s.rootPath()) < 0)
            Drive1->addItem(s.rootPath());
    if (Drive1->findText(gyoker) < 0 && !gyoker.isEmpty())
        Drive1->addItem(gyoker);
    Drive1->setCurrentIndex(Drive1->findText(gyoker));
    Dir1->setPath(mappa);
}

QString frmBackup::mentesMappa()
{
    return QDir(components::valaszto::alapAdatmappa()).filePath(QStringLiteral("Mentes"));
}

QString frmBackup::utvonal(const QString& mappa, const QString& nev)
{
    // Joins without doubling the slash: ("/m", "a.bak") gives "/m/a.bak", and ("/", "a.bak") gives
    // "/a.bak".
    return mappa.endsWith(u'/') ? mappa + nev : mappa + u'/' + nev;
}

// The character is lower-cased before the test, so "A" passes as "a" while "á" lies outside a–z
// and is refused. Character 8 passes, so backspace is never blocked here.
bool frmBackup::engedettKarakter(QChar c)
{
    const QChar k = c.toLower();
    return c == QChar(8) || k == u'-' || (k >= u'0' && k <= u'9') || (k >= u'a' && k <= u'z');
}

bool frmBackup::eventFilter(QObject* obj, QEvent* ev)
{
    // Returning true swallows the key. Keys with Ctrl or Alt pass so shortcuts such as paste work,
    // and their text is filtered later in nevValtozott.
    if (obj == txtMentes && ev->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(ev);
        const QString t = k->text();
        // Keys without a character (arrows, Delete, Home ...) are not key presses of the field.
        if (t.isEmpty() || k->key() == Qt::Key_Delete || k->key() == Qt::Key_Backspace)
            return false;
        if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            return false;
        for (const QChar c : t)
            if (!engedettKarakter(c))
                return true;
    }
    return QDialog::eventFilter(obj, ev);
}

void frmBackup::szinez(int index)
{
    hatter(fra, index == 0 ? kMentesSzin : kVisszaSzin);
}

void frmBackup::modValtas(int index)
{
    mod_ = index;
    const bool vissza = index == 1;
    // File1 is visible only when restoring; the name field, its label and the ".bak" suffix only
    // when backing up.
    File1->setVisible(vissza);
    labmentes->setVisible(!vissza);
    txtMentes->setVisible(!vissza);
    labki->setVisible(!vissza);
    if (vissza)
        fajlokBeolvasasa();
    cmdAktiv->setText(vissza ? QStringLiteral("Visszatöltés &indítása") : QStringLiteral("Mentés &indítása"));
    szinez(index);
}

void frmBackup::fajlokBeolvasasa()
{
    // Signals are blocked so refilling the list does not run fajlKattintas. A selected file is
    // selected again by name if it still exists.
    const QSignalBlocker b(File1);
    const QString kijelolt = File1->currentItem() && File1->currentItem()->isSelected() ? File1->currentItem()->text()
                                                                                        : QString();
    File1->clear();
    const QStringList fajlok =
        QDir(Dir1->path()).entryList({QStringLiteral("*.bak")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    File1->addItems(fajlok);
    if (!kijelolt.isEmpty())
        if (const auto talalt = File1->findItems(kijelolt, Qt::MatchExactly); !talalt.isEmpty())
            File1->setCurrentItem(talalt.first());
}

void frmBackup::mappaValtozott()
{
    labElerut->setText(Dir1->path());
    {
        const QSignalBlocker b(File1);
        // The list is emptied first, so fajlokBeolvasasa finds no selection to keep. After a
        // folder change no file is selected and, in restore mode, both buttons go off.
        File1->clear();
    }
    fajlokBeolvasasa();
    if (mod_ == 1) {
        const bool van = File1->currentItem() && File1->currentItem()->isSelected();
        cmdAktiv->setEnabled(van);
        cmdKuld->setEnabled(van);
    }
}

void frmBackup::fajlKattintas()
{
    QListWidgetItem* f = File1->currentItem();
    labElerut->setText(utvonal(Dir1->path(), f ? f->text() : QString()));
    // Starting and sending need restore mode and a selected file; outside restore mode both
    // buttons go off.
    const bool en = mod_ == 1 && f && f->isSelected();
    cmdAktiv->setEnabled(en);
    cmdKuld->setEnabled(en);
}

void frmBackup::nevValtozott()
{
    // Pasted text is filtered as typed text is: nothing else reaches a path.
    QString nev = txtMentes->text();
    // Character 8 is removed here although engedettKarakter lets it through, since it only stands
    // for the backspace key. Setting the cleaned text raises textChanged again, and that second
    // run updates the path line and the button.
    nev.removeIf([](QChar c) { return !engedettKarakter(c) || c == QChar(8); });
    if (nev != txtMentes->text()) {
        txtMentes->setText(nev);
        return;
    }
    labElerut->setText(utvonal(Dir1->path(), nev) + labki->text());
    cmdAktiv->setEnabled(!nev.isEmpty() && mod_ == 0);
}

void frmBackup::meghajtoValtas(int index)
{
    const QString gyoker = Drive1->itemText(index);
    if (!gyoker.isEmpty())
        Dir1->setPath(gyoker);
}

void frmBackup::BackupCompleted(const QString&)
{
    ui::info(QStringLiteral("Az adatbázis mentése sikeres volt!"), QStringLiteral("Rendben"), this);
}

void frmBackup::BackupProgress(const QString&, int szazalek)
{
    pb1->show();
    pb1->setValue(szazalek);
    // Pending window events are processed so the bar repaints during the work; at 100 the bar is
    // hidden.
    QCoreApplication::processEvents();
    if (szazalek == 100)
        pb1->hide();
}

void frmBackup::RestoreCompleted(const QString&)
{
    ui::info(QStringLiteral("Az adatbázis visszatöltése sikeres volt!\nA program visszalép a verziók igazításához!"),
             QStringLiteral("Rendben"), this);
    try {
        // The voltRestore property tells Hivo that a restore happened; an error from writing it is
        // swallowed.
        if (Hivo)
            ui::writeProperty(Hivo, QStringLiteral("voltRestore"), true);
    } catch (...) {
        // An opener without the member (the main window) is not told.
    }
}

void frmBackup::RestoreProgress(const QString& uzenet, int szazalek)
{
    BackupProgress(uzenet, szazalek);
}

namespace {

// The working controls are off and the pointer busy while the work runs;
// the progress procedures let window events through.
class Munka {
public:
    // Disables the frame and sets a busy cursor for the guard's lifetime. vege restores both only
    // once: early when called, otherwise on destruction.
    explicit Munka(QWidget* fra) : fra_(fra)
    {
        fra_->setEnabled(false);
        busy_.emplace();
    }
    ~Munka() { vege(); }
    void vege()
    {
        if (done_)
            return;
        done_ = true;
        busy_.reset();
        if (fra_)
            fra_->setEnabled(true);
    }

private:
    // A QPointer, so vege skips a frame that was destroyed while events were being processed.
    QPointer<QWidget> fra_;
    bool done_ = false;
    std::optional<ui::BusyCursor> busy_;
};

} // namespace

void frmBackup::inditas()
{
    auto* cn = qobject_cast<ado::Connection*>(cnBackup);
    const QString adatbazis = AdatBazis->text().trimmed();
    // Both a Connection in cnBackup and a non-blank database name are required before either mode
    // runs.
    if (!cn || adatbazis.isEmpty()) {
        ui::error(QStringLiteral("Nincs megadva a mentendő adatbázis vagy a kapcsolat."), QStringLiteral("Hiba!"), this);
        return;
    }
    if (mod_ == 0)
        mentes(*cn, adatbazis);
    else
        visszatoltes(*cn, adatbazis);
}

void frmBackup::mentes(ado::Connection& cn, const QString& adatbazis)
{
    const QString nev = txtMentes->text();
    if (nev.isEmpty())
        return;
    const QString cel = QDir(Dir1->path()).filePath(nev + labki->text());
    // An existing file of that name is overwritten only after the operator agrees.
    if (QFileInfo::exists(cel)
        && !ui::ask(QStringLiteral("Ebben a mappában már van %1 nevű mentés. Felülírja?").arg(nev + labki->text()),
                    QStringLiteral("Kérdés"), this))
        return;
    Munka munka(fra);
    try {
        server::admin::backup(cn, adatbazis, cel, [this](int p) { BackupProgress(QString(), p); });
    } catch (...) {
        pb1->hide();
        munka.vege();
        // The file list is reloaded after a failure as after a success, so it shows what the
        // folder now holds.
        fajlokBeolvasasa();
        ui::error(ui::currentErrorDescription(), QStringLiteral("Hiba!"), this);
        return;
    }
    pb1->hide();
    munka.vege();
    fajlokBeolvasasa();
    BackupCompleted(QString());
}

void frmBackup::visszatoltes(ado::Connection& cn, const QString& adatbazis)
{
    QListWidgetItem* f = File1->currentItem();
    if (!f || !f->isSelected())
        return;
    const QString forras = QDir(Dir1->path()).filePath(f->text());
    // The file is checked before anything changes (the whole of it, which
    // takes a while), the question comes after.
    server::admin::BackupInfo ellenorzott;
    try {
        // This guard ends with the try block, so the frame is usable again when the question is
        // asked.
        Munka ellenorzes(fra);
        ellenorzott = server::admin::checkBackup(cn, forras, adatbazis);
    } catch (...) {
        ui::error(ui::currentErrorDescription(), QStringLiteral("Hiba!"), this);
        return;
    }
    QString elo;
    try {
        // A failure leaves elo empty, and visszatoltesKerdes then adds no warning about another
        // company.
        elo = server::admin::companyName(cn, adatbazis);
    } catch (...) {
        // Without the live name the question names the backup's alone.
    }
    if (!ui::ask(visszatoltesKerdes(adatbazis, f->text(), ellenorzott.company, ellenorzott.made, elo),
                 QStringLiteral("Kérdés"), this))
        return;
    Munka munka(fra);
    // When the dialog's own connection is on the database, the work runs on
    // one to "master" and the dialog's connection is closed meanwhile.
    std::unique_ptr<ado::Connection> sajat;
    ado::Connection* master = &cn;
    // True when cn is open on the target database itself, with the name compared
    // case-insensitively; only then does the work move to master.
    const bool rajta = cn.isOpen() && !cn.isMaster() && cn.databaseName().compare(adatbazis, Qt::CaseInsensitive) == 0;
    // The dialog's connection back on the database; what stops it is told
    // with what the work said.
    const auto ujranyitas = [&]() -> QString {
        // The master connection is dropped first, and cn is reopened only if this function closed
        // it.
        sajat.reset();
        if (!rajta || cn.isOpen())
            return QString();
        try {
            cn.open();
        } catch (...) {
            return QStringLiteral("A(z) %1 adatbázis kapcsolata nem nyitható meg újra: %2\nLépjen ki a programból, "
                                  "és indítsa újra!")
                .arg(adatbazis, ui::currentErrorDescription());
        }
        return QString();
    };
    try {
        if (rajta) {
            // The master connection is opened before cn is closed, so a failure to reach master
            // leaves cn open and untouched.
            sajat = cn.connectionTo(QStringLiteral("master"));
            sajat->open();
            cn.close();
            master = sajat.get();
        }
        server::admin::restore(*master, adatbazis, forras, ellenorzott, [this](int p) { RestoreProgress(QString(), p); });
    } catch (...) {
        pb1->hide();
        munka.vege();
        const QString hiba = ui::currentErrorDescription();
        // Any reopening error is appended to the restore's error, so both appear in one message.
        const QString nyitas = ujranyitas();
        ui::error(nyitas.isEmpty() ? hiba : hiba + QStringLiteral("\n\n") + nyitas, QStringLiteral("Hiba!"), this);
        return;
    }
    // cn is reopened before the success message, and any reopening problem is reported after that
    // message.
    const QString nyitas = ujranyitas();
    pb1->hide();
    munka.vege();
    RestoreCompleted(QString());
    if (!nyitas.isEmpty())
        ui::error(nyitas, QStringLiteral("Hiba!"), this);
}

QString frmBackup::visszatoltesKerdes(const QString& adatbazis, const QString& fajl, const QString& mentettCeg,
                                      const QDateTime& keszult, const QString& eloCeg)
{
    QString k = QStringLiteral("A(z) %1 adatbázis jelenlegi adatai helyére a(z) %2 mentés tartalma kerül.\n")
                    .arg(adatbazis, fajl);
    // Example: company "  X " and an invalid time give "A mentés cége: "X"; a mentés ideje:
    // ismeretlen.", and a live company other than the backup's adds a warning line.
    k += QStringLiteral("A mentés cége: %1; a mentés ideje: %2.\n")
             .arg(mentettCeg.trimmed().isEmpty() ? QStringLiteral("(nincs megadva)") : u'"' + mentettCeg.trimmed() + u'"',
                  keszult.isValid() ? keszult.toString(QStringLiteral("yyyy.MM.dd. HH:mm")) : QStringLiteral("ismeretlen"));
    if (!eloCeg.trimmed().isEmpty() && eloCeg.trimmed() != mentettCeg.trimmed())
        k += QStringLiteral("Figyelem: a mentés egy másik cégé! A jelenlegi cég: \"%1\", az ő adatai vesznek el.\n")
                 .arg(eloCeg.trimmed());
    return k + QStringLiteral("Folytatja?");
}

void frmBackup::kuldes()
{
    QListWidgetItem* f = File1->currentItem();
    const QString fajl = utvonal(Dir1->path(), f ? f->text() : QString());
    // No upload account, password or address is kept in this build.
    const qint32 eredmeny =
        createDorKuld()->DorKuld(quintptr(winId()), QString(), QString(), QString(), fajl,
                                 QStringLiteral("dornvek/UserFeltoltesek"), QString(), QString(), QString(), QString(), 0);
    // Only a positive code is reported; zero and negative results show nothing.
    if (eredmeny > 0) {
        ui::Message m;
        m.title = ui::defaultTitle();
        m.text = QStringLiteral("Hiba történt küldés közben! Hibakód: ") + QString::number(eredmeny);
        ui::show(m, this);
    }
}

VIDROL_REGISTER_TOOL(frmBackup);

} // namespace tools
