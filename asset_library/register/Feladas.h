#pragma once

#include "platform/ado/Params.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The call of T_mozgaskonyv as the register sends it: the header fields,
// then one argument per posting column that has a bound field, then the
// operator. Texts go exactly as the fields hold them.
namespace feladas {

struct Fejlec {
    QString mn;
    QString bizsz;
    QString termekid;
    QString termek;
    QString leltszid;
    QString leltsz;
    QString datum;
    QString megjegyzes;
    QString menny0;
    QString raktar0;
    QString nev;
};

// A bound field as the posting sees it.
struct Mezo {
    QString tipus;    // u_tipus
    QString szoveg;   // its text
};

// The posting columns: the journal's columns from the eleventh on.
QStringList feladasiOszlopok(const QStringList& forgalomOszlopai);

// A number text as a typed value: "1 234" gives 1234, "" gives 0; any
// other text goes with the grouping removed and the decimal character made
// "." ("1 234,5" gives the text "1234.5"), exact, for the server to check.
QVariant szamErtek(const QString& szoveg);

// mezo gives the bound field of a column (nullopt: none on the tab).
ado::Params parameterek(const Fejlec& fejlec, const QStringList& forgalomOszlopai,
                        const std::function<std::optional<Mezo>(const QString& oszlop)>& mezo, qint32 kezeloId);

} // namespace feladas
