/*
 * Form that starts the database-side conversion of data held in a folder, from a year, three
 * take-over flags and a folder path. command1Click checks that the path is absolute and holds a
 * readable vidrol.dbf and that the year has four digits, then calls the stored procedure
 * T_konvertalo_dos_sajat with those values and the operator's id. The form keeps no state of its
 * own between clicks.
 */
#include "Konverzio.h"

#include "ModVidroldll.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Dates.h"
#include "platform/ado/Files.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Widgets.h"

#include <QCheckBox>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

VIDROL_REGISTER_FORM(Konverzio);

namespace {

// Single-line field limited to maxLength characters, in the system's fixed-width font made bold,
// so widths computed from digit glyphs match the text.
QLineEdit* inputField(QWidget* parent, const QString& name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setBold(true);
    e->setFont(f);
    return e;
}

} // namespace

Konverzio::Konverzio(QWidget* parent) : PeriodForm(parent)
{
    setObjectName(QStringLiteral("Konverzio"));
    setWindowTitle(QStringLiteral("Adatok konvertálása"));

    Label1 = makeLabel(QStringLiteral("Label1"), QStringLiteral("Év:"));
    Uc_ev = inputField(this, QStringLiteral("Uc_ev"), 4);
    // "#0": digits only; the field is as wide as its four characters.
    Uc_ev->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), Uc_ev));
    // Five digit widths plus 12 pixels of margin fit the four allowed digits.
    Uc_ev->setFixedWidth(Uc_ev->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    C_Paramok = new QCheckBox(QStringLiteral("Paraméterek átvétele"), this);
    C_Paramok->setObjectName(QStringLiteral("C_Paramok"));
    C_mozgasok = new QCheckBox(QStringLiteral("Mozgásszámok átvétele"), this);
    C_mozgasok->setObjectName(QStringLiteral("C_mozgasok"));
    C_Szerv = new QCheckBox(QStringLiteral("Szervezet kódok átvétele"), this);
    C_Szerv->setObjectName(QStringLiteral("C_Szerv"));
    Label2 = makeLabel(QStringLiteral("Label2"), QStringLiteral("Az adatok helye:"));
    Uc_Utvonal = inputField(this, QStringLiteral("Uc_Utvonal"), 100);
    Uc_Utvonal->setMinimumWidth(Uc_Utvonal->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 40);
    Command1 = makeButton(QStringLiteral("Command1"), QStringLiteral("Rendben"));

    auto* evSor = new QHBoxLayout;
    evSor->addWidget(Label1);
    evSor->addWidget(Uc_ev);
    evSor->addStretch();
    auto* lay = new QVBoxLayout(this);
    lay->addLayout(evSor);
    lay->addWidget(C_Paramok);
    lay->addWidget(C_mozgasok);
    lay->addWidget(C_Szerv);
    lay->addWidget(Label2);
    lay->addWidget(Uc_Utvonal);
    lay->addWidget(Command1);
    // The dialog takes the layout's size hint and cannot be resized.
    lay->setSizeConstraint(QLayout::SetFixedSize);

    // Load: the current year.
    Uc_ev->setText(QString::number(ado::today().year()));

    // No key handling of its own: Esc does not close this form.
    connect(Command1, &QPushButton::clicked, this, &Konverzio::command1Click);
}

void Konverzio::command1Click()
{
    try {
        const QString utvonal = Uc_Utvonal->text();
        // A folder readable by the program is an absolute path here.
        if (!utvonal.startsWith(QLatin1Char('/'))) {
            ui::error(QStringLiteral("Az útvonalnak /-rel kell kezdődnie!"), QStringLiteral("Hiba!"), this);
            return;
        }
        // The expected file's full name, used only in the error text; the file actually opened
        // comes from a case-insensitive search.
        const QString fajl = ado::folderFile(utvonal, QStringLiteral("vidrol.dbf"));
        QFile f(ado::findFileNoCase(utvonal, QStringLiteral("vidrol.dbf")));
        // An empty name means no matching file was found; opening and closing at once only proves
        // the file is readable.
        if (f.fileName().isEmpty() || !f.open(QIODevice::ReadOnly)) {
            ui::error(QStringLiteral("Nem megfelelő útvonal\r\n") + fajl, QStringLiteral("Hiba!"), this);
            return;
        }
        f.close();

        bool ok = false;
        const int ev = Uc_ev->text().trimmed().toInt(&ok);
        // toInt alone would accept fewer digits, so the trimmed length is checked too; the
        // validator already keeps out non-digits.
        if (!ok || Uc_ev->text().trimmed().size() != 4) {
            ui::error(QStringLiteral("Az évnek négyjegyű számnak kell lennie!"), QStringLiteral("Hiba!"), this);
            return;
        }
        // Each checkbox goes to the procedure as the text 1 or 0.
        const auto jelzo = [](QCheckBox* c) { return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); };
        {
            ui::BusyCursor busy;
            // Argument order: year, operator id, the three flags in the order shown on the form,
            // then the path as typed.
            ModVidroldll::kapcsolat().call(QStringLiteral("T_konvertalo_dos_sajat"),
                                           ado::positional({ev, ModVidroldll::state().AktKezeloid, jelzo(C_Paramok),
                                                            jelzo(C_mozgasok), jelzo(C_Szerv), utvonal}));
        }
        ui::info(QStringLiteral("A tárolt eljárás lefutott!"), QStringLiteral("Üzenet"), this);
    } catch (const std::exception&) {
        showFailure();
    }
}
