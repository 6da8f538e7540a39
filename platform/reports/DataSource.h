#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// The user's ODBC data sources (unixODBC's user odbc.ini), written
// through odbcinst.
namespace reports::odbc {

// The user's odbc.ini as odbcinst finds it ($ODBCINI, else ~/.odbc.ini).
QString userIniFile();

// Replaces the data source dsn by one holding exactly these values, in
// this order, and lists it under "ODBC Data Sources" with listedAs. The
// new file is written beside the old one and put in its place only when
// every write succeeded, so a failure leaves the old entry as it was.
bool writeUserDataSource(const QString& dsn, const QList<QPair<QString, QString>>& values,
                         const QString& listedAs, QString* error = nullptr);

// One write of a profile string: a null key removes the whole section.
using ProfileWriter =
    std::function<bool(const QString& section, const QString& key, const QString& value, const QString& file)>;
// Tests put a failing writer in place; an empty one restores odbcinst.
void setProfileWriter(ProfileWriter writer);

} // namespace reports::odbc
