#pragma once

#include "TestDb.h"

#include "platform/ado/Connection.h"

#include <QDate>
#include <QVariantMap>

// A small register on a fresh database from the template: assets and their
// items written straight into the journal, postings called as the register
// form calls them.
namespace regtest {

// Journal columns of an item and their values.
using Values = QVariantMap;

// The balances of an asset, whole forints (quantity in units).
struct Balance {
    qint64 menny = 0, brutto = 0, brutto_egyeb = 0, fejltart = 0, fck_tamogatas = 0;
    qint64 ecs = 0, ecsado = 0, ecsegyeb = 0;
    bool operator==(const Balance&) const = default;
};
void PrintTo(const Balance& b, std::ostream* os);

// A call of T_mozgaskonyv as the register form makes it: the header fields,
// then every bound field (text "" and number "0" when not given), then the
// operator.
struct Call {
    QString mn;
    QString datum;            // "yyyy.mm.dd"
    QString leltsz;
    QString leltszid = "0";
    QString termekid = "0";
    QString termek;
    QString nev;
    QString bizsz;
    QString megjegyzes;
    QString raktar0;
    QString menny0 = "0";
    Values fields;            // posting columns by name
    QVariant kezelo = 1;      // the operator, the template's own by default
    QString allapot;          // the loaded state of the asset (T_vidrolelovezet); "" not sent
};

class Register {
public:
    explicit Register(ado::Connection& cn) : cn_(cn) {}

    void setParams(int aktEv, const QDate& ecsdat = QDate());
    // An asset with its first item (movement mn, by default the activation
    // "00") on the day, written straight into t_vidrol and t_forgalom.
    qint64 addAsset(const QString& leltsz, const QDate& datum, const Values& values, const QString& mn = "00");
    // One more counted item; the attributes of the latest item are carried
    // on unless values give them.
    qint64 addItem(qint64 torzsId, const QString& mn, const QDate& datum, const Values& values);

    // The posting; its result row (ujid, leltsz, Nev).
    ado::Recordset post(const Call& c);
    // The message of a refused posting ("" when it was posted).
    QString refusal(const Call& c);

    Balance balance(qint64 torzsId);
    // A column of a journal row.
    QVariant item(qint64 id, const QString& column);
    int journalRows();
    int assetRows();
    // A value of the asset's row in t_vidrol.
    QVariant asset(qint64 id, const QString& column);

private:
    ado::Connection& cn_;
};

// A movement as the register form posts it: the asset loaded for the
// movement and its day (T_vidrolelovezet), every bound field holding what
// the load put in it ("" and 0 where it gave nothing), the typed fields
// over them, posted with the loaded state (T_mozgaskonyv). The contra
// accounts are 8693 unless typed. On a decrease, as the form's rules do
// against the loaded balances: a typed quantity takes its share of the
// gross value, and the gross value its share of the other gross value and
// of the accumulated depreciation (whole forints). A refused posting
// throws ado::Error.
struct FormPosting {
    ado::Recordset loaded;   // the load's row, as the form showed it
    qint64 item = 0;         // the posting's item (ujid)
};
FormPosting postAsForm(ado::Connection& cn, qint64 torzsId, const QString& mn, const QDate& day,
                       const Values& typed = {});

qint64 forints(const QVariant& v);
// The parameters of a call, named as the form names them.
ado::Params callParams(const Call& c);
QVariant iso(const QDate& d);

} // namespace regtest
