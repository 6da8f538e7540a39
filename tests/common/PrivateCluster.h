#pragma once

#include <QString>

// A PostgreSQL cluster of one test's own (scripts/pg-cluster.sh), for the
// tests that stop and start a server under an open connection, which the
// shared cluster of the other tests must never see.
namespace testdb {

class PrivateCluster {
public:
    // The locale initdb gives the cluster: the shared cluster's (C.UTF-8),
    // or C, as a server set up without one is.
    enum class Locale { Default, C };
    explicit PrivateCluster(Locale locale = Locale::Default);   // starts it; failure() says why when it could not
    ~PrivateCluster();   // stops it and removes its folder
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    QString failure() const { return failure_; }
    // Provider=PostgreSQL connection string of a database (with password).
    QString connectionString(const QString& database) const;
    // Stops the server (pg_ctl stop -m fast) / starts it again; true when done.
    bool down();
    bool up();

private:
    bool script(const QStringList& args, QString* out = nullptr);
    QString dir_, host_, port_, user_, password_, failure_;
};

} // namespace testdb
