/*
 * Lets the operator pick or create a database, either in a folder on this machine or on a
 * PostgreSQL server, and yields its connection string. The valaszto helpers build connection
 * strings and open short-lived connections to the catalog named master to list or create
 * databases. SqlServerValasztoAblak loads its last settings from the registry under kulcs_, turns
 * the fields into a master connection string before each list, create or connect, and on connect
 * saves the settings and keeps kapcsolatSzoveg_. A first start switches it into a welcome mode
 * where creating a database goes straight on to connecting.
 */
#include "SqlServerValaszto.h"

#include "platform/ado/Connection.h"
#include "platform/ado/Dialect.h"
#include "platform/registry/Registry.h"
#include "platform/server/Admin.h"
#include "platform/ui/FixedBorder.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace components {

namespace valaszto {

namespace {

// Each caller closes it after one admin call; the unique_ptr frees it on every path, including
// when that call throws.
std::unique_ptr<ado::Connection> nyitas(const QString& cs)
{
    auto cn = std::make_unique<ado::Connection>();
    cn->setConnectionString(cs);
    cn->open();
    return cn;
}

} // namespace

// The default folder is a fixed subfolder of the user's writable generic data location.
QString alapAdatmappa()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Dorn-Vek"));
}

// The folder and database name go into the string as they are, unquoted.
QString sqliteKapcsolat(const QString& mappa, const QString& adatbazis)
{
    return QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=%2").arg(mappa, adatbazis);
}

QString pgKapcsolat(const QString& kiszolgalo, int port, const QString& felhasznalo, const QString& jelszo,
                    const QString& adatbazis)
{
    // A password that begins with a quote or a blank, or ends with a blank,
    // is quoted as the connection string's syntax wants (";" is refused
    // before, as the password is cut out at the next ";").
    QString jsz = jelszo;
    // For example a password " ab" (leading blank) becomes "" ab"" wrapped in quotes, and "x
    // becomes """x" in quotes; a password like a"b is left as it is.
    if (jsz.startsWith(u'"') || jsz.startsWith(u'\'') || jsz.trimmed() != jsz)
        jsz = u'"' + jsz.replace(u'"', QStringLiteral("\"\"")) + u'"';
    // %1 and %2 are filled one at a time, the port as a number, before the three strings, so Data
    // Source reads host,port, for example localhost,5432.
    return QStringLiteral("Provider=PostgreSQL;Data Source=%1,%2;Initial Catalog=%3;User ID=%4;Password=%5")
        .arg(kiszolgalo)
        .arg(port)
        .arg(adatbazis, felhasznalo, jsz);
}

// Both helpers connect to the catalog named in the given string and let ado::Error reach the
// dialog, which reports it.
QStringList adatbazisok(const QString& masterKapcsolat)
{
    auto cn = nyitas(masterKapcsolat);
    QStringList out = server::admin::databases(*cn);
    cn->close();
    return out;
}

void ujAdatbazis(const QString& masterKapcsolat, const QString& nev, const QString& vallalat, const QString& kezelo,
                 const QString& jelszo)
{
    auto cn = nyitas(masterKapcsolat);
    server::admin::createDatabase(*cn, nev, vallalat, kezelo, jelszo);
    cn->close();
}

} // namespace valaszto

namespace {

// Registry section and first-start defaults: kAlapNev fills the new database's name and
// kAlapKezelo the first operator's name.
const QString kSzekcio = QStringLiteral("SqlServerValaszto");
const QString kAlapNev = QStringLiteral("vidrol");
const QString kAlapKezelo = QStringLiteral("Rendszergazda");

// A line edit with an object name, a length cap and, for passwords, masked echo.
QLineEdit* mezo(QWidget* parent, const char* nev, int hossz, bool jelszo = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(nev));
    e->setMaxLength(hossz);
    if (jelszo)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

} // namespace

SqlServerValasztoAblak::SqlServerValasztoAblak(const QString& kulcs, QWidget* parent) : QDialog(parent), kulcs_(kulcs)
{
    setObjectName(QStringLiteral("SqlServerValaszto"));
    setWindowTitle(QStringLiteral("Adatbázis választása"));
    ui::setFixedBorder(this);
    setMinimumWidth(560);

    lblUdvozlo = new QLabel(this);
    lblUdvozlo->setObjectName(QStringLiteral("lblUdvozlo"));
    lblUdvozlo->setWordWrap(true);
    lblUdvozlo->setVisible(false);

    optBeagyazott = new QRadioButton(QStringLiteral("&Adatmappa ezen a gépen"), this);
    optBeagyazott->setObjectName(QStringLiteral("optBeagyazott"));
    optPostgres = new QRadioButton(QStringLiteral("&PostgreSQL adatbázis-kiszolgáló"), this);
    optPostgres->setObjectName(QStringLiteral("optPostgres"));
    auto* csoport = new QButtonGroup(this);
    // Button ids 0 and 1 decide which page the idClicked handler shows.
    csoport->addButton(optBeagyazott, 0);
    csoport->addButton(optPostgres, 1);

    lapMappa_ = new QWidget(this);
    lapMappa_->setObjectName(QStringLiteral("lapMappa"));
    QWidget* lapMappa = lapMappa_;
    txtMappa = mezo(lapMappa, "txtMappa", 500);
    cmdTallozas = new QPushButton(QStringLiteral("&Tallózás..."), lapMappa);
    cmdTallozas->setObjectName(QStringLiteral("cmdTallozas"));
    auto* sorMappa = new QHBoxLayout;
    sorMappa->addWidget(txtMappa, 1);
    sorMappa->addWidget(cmdTallozas);
    auto* urlapMappa = new QFormLayout(lapMappa);
    urlapMappa->setContentsMargins(0, 0, 0, 0);
    auto* lblMappa = new QLabel(QStringLiteral("Adat&mappa:"), lapMappa);
    lblMappa->setBuddy(txtMappa);
    urlapMappa->addRow(lblMappa, sorMappa);
    lapPg_ = new QWidget(this);
    lapPg_->setObjectName(QStringLiteral("lapPg"));
    QWidget* lapPg = lapPg_;
    txtKiszolgalo = mezo(lapPg, "txtKiszolgalo", 255);
    spnPort = new QSpinBox(lapPg);
    spnPort->setObjectName(QStringLiteral("spnPort"));
    // The full TCP port range; 5432 is PostgreSQL's usual port and also the fallback when loading
    // the settings.
    spnPort->setRange(1, 65535);
    spnPort->setValue(5432);
    txtFelhasznalo = mezo(lapPg, "txtFelhasznalo", 63);
    txtJelszo = mezo(lapPg, "txtJelszo", 128, true);
    auto* urlapPg = new QFormLayout(lapPg);
    urlapPg->setContentsMargins(0, 0, 0, 0);
    urlapPg->addRow(QStringLiteral("&Kiszolgáló:"), txtKiszolgalo);
    urlapPg->addRow(QStringLiteral("P&ort:"), spnPort);
    urlapPg->addRow(QStringLiteral("&Felhasználó:"), txtFelhasznalo);
    urlapPg->addRow(QStringLiteral("&Jelszó:"), txtJelszo);

    lstAdatbazisok = new QListWidget(this);
    lstAdatbazisok->setObjectName(QStringLiteral("lstAdatbazisok"));
    lstAdatbazisok->setMinimumHeight(90);
    cmdListaz = new QPushButton(QStringLiteral("Fr&issítés"), this);
    cmdListaz->setObjectName(QStringLiteral("cmdListaz"));

    grpUj = new QGroupBox(QStringLiteral("Új adatbázis létrehozása"), this);
    grpUj->setObjectName(QStringLiteral("grpUj"));
    txtUjNev = mezo(grpUj, "txtUjNev", 63);
    txtVallalat = mezo(grpUj, "txtVallalat", 100);
    txtKezelo = mezo(grpUj, "txtKezelo", 50);
    txtUjJelszo = mezo(grpUj, "txtUjJelszo", 128, true);
    txtUjJelszo2 = mezo(grpUj, "txtUjJelszo2", 128, true);
    cmdLetrehoz = new QPushButton(QStringLiteral("&Létrehozás"), grpUj);
    cmdLetrehoz->setObjectName(QStringLiteral("cmdLetrehoz"));
    auto* urlapUj = new QFormLayout(grpUj);
    urlapUj->addRow(QStringLiteral("Adatbázis &neve:"), txtUjNev);
    urlapUj->addRow(QStringLiteral("&Vállalat neve:"), txtVallalat);
    urlapUj->addRow(QStringLiteral("&Első kezelő neve:"), txtKezelo);
    urlapUj->addRow(QStringLiteral("Kezelő jel&szava:"), txtUjJelszo);
    urlapUj->addRow(QStringLiteral("Jelszó még e&gyszer:"), txtUjJelszo2);
    urlapUj->addRow(QString(), cmdLetrehoz);

    lblAllapot = new QLabel(this);
    lblAllapot->setObjectName(QStringLiteral("lblAllapot"));
    lblAllapot->setWordWrap(true);

    auto* gombok = new QDialogButtonBox(this);
    // AcceptRole only places the button; the box's accepted signal is not connected, so the dialog
    // is accepted by kapcsolodas alone, after its checks.
    cmdKapcsolodas = gombok->addButton(QStringLiteral("Kap&csolódás"), QDialogButtonBox::AcceptRole);
    cmdKapcsolodas->setObjectName(QStringLiteral("cmdKapcsolodas"));
    cmdMegse = gombok->addButton(QStringLiteral("Mégse"), QDialogButtonBox::RejectRole);
    cmdMegse->setObjectName(QStringLiteral("cmdMegse"));

    auto* tipus = new QHBoxLayout;
    tipus->addWidget(optBeagyazott);
    tipus->addWidget(optPostgres);
    tipus->addStretch(1);
    auto* lista = new QHBoxLayout;
    lista->addWidget(lstAdatbazisok, 1);
    auto* listaGomb = new QVBoxLayout;
    listaGomb->addWidget(cmdListaz);
    listaGomb->addStretch(1);
    lista->addLayout(listaGomb);

    auto* l = new QVBoxLayout(this);
    l->addWidget(lblUdvozlo);
    l->addLayout(tipus);
    l->addWidget(lapMappa_);
    l->addWidget(lapPg_);
    auto* lblLista = new QLabel(QStringLiteral("A kiszolgáló adat&bázisai:"), this);
    lblLista->setBuddy(lstAdatbazisok);
    l->addWidget(lblLista);
    l->addLayout(lista);
    l->addWidget(grpUj);
    l->addWidget(lblAllapot);
    l->addWidget(gombok);

    // Switching kind shows the matching page, rewrites the welcome text while in first-start mode,
    // and empties the list and the status, since the listed names belong to the other storage.
    connect(csoport, &QButtonGroup::idClicked, this, [this](int id) {
        lapMappa_->setVisible(id == 0);
        lapPg_->setVisible(id == 1);
        if (elsoInditas_)
            udvozles();
        lstAdatbazisok->clear();
        allapot(QString());
    });
    connect(cmdTallozas, &QPushButton::clicked, this, [this] {
        // A chosen folder is shown with native separators and listed at once; cancelling leaves
        // everything as it was.
        const QString m = QFileDialog::getExistingDirectory(this, QStringLiteral("Adatmappa kiválasztása"), txtMappa->text());
        if (!m.isEmpty()) {
            txtMappa->setText(QDir::toNativeSeparators(m));
            listazas();
        }
    });
    connect(cmdListaz, &QPushButton::clicked, this, [this] { listazas(); });
    connect(cmdLetrehoz, &QPushButton::clicked, this, [this] { letrehozas(); });
    connect(cmdKapcsolodas, &QPushButton::clicked, this, [this] { kapcsolodas(); });
    connect(cmdMegse, &QPushButton::clicked, this, &QDialog::reject);
    connect(lstAdatbazisok, &QListWidget::itemDoubleClicked, this, [this] { kapcsolodas(); });

    // Loading runs last, after every widget exists and every handler is connected.
    beallitasokBetoltese();
}

void SqlServerValasztoAblak::beallitasokBetoltese()
{
    const QString tipus = registry::read(kulcs_, kSzekcio, QStringLiteral("tipus"));
    txtMappa->setText(registry::read(kulcs_, kSzekcio, QStringLiteral("adatmappa"), valaszto::alapAdatmappa()));
    txtKiszolgalo->setText(registry::read(kulcs_, kSzekcio, QStringLiteral("kiszolgalo"), QStringLiteral("localhost")));
    // A stored port that is not a number gives 0, which the spin box raises to its minimum of 1.
    spnPort->setValue(registry::read(kulcs_, kSzekcio, QStringLiteral("port"), QStringLiteral("5432")).toInt());
    txtFelhasznalo->setText(registry::read(kulcs_, kSzekcio, QStringLiteral("felhasznalo")));
    mentett_ = registry::read(kulcs_, kSzekcio, QStringLiteral("adatbazis"));

    // Only the word PostgreSQL, in any letter case, selects the server; an empty or any other
    // stored kind means the folder.
    const bool pg = tipus.compare(QStringLiteral("PostgreSQL"), Qt::CaseInsensitive) == 0;
    (pg ? optPostgres : optBeagyazott)->setChecked(true);
    lapMappa_->setVisible(!pg);
    lapPg_->setVisible(pg);
    txtKezelo->setText(kAlapKezelo);

    if (!pg) {
        // The embedded databases are listed at once; a server waits for its password.
        QStringList nevek;
        const QString mappa = txtMappa->text().trimmed();
        // A folder that does not exist yet is not an error; the list just stays empty.
        if (QDir(mappa).exists()) {
            try {
                nevek = valaszto::adatbazisok(valaszto::sqliteKapcsolat(mappa, QStringLiteral("master")));
            } catch (const ado::Error& e) {
                // A listing failure only shows in the status line; the dialog still opens.
                allapot(e.description());
            }
        }
        lstAdatbazisok->addItems(nevek);
        // MatchFixedString compares whole names ignoring case, so a saved Vidrol still finds
        // vidrol.
        const auto talalt = lstAdatbazisok->findItems(mentett_, Qt::MatchFixedString);
        if (!talalt.isEmpty())
            lstAdatbazisok->setCurrentItem(talalt.first());
        else if (lstAdatbazisok->count() > 0)
            lstAdatbazisok->setCurrentRow(0);
        // First-start mode is decided only here and only for the folder kind: nothing was ever
        // saved and no database was found.
        elsoInditas_ = tipus.isEmpty() && nevek.isEmpty();
    }

    if (elsoInditas_) {
        txtUjNev->setText(kAlapNev);
        udvozles();
        lblUdvozlo->setVisible(true);
        txtVallalat->setFocus();
    } else if (lstAdatbazisok->count() > 0) {
        lstAdatbazisok->setFocus();
    }
    // In first-start mode the create button becomes the default, so Enter creates instead of
    // connecting.
    cmdKapcsolodas->setDefault(!elsoInditas_);
    cmdLetrehoz->setDefault(elsoInditas_);
}

// The first start's welcome, told of the chosen kind of storage.
void SqlServerValasztoAblak::udvozles()
{
    const QString hol = beagyazott()
                            ? QStringLiteral("Az adatok a saját adatmappájában kapnak helyet. Adja meg a vállalat "
                                             "nevét, ")
                            : QStringLiteral("Az adatok a PostgreSQL-kiszolgálón, egy új adatbázisban kapnak helyet. "
                                             "Adja meg a kiszolgáló elérését és a bejelentkezés adatait, a vállalat "
                                             "nevét, ");
    lblUdvozlo->setText(QStringLiteral("<b>Üdvözöljük!</b> A program most indul először ezen a gépen. ") + hol
                        + QStringLiteral("az első kezelő nevét és jelszavát, majd kattintson a <b>Létrehozás</b> "
                                         "gombra: a program elkészíti az adatbázist és a bejelentkezéssel "
                                         "folytatja."));
}

// Saves only the fields of the chosen kind, so the other kind's saved values stay; the password is
// not among them.
void SqlServerValasztoAblak::beallitasokMentese(const QString& adatbazis)
{
    registry::write(kulcs_, kSzekcio, QStringLiteral("tipus"),
                    beagyazott() ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL"));
    if (beagyazott()) {
        registry::write(kulcs_, kSzekcio, QStringLiteral("adatmappa"), txtMappa->text().trimmed());
    } else {
        registry::write(kulcs_, kSzekcio, QStringLiteral("kiszolgalo"), txtKiszolgalo->text().trimmed());
        registry::write(kulcs_, kSzekcio, QStringLiteral("port"), QString::number(spnPort->value()));
        registry::write(kulcs_, kSzekcio, QStringLiteral("felhasznalo"), txtFelhasznalo->text().trimmed());
    }
    registry::write(kulcs_, kSzekcio, QStringLiteral("adatbazis"), adatbazis);
}

bool SqlServerValasztoAblak::beagyazott() const
{
    return !optPostgres->isChecked();
}

void SqlServerValasztoAblak::allapot(const QString& szoveg)
{
    lblAllapot->setText(szoveg);
}

void SqlServerValasztoAblak::hiba(const QString& szoveg, const QString& cim)
{
    ui::Message m;
    m.title = cim;
    m.text = szoveg;
    m.icon = QMessageBox::Warning;
    ui::show(m, this);
}

// The folder path gets forward slashes and loses redundant parts, so C:\Data\.\x becomes
// C:/Data/x; the password, unlike the other fields, is used untrimmed.
QString SqlServerValasztoAblak::kapcsolat(const QString& adatbazis) const
{
    if (beagyazott())
        return valaszto::sqliteKapcsolat(QDir::cleanPath(QDir::fromNativeSeparators(txtMappa->text().trimmed())),
                                         adatbazis);
    return valaszto::pgKapcsolat(txtKiszolgalo->text().trimmed(), spnPort->value(), txtFelhasznalo->text().trimmed(),
                                 txtJelszo->text(), adatbazis);
}

// Validates the fields and returns the connection string to the catalog named master; an empty
// result means a message was already shown and the caller must stop.
QString SqlServerValasztoAblak::masterKapcsolat()
{
    // The connection string is name=value pairs separated by ";".
    auto pontosvesszo = [](const QString& s) { return s.contains(QLatin1Char(';')); };
    if (beagyazott()) {
        const QString mappa = txtMappa->text().trimmed();
        if (mappa.isEmpty()) {
            hiba(QStringLiteral("Adja meg az adatmappát!"));
            return QString();
        }
        if (pontosvesszo(mappa)) {
            hiba(QStringLiteral("Az adatmappa útvonala nem tartalmazhat pontosvesszőt (;)."));
            return QString();
        }
    } else {
        if (txtKiszolgalo->text().trimmed().isEmpty()) {
            hiba(QStringLiteral("Adja meg a kiszolgáló nevét vagy címét!"));
            return QString();
        }
        if (txtFelhasznalo->text().trimmed().isEmpty()) {
            hiba(QStringLiteral("Adja meg a felhasználó nevét!"));
            return QString();
        }
        if (pontosvesszo(txtKiszolgalo->text()) || pontosvesszo(txtFelhasznalo->text())
            || pontosvesszo(txtJelszo->text())) {
            hiba(QStringLiteral("A kiszolgáló, a felhasználó és a jelszó nem tartalmazhat pontosvesszőt (;)."));
            return QString();
        }
    }
    return kapcsolat(QStringLiteral("master"));
}

bool SqlServerValasztoAblak::listazas()
{
    // Returns false only for invalid fields or a failed listing; a missing folder still returns
    // true, with a note in the status line.
    const QString master = masterKapcsolat();
    if (master.isEmpty())
        return false;
    // The one chosen stays chosen; before any, the one chosen last time
    // (a server is listed only once its password is typed).
    const QString elozo = lstAdatbazisok->currentItem() ? lstAdatbazisok->currentItem()->text() : mentett_;
    lstAdatbazisok->clear();
    if (beagyazott() && !QDir(txtMappa->text().trimmed()).exists()) {
        allapot(QStringLiteral("Az adatmappa még nem létezik; új adatbázis létrehozásakor elkészül."));
        return true;
    }
    try {
        // The busy cursor lives only inside the lambda, so it is restored before any error message
        // appears.
        const QStringList nevek = [&] {
            ui::BusyCursor busy;
            return valaszto::adatbazisok(master);
        }();
        lstAdatbazisok->addItems(nevek);
        const auto talalt = lstAdatbazisok->findItems(elozo, Qt::MatchFixedString);
        if (!talalt.isEmpty())
            lstAdatbazisok->setCurrentItem(talalt.first());
        else if (!nevek.isEmpty())
            lstAdatbazisok->setCurrentRow(0);
        // The status shows the number of databases found, for example 3 for three names.
        allapot(nevek.isEmpty() ? QStringLiteral("Itt még nincs adatbázis: hozzon létre egyet!")
                                : QStringLiteral("%1 adatbázis található.").arg(nevek.size()));
        return true;
    } catch (const ado::Error& e) {
        allapot(QString());
        hiba(QStringLiteral("A kiszolgáló adatbázisai nem olvashatók:\n") + e.description(), QStringLiteral("Hiba!"));
        return false;
    }
}

// Checks run in field order and focus the first bad field; the master string and, for the folder
// kind, the folder itself come only after every field has passed.
bool SqlServerValasztoAblak::letrehozas()
{
    const QString nev = txtUjNev->text().trimmed();
    if (nev.isEmpty()) {
        hiba(QStringLiteral("Adja meg az új adatbázis nevét!"));
        txtUjNev->setFocus();
        return false;
    }
    if (!ado::Dialect::isValidIdentifier(nev)) {
        hiba(QStringLiteral("Az adatbázis neve betűvel kezdődik, és csak ékezet nélküli betűket, számjegyeket "
                            "és aláhúzást tartalmazhat (legfeljebb 63 karakter)."));
        txtUjNev->setFocus();
        return false;
    }
    if (txtVallalat->text().trimmed().isEmpty()) {
        hiba(QStringLiteral("Adja meg a vállalat nevét!"));
        txtVallalat->setFocus();
        return false;
    }
    if (txtKezelo->text().trimmed().isEmpty()) {
        hiba(QStringLiteral("Adja meg az első kezelő nevét!"));
        txtKezelo->setFocus();
        return false;
    }
    if (txtUjJelszo->text().isEmpty()) {
        hiba(QStringLiteral("Adja meg az első kezelő jelszavát!"));
        txtUjJelszo->setFocus();
        return false;
    }
    if (txtUjJelszo->text() != txtUjJelszo2->text()) {
        hiba(QStringLiteral("A két jelszó nem egyezik!"));
        txtUjJelszo2->clear();
        txtUjJelszo2->setFocus();
        return false;
    }
    const QString master = masterKapcsolat();
    if (master.isEmpty())
        return false;
    // mkpath also succeeds for a folder that already exists.
    if (beagyazott() && !QDir().mkpath(txtMappa->text().trimmed())) {
        hiba(QStringLiteral("Az adatmappa nem hozható létre: ") + txtMappa->text().trimmed(), QStringLiteral("Hiba!"));
        return false;
    }
    try {
        ui::BusyCursor busy;
        allapot(QStringLiteral("Az adatbázis készül..."));
        // Lets the status text paint before the blocking create call, without handling the
        // operator's clicks meanwhile.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        valaszto::ujAdatbazis(master, nev, txtVallalat->text().trimmed(), txtKezelo->text().trimmed(),
                              txtUjJelszo->text());
    } catch (const ado::Error& e) {
        allapot(QString());
        hiba(QStringLiteral("Az adatbázis nem hozható létre:\n") + e.description(), QStringLiteral("Hiba!"));
        return false;
    }
    // The new passwords are cleared only once the database exists; after a failure they stay for a
    // retry.
    txtUjJelszo->clear();
    txtUjJelszo2->clear();
    // Relisting brings in the new name, which is then made current even if listazas kept an
    // earlier choice.
    listazas();
    const auto talalt = lstAdatbazisok->findItems(nev, Qt::MatchFixedString);
    if (!talalt.isEmpty())
        lstAdatbazisok->setCurrentItem(talalt.first());
    allapot(QStringLiteral("A(z) %1 adatbázis elkészült.").arg(nev));
    // In first-start mode creation goes straight on to connecting, which closes the dialog.
    if (elsoInditas_)
        return kapcsolodas();
    return true;
}

bool SqlServerValasztoAblak::kapcsolodas()
{
    // Connecting needs a current list item; the master check repeats the field validation so that
    // the saved string is well formed.
    QListWidgetItem* item = lstAdatbazisok->currentItem();
    if (!item) {
        hiba(lstAdatbazisok->count() == 0 ? QStringLiteral("Nincs választható adatbázis: listázza a kiszolgáló "
                                                           "adatbázisait, vagy hozzon létre újat!")
                                          : QStringLiteral("Válasszon adatbázist a listából!"));
        return false;
    }
    if (masterKapcsolat().isEmpty())
        return false;
    // The full string, password included, is kept for the caller; the settings saved are the
    // fields of the chosen kind and the database name.
    kapcsolatSzoveg_ = kapcsolat(item->text());
    beallitasokMentese(item->text());
    // The stored connection that list printing reads; without its password.
    ado::Connection jelszoNelkul;
    jelszoNelkul.setConnectionString(kapcsolatSzoveg_);
    registry::write(QStringLiteral("SOFTWARE\\Dorn-vek"), QStringLiteral("Gelvora"), QStringLiteral("constring"),
                    jelszoNelkul.connectionString());
    // accept is reached only after the settings and the stored string are written.
    accept();
    return true;
}

// kapcsolatSzoveg_ is cleared first, so a cancelled dialog leaves it empty.
void SqlServerValasztoDialogus::Valaszt()
{
    kapcsolatSzoveg_.clear();
    SqlServerValasztoAblak ablak(kulcs_, QApplication::activeWindow());
    if (ablak.exec() == QDialog::Accepted)
        kapcsolatSzoveg_ = ablak.kapcsolatSzoveg();
}

} // namespace components
