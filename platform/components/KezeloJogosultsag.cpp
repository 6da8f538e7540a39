/*
 * Builds the operators' dialog: a TablaSzerkeszto grid over the x_kezelok table, governed by
 * kezeloSzabalyok, plus a button that sets the current row's password through jelszoBeallitas. The
 * grid is loaded at construction and reloaded after a password changes. Setting a password and
 * closing the dialog both first ask the grid whether its pending edits can be left.
 * KezeloJogosultsagDialogus is the component entry point: it checks the connection and runs the
 * dialog modally.
 */
#include "KezeloJogosultsag.h"

#include "DialogParts.h"
#include "Jelszo.h"

#include "platform/ado/Connection.h"
#include "platform/server/SchemaTables.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace components {

TablaSzabalyok kezeloSzabalyok()
{
    TablaSzabalyok sz;
    // The id and the password hash are listed as hidden columns of the grid.
    sz.rejtett = {QStringLiteral("id"), QStringLiteral("jelszo")};
    sz.kodOszlop = QStringLiteral("nev");
    sz.ertekek = {{QStringLiteral("tiltott"), {QStringLiteral("0"), QStringLiteral("1")}}};
    // The extra check passes as soon as one row has a code accepted by jogKezeloKod, a tiltott
    // value other than "1" after trimming, and a non-empty hash; otherwise it returns its single
    // error message.
    sz.tovabbi = [](const TablaModell& m) {
        for (int r = 0; r < m.sorSzam(); ++r)
            if (jogKezeloKod(m.ertek(r, QStringLiteral("kod")))
                && m.ertek(r, QStringLiteral("tiltott")).trimmed() != QStringLiteral("1")
                && !m.ertek(r, QStringLiteral("jelszo")).isEmpty())
                return QStringList();
        return QStringList{QStringLiteral("Legalább egy engedélyezett, jelszóval rendelkező, 99-es kódú "
                                          "kezelőnek maradnia kell, különben senki sem állíthatja a jogosultságokat.")};
    };
    return sz;
}

void jelszoBeallitas(ado::Connection& cn, qint64 kezeloId, const QString& jelszo)
{
    if (jelszo.isEmpty())
        throw ado::Error(QStringLiteral("Adja meg a jelszót!"), QStringLiteral("KezeloJogosultsag"));
    // Hashing happens before the transaction opens, so a hashing failure throws with nothing in
    // the database begun.
    const QString kivonat = jelszoKivonat(jelszo);
    ado::Transaction tx(cn);
    int db = 0;
    // db receives the affected row count; anything but exactly one row throws before commit is
    // reached.
    cn.execute(QStringLiteral("update x_kezelok set jelszo = ? where id = ?"), ado::positional({kivonat, kezeloId}), &db);
    if (db != 1)
        throw ado::Error(QStringLiteral("A kezelő nem található; a jelszó nem változott."), QStringLiteral("KezeloJogosultsag"));
    tx.commit();
}

KezeloJogosultsagAblak::KezeloJogosultsagAblak(ado::Connection& cn, QWidget* parent) : QDialog(parent), cn_(cn)
{
    setObjectName(QStringLiteral("KezeloJogosultsag"));
    setWindowTitle(QStringLiteral("Kezelői jogosultságok beállítása"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    resize(720, 460);

    auto* magyarazat = new QLabel(
        QStringLiteral("A 99-es kódú kezelők állíthatják a jogosultságokat. A tiltott (1) kezelő nem jelentkezhet be. "
                       "Új kezelőnek mentés után adjon jelszót!"),
        this);
    magyarazat->setWordWrap(true);
    const server::schema::Table* t = server::schema::table(QStringLiteral("x_kezelok"));
    szerkeszto_ = new TablaSzerkeszto(cn_, *t, kezeloSzabalyok(), 0, this);

    auto* cmdJelszo = new QPushButton(QStringLiteral("&Jelszó beállítása..."), this);
    cmdJelszo->setObjectName(QStringLiteral("cmdJelszo"));
    auto* gombok = closeButtonBox(this);
    gombok->addButton(cmdJelszo, QDialogButtonBox::ActionRole);
    connect(cmdJelszo, &QPushButton::clicked, this, &KezeloJogosultsagAblak::jelszo);

    auto* l = new QVBoxLayout(this);
    l->addWidget(magyarazat);
    l->addWidget(szerkeszto_, 1);
    l->addWidget(gombok);
    // Loading comes last, once the grid sits in the dialog's layout.
    szerkeszto_->betoltes();
}

void KezeloJogosultsagAblak::jelszo()
{
    const int sor = szerkeszto_->racs()->currentRow();
    // A current row outside the model's rows counts as no operator chosen.
    if (sor < 0 || sor >= szerkeszto_->modell().sorSzam()) {
        ui::info(QStringLiteral("Válassza ki a kezelőt, akinek jelszót ad!"), QStringLiteral("Üzenet"), this);
        return;
    }
    const QVariant id = szerkeszto_->modell().azonosito(sor);
    // A row not yet saved has a null id, and the update needs a stored id to match.
    if (id.isNull()) {
        ui::info(QStringLiteral("Előbb mentse az új kezelőt, utána adhat neki jelszót!"), QStringLiteral("Üzenet"), this);
        return;
    }
    const QString nev = szerkeszto_->modell().ertek(sor, QStringLiteral("nev"));
    // The grid is read again afterwards: unsaved edits are settled first.
    if (!szerkeszto_->elhagyhato())
        return;

    QDialog d(this);
    d.setObjectName(QStringLiteral("frmJelszo"));
    d.setWindowTitle(QStringLiteral("Jelszó beállítása"));
    auto* txt1 = new QLineEdit(&d);
    txt1->setObjectName(QStringLiteral("txtJelszo1"));
    txt1->setEchoMode(QLineEdit::Password);
    txt1->setMaxLength(128);
    auto* txt2 = new QLineEdit(&d);
    txt2->setObjectName(QStringLiteral("txtJelszo2"));
    txt2->setEchoMode(QLineEdit::Password);
    txt2->setMaxLength(128);
    auto* f = new QFormLayout(&d);
    f->addRow(new QLabel(QStringLiteral("Kezelő: <b>%1</b>").arg(nev.toHtmlEscaped()), &d));
    f->addRow(QStringLiteral("Új &jelszó:"), txt1);
    f->addRow(QStringLiteral("Jelszó &még egyszer:"), txt2);
    auto* gombok = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    f->addRow(gombok);
    connect(gombok, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    // The OK handler keeps the dialog open on every failure (empty or mismatched entries, or an
    // ado::Error from saving); only a successful jelszoBeallitas accepts it. Capturing by
    // reference holds because the handler only runs inside d.exec().
    connect(gombok, &QDialogButtonBox::accepted, &d, [&] {
        if (txt1->text().isEmpty()) {
            ui::show(ui::Message{QStringLiteral("Rossz adatok"), QStringLiteral("Adja meg a jelszót!"), QMessageBox::Ok,
                                 QMessageBox::Warning, QMessageBox::NoButton},
                     &d);
            return;
        }
        if (txt1->text() != txt2->text()) {
            ui::show(ui::Message{QStringLiteral("Rossz adatok"), QStringLiteral("A két jelszó nem egyezik!"),
                                 QMessageBox::Ok, QMessageBox::Warning, QMessageBox::NoButton},
                     &d);
            // Only the repeat field is cleared, so the operator retypes just that one.
            txt2->clear();
            return;
        }
        try {
            ui::BusyCursor busy;
            jelszoBeallitas(cn_, id.toLongLong(), txt1->text());
        } catch (const ado::Error& e) {
            ui::error(e.description(), QStringLiteral("Hiba!"), &d);
            return;
        }
        d.accept();
    });
    if (d.exec() == QDialog::Accepted) {
        // The typed password is cleared from both fields once the dialog has closed, and the grid
        // reloads to show the changed row.
        txt1->clear();
        txt2->clear();
        ui::info(QStringLiteral("A(z) %1 kezelő jelszava megváltozott.").arg(nev), QStringLiteral("Üzenet"), this);
        szerkeszto_->betoltes();
    }
}

// Every way of closing, the buttons or Escape, passes through done; the dialog stays open while
// the grid's edits cannot be left.
void KezeloJogosultsagAblak::done(int r)
{
    if (!szerkeszto_->elhagyhato())
        return;
    QDialog::done(r);
}

void KezeloJogosultsagDialogus::Megjelenit()
{
    // Throws rather than showing a message when no open connection was set.
    if (!cn_ || !cn_->isOpen())
        throw ado::Error(QStringLiteral("Nincs nyitott adatbázis-kapcsolat."), QStringLiteral("KezeloJogosultsag"));
    KezeloJogosultsagAblak ablak(*cn_, QApplication::activeWindow());
    ablak.exec();
}

} // namespace components
