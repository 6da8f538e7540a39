#pragma once

#include <QString>
#include <QVariant>
#include <QPointer>

namespace ado { class Connection; class Recordset; }
class QWidget;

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

// The connection handed over by the main program; ado::Error when none.
ado::Connection& kapcsolat();

// Date as 'yyyy.mm.dd' followed by " 00:00:00" (flag 0) or " 23:59:59".
QString SqlDatum(const QVariant& ertek, int flag);
QString SqlSzam(const QString& text);
double SzamErtek(const QString& text);
QString Csere(const QString& text, const QString& mit, const QString& mire, int kezdo = 1, int db = -1);
void UzenetAblak(const QString& prompt, const QString& title);
QVariant Kisebb(const QVariant& a, const QVariant& b);
QString SzovegKozott(const QString& text, const QString& kezdo, const QString& veg);
// First row's field, or the text "nincs" when there is no row.
QVariant ErtekLekerdezes(const QString& sql, const QString& field);
void BillentyuKuldes(const QString& keys);

// Window-position memory (per-user settings of application "Vidroldllproj").
void FormHelyMentes(QWidget* frm);
void FormHelyVisszaallitas(QWidget* frm);

} // namespace ModVidroldll
