#pragma once

#include "TestDb.h"

#include "platform/ado/Connection.h"

#include <QDate>
#include <QVariantMap>

// A small register written straight into a fresh database: assets, their
// journal items and the master codes the allocation checks.
namespace journaltest {

class Journal {
public:
    explicit Journal(ado::Connection& cn) : cn_(cn) {}

    void setYear(int aktEv);
    // An asset activated ("00") on aktdat; values go into the item (menny 1,
    // the usual accounts unless given). Its id.
    qint64 asset(const QString& leltsz, const QDate& aktdat, const QVariantMap& values = {});
    // One more counted item; the attributes of the latest counted item are
    // carried on unless values give them. Its id.
    qint64 post(qint64 torzsId, const QString& mn, const QDate& datum, const QVariantMap& values = {});
    void setAsset(qint64 torzsId, const QString& column, const QVariant& value);

    // Current codes of the allocation's masters.
    void addOrganisation(const QString& szerv, const QDate& ervdatig = QDate());
    void addWorkNumber(const QString& mszam, const QDate& ervdatig = QDate());
    void addAccount(const QString& szam, int fokiv, const QDate& ervdatig = QDate());

    qint64 operatorId();

private:
    ado::Connection& cn_;
};

QVariant iso(const QDate& d);

// The grid editor's work table of the allocation lines, as it writes it.
struct AllocationLine {
    QString arany;
    QString megnevezes;
    QString ecs;
    QString ktgFsz;
    QString ktgNem;
    QString szervezet;
    QString munkaszam;
};
QString allocationWorkTable(ado::Connection& cn, const QList<AllocationLine>& lines);

} // namespace journaltest
