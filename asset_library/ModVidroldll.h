#pragma once

#include "platform/ado/Params.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QPointer>
#include <functional>

namespace ado { class Connection; class Recordset; }
namespace flexgrid { class FlexGrid; }
class QWidget;
class Toltx;

// Module state shared by every instance, form and routine of the library
// (one copy per thread; the library runs on the user-interface thread).
namespace ModVidroldll {

struct State {
    ado::Connection* AktKapcsolat = nullptr;   // owned by the main program
    qint32 AktKezeloid = 0;
    QString AktNyelv;
    QString TizedesJel;
    QString EzresJel;
    QString DatumJel;
    QString AktVallalatnev;
};

State& state();

// Locale characters from the user's locale (run when an instance is made).
void computeLocaleCharacters();
// The user's locale: the program's default locale (the system's unless the
// program set another) unless a test put another in its place.
QLocale userLocale();
void setUserLocale(const QLocale& locale);
void resetUserLocale();

// The company name of the connection's database (x_vallalat.vallnev) into
// AktVallalatnev; "" when it cannot be read.
void VallalatnevBetoltes();

// The connection handed over by the main program; ado::Error when none.
ado::Connection& kapcsolat();

// Date as 'yyyy.mm.dd' followed by " 00:00:00" (flag 1) or " 23:59:59"
// (any other flag); "" for anything but a text or a date.
QString SqlDatum(const QVariant& ertek, int flag);
QString SqlSzam(const QString& text);
double SzamErtek(const QString& text);
QString Csere(const QString& text, const QString& mit, const QString& mire, int kezdo = 1, int db = -1);
void UzenetAblak(const QString& prompt, const QString& title);
QVariant Kisebb(const QVariant& a, const QVariant& b);
QString SzovegKozott(const QString& text, const QString& kezdo, const QString& veg);
// First row's field, or the text "nincs" when there is no row. A failing
// statement is reported in a box; the result is then empty.
QVariant ErtekLekerdezes(const QString& sql, const QString& field);
// The field by position (0 = first).
QVariant ErtekLekerdezes(const QString& sql, int field, const ado::Params& params = {});
// With bound parameters: values never go into the statement's text.
QVariant ErtekLekerdezes(const QString& sql, const QString& field, const ado::Params& params);
void BillentyuKuldes(const QString& keys);

// Window-position memory (per-user settings of application "Vidroldllproj").
void FormHelyMentes(QWidget* frm);
void FormHelyVisszaallitas(QWidget* frm);

// Registry values of the current user (platform/registry): key path
// "kulcs\alkulcs". False when the store could not be written.
bool RegErtekIras(const QString& kulcs, const QString& alkulcs, const QString& ertekNev, const QString& adat);
bool RegKulcsTorles(const QString& kulcs, const QString& alkulcs, const QVariant& = QVariant());

// The user's ODBC data source "MQIS" for the engine of the current
// connection, written whole or not at all; never holds a password.
bool OdbcForrasIras(const QString& server, const QString& user, const QString& database);
// Rewrites "MQIS" from the stored connection string (registry value
// constring) and the live connection; tells the operator when it fails.
bool ListaForrasBeallitas();

// Prints a report file of the library's "listak" folder with the rows and
// "name=value" parameters from index 1 on (index 0 is not read). False after
// a failure has been shown to the operator (a missing file included).
bool ListaNyomtatas(const QString& file, ado::Recordset& rs, bool flag, const QStringList& params);

// Shows the first result set that has fields read-only in the grid
// through the controller gx (set up here; the caller receives its events).
// rs is left starting with the set shown. FormNev is not read.
void GridFeltoltes(QString& FormNev, flexgrid::FlexGrid* grid, QList<ado::Recordset>& rs, Toltx& gx, QWidget* mezo,
                   QWidget* keresomezo, const QString& Formatum = QString());
// A header row and one blank row.
void UresGridSor(flexgrid::FlexGrid* grid);

// Folder of the library (where "listak" is); tests may put another in place.
QString KonyvtarUtvonal();
void setKonyvtarUtvonal(const QString& folder);

} // namespace ModVidroldll
