/*
 * Logs an operator in against the x_kezelok table. belepesEllenorzes reads every operator row and
 * picks one by name and password hash. belephetoKezelok feeds the window's name list, and the last
 * successful name is kept in the user settings under Vidrol/Bejelentkezes/UtolsoKezelo.
 * BejelentkezesAblak calls belepesEllenorzes on each "Belépés" and accepts only on success.
 * BejelentkezesDialogus gets or opens the connection, runs the window modally and keeps the
 * operator's id and name for its getters.
 */
#include "Bejelentkezes.h"

#include "Jelszo.h"

#include "platform/ado/Connection.h"
#include "platform/settings/Settings.h"
#include "platform/ui/FixedBorder.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace components {

namespace {

const QString kBeallitas = QStringLiteral("Vidrol");
const QString kSzekcio = QStringLiteral("Bejelentkezes");
const QString kUtolso = QStringLiteral("UtolsoKezelo");

// One row of x_kezelok as read; jelszo is what jelszoEgyezik checks against, and it is empty for
// an operator without a password.
struct Sor {
    qint64 id;
    QString nev;
    QString kod;
    QString jelszo;
    bool tiltott;
};

QList<Sor> kezelok(ado::Connection& cn)
{
    QList<Sor> out;
    // All operators are read and matched in memory, so letter case is compared by Qt, not by the
    // database.
    ado::Recordset rs = cn.execute(QStringLiteral("select id, nev, kod, jelszo, tiltott from x_kezelok order by nev"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.append(Sor{rs.value(0).toLongLong(), rs.value(1).toString(), rs.value(2).toString(), rs.value(3).toString(),
                       rs.value(4).toInt() != 0});
    return out;
}

} // namespace

BelepesEredmeny belepesEllenorzes(ado::Connection& cn, const QString& nev, const QString& jelszo, Kezelo* kezelo)
{
    const QString keresett = nev.trimmed();
    const QList<Sor> sorok = kezelok(cn);
    const Sor* talalt = nullptr;
    int hasonlo = 0;
    // An exact match of the trimmed names wins at once; otherwise case-insensitive matches are
    // counted. Typing "anna" with operators "Anna" and "ANNA" counts two and fails, while typing
    // "Anna" finds that row even if "ANNA" was counted before it.
    for (const Sor& s : sorok) {
        if (s.nev.trimmed() == keresett) {
            talalt = &s;
            hasonlo = 1;
            break;
        }
        if (s.nev.trimmed().compare(keresett, Qt::CaseInsensitive) == 0) {
            talalt = &s;
            ++hasonlo;
        }
    }
    // An empty name fails even when some operator's stored name is blank.
    if (!talalt || hasonlo != 1 || keresett.isEmpty())
        return BelepesEredmeny::HibasAdat;
    // The hash is checked before the disabled flag, so that a wrong
    // password tells nothing about the account; without a hash nothing
    // matches.
    if (talalt->jelszo.isEmpty() || !jelszoEgyezik(jelszo, talalt->jelszo))
        return BelepesEredmeny::HibasAdat;
    // Reached only with the right password, so "Tiltott" is told only to someone who knows it.
    if (talalt->tiltott)
        return BelepesEredmeny::Tiltott;
    // The out parameter is written only on success, and it takes the stored spelling of the name,
    // not what was typed.
    if (kezelo)
        *kezelo = Kezelo{talalt->id, talalt->nev, talalt->kod};
    return BelepesEredmeny::Rendben;
}

QString belepesUzenet(BelepesEredmeny e)
{
    switch (e) {
    // Success has no message; only a failure has text to show.
    case BelepesEredmeny::Rendben: return QString();
    case BelepesEredmeny::HibasAdat: return QStringLiteral("Hibás kezelőnév vagy jelszó!");
    case BelepesEredmeny::Tiltott: return QStringLiteral("Ez a kezelő le van tiltva, nem jelentkezhet be.");
    }
    return QString();
}

QStringList belephetoKezelok(ado::Connection& cn)
{
    QStringList out;
    // Disabled operators and those without a hash are not offered, since they could not log in;
    // the list follows the query's order by nev.
    for (const Sor& s : kezelok(cn))
        if (!s.tiltott && !s.jelszo.isEmpty())
            out << s.nev;
    return out;
}

QString utolsoKezelo()
{
    return settings::get(kBeallitas, kSzekcio, kUtolso);
}

BejelentkezesAblak::BejelentkezesAblak(ado::Connection& cn, const QString& kezdoNev, QWidget* parent)
    : QDialog(parent), cn_(cn)
{
    setObjectName(QStringLiteral("Bejelentkezes"));
    setWindowTitle(QStringLiteral("Bejelentkezés"));
    ui::setFixedBorder(this);

    auto* cim = new QLabel(QStringLiteral("<b>Vidrol eszköz program</b><br>Adja meg a nevét és a jelszavát!"), this);
    cim->setObjectName(QStringLiteral("lblCim"));
    cboKezelo = new QComboBox(this);
    cboKezelo->setObjectName(QStringLiteral("cboKezelo"));
    cboKezelo->setEditable(true);
    cboKezelo->setInsertPolicy(QComboBox::NoInsert);
    cboKezelo->setMinimumWidth(240);
    QStringList nevek;
    try {
        nevek = belephetoKezelok(cn_);
    } catch (const ado::Error&) {
        // The name can still be typed; the check below reports the failure.
    }
    cboKezelo->addItems(nevek);
    QString kezdo = kezdoNev.trimmed();
    // The remembered name is offered only when it is on the list of operators who may log in, and
    // in the list's own spelling. With no break, the last case-insensitive match is the one taken.
    if (kezdo.isEmpty()) {
        const QString utolso = utolsoKezelo().trimmed();
        for (const QString& n : nevek)
            if (!utolso.isEmpty() && n.trimmed().compare(utolso, Qt::CaseInsensitive) == 0)
                kezdo = n;
    }
    // Nobody is offered on a guess: without a name the field stays empty.
    cboKezelo->setCurrentIndex(-1);
    // Index -1 first clears the selection, so the edit text is set without choosing a list entry.
    cboKezelo->setCurrentText(kezdo);
    txtJelszo = new QLineEdit(this);
    txtJelszo->setObjectName(QStringLiteral("txtJelszo"));
    txtJelszo->setEchoMode(QLineEdit::Password);
    txtJelszo->setMaxLength(128);

    auto* urlap = new QFormLayout;
    urlap->addRow(QStringLiteral("&Kezelő:"), cboKezelo);
    urlap->addRow(QStringLiteral("&Jelszó:"), txtJelszo);

    auto* gombok = new QDialogButtonBox(this);
    cmdBelep = gombok->addButton(QStringLiteral("&Belépés"), QDialogButtonBox::AcceptRole);
    cmdBelep->setObjectName(QStringLiteral("cmdBelep"));
    cmdBelep->setDefault(true);
    cmdMegse = gombok->addButton(QStringLiteral("&Mégse"), QDialogButtonBox::RejectRole);
    cmdMegse->setObjectName(QStringLiteral("cmdMegse"));
    connect(cmdBelep, &QPushButton::clicked, this, &BejelentkezesAblak::belepes);
    connect(cmdMegse, &QPushButton::clicked, this, &QDialog::reject);

    auto* l = new QVBoxLayout(this);
    l->addWidget(cim);
    l->addLayout(urlap);
    l->addWidget(gombok);

    // Focus goes to the name when it is empty, otherwise straight to the password.
    if (cboKezelo->currentText().isEmpty())
        cboKezelo->setFocus();
    else
        txtJelszo->setFocus();
}

void BejelentkezesAblak::belepes()
{
    BelepesEredmeny e;
    try {
        // The busy cursor lives only inside the try, so it is gone before any message box opens.
        ui::BusyCursor busy;
        e = belepesEllenorzes(cn_, cboKezelo->currentText(), txtJelszo->text(), &kezelo_);
    } catch (const ado::Error& err) {
        ui::error(err.description(), QStringLiteral("Hiba!"), this);
        return;
    }
    if (e == BelepesEredmeny::Rendben) {
        txtJelszo->clear();
        // The stored name is remembered, not the typed text, so a case-insensitive login saves the
        // operator's own spelling.
        settings::save(kBeallitas, kSzekcio, kUtolso, kezelo_.nev);
        accept();
        return;
    }
    ui::Message m;
    m.title = QStringLiteral("Rossz adatok");
    m.text = belepesUzenet(e);
    m.icon = QMessageBox::Warning;
    ui::show(m, this);
    // After a failure the password is cleared and focused for another try; the name stays.
    txtJelszo->clear();
    txtJelszo->setFocus();
}

BejelentkezesDialogus::BejelentkezesDialogus() = default;
BejelentkezesDialogus::~BejelentkezesDialogus() = default;

void BejelentkezesDialogus::setConnection(const LoginConnection& c)
{
    kapcsolat_ = c;
}

void BejelentkezesDialogus::Megjelenit()
{
    // Set before anything can throw, so an exception or a cancelled window both read as
    // Megszakitva.
    megszakitva_ = true;
    std::unique_ptr<ado::Connection> sajat;
    ado::Connection* cn = nullptr;
    if (const auto* p = std::get_if<ado::Connection*>(&kapcsolat_)) {
        cn = *p;
    } else {
        // A connection string with its password: a connection of our own,
        // closed again when the dialog is done.
        sajat = std::make_unique<ado::Connection>();
        sajat->setConnectionString(std::get<QString>(kapcsolat_));
        sajat->open();
        cn = sajat.get();
    }
    // A null pointer in the variant (its default) ends here as an ado::Error.
    if (!cn || !cn->isOpen())
        throw ado::Error(QStringLiteral("A bejelentkezéshez nincs nyitott adatbázis-kapcsolat."),
                         QStringLiteral("Bejelentkezes"));
    // kezeloNev_ is written only by an earlier successful run, so a second call starts from the
    // operator last logged in through this component.
    BejelentkezesAblak ablak(*cn, kezeloNev_, QApplication::activeWindow());
    if (ablak.exec() == QDialog::Accepted) {
        megszakitva_ = false;
        // The id goes out as decimal text: 42 becomes "42".
        kezeloid_ = QString::number(ablak.kezelo().id);
        kezeloNev_ = ablak.kezelo().nev;
    }
    // The string held the password: it is not kept beyond the dialog.
    kapcsolat_ = static_cast<ado::Connection*>(nullptr);
    // Only an own connection is closed here, and it is freed with sajat when the call ends; a
    // connection passed in stays open.
    if (sajat)
        sajat->close();
}

} // namespace components
