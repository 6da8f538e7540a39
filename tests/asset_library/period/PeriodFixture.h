#pragma once

#include "TestDb.h"

#include "platform/ado/Connection.h"

#include <QDate>
#include <QVariantMap>

#include <ostream>

// A small register on a fresh database: assets and their items written
// straight into the journal, runs and reversals called as the forms call them.
namespace periodtest {

struct Tracks {
    qint64 ecs = 0;
    qint64 ecsado = 0;
    qint64 ecsegyeb = 0;
    bool operator==(const Tracks& o) const { return ecs == o.ecs && ecsado == o.ecsado && ecsegyeb == o.ecsegyeb; }
};

struct Balance {
    qint64 brutto = 0;
    Tracks ecs;
    bool operator==(const Balance& o) const { return brutto == o.brutto && ecs == o.ecs; }
};

class Register {
public:
    explicit Register(ado::Connection& cn) : cn_(cn) {}

    void setParams(int aktEv, const QDate& ecsdat);
    // A prior run registered in t_ecsadmin; its number.
    qint64 registerRun(const QDate& datum);
    // An asset with its activation item "00" dated aktdat.
    qint64 addAsset(const QString& leltsz, const QDate& aktdat, const QVariantMap& values);
    // One more item of an asset; the attributes of the item before it are
    // carried on unless values give them.
    qint64 post(qint64 torzsId, const QString& mn, const QDate& datum, const QVariantMap& values);
    void withdraw(qint64 torzsId, const QDate& datum);

    // T_Ecsszam as the run form calls it; the run number.
    qint64 run(const QDate& datum);
    void storno(qint64 bizsz);

    // The depreciation one run posted for an asset (zero when none).
    Tracks posted(qint64 bizsz, qint64 torzsId);
    int itemCount(qint64 bizsz);
    Balance balance(qint64 torzsId);
    QDate ecsdat();
    int aktEv();

private:
    ado::Connection& cn_;
};

qint64 forints(const QVariant& v);

inline void PrintTo(const Tracks& t, std::ostream* os)
{
    *os << "{" << t.ecs << ", " << t.ecsado << ", " << t.ecsegyeb << "}";
}

} // namespace periodtest
