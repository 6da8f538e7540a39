#pragma once

#include "../ado/Connection.h"

#include <QStringList>

namespace server {

// What the program asked of the database server's "master": listing,
// creating and dropping databases. The connection is on "master".
namespace admin {

constexpr const char* kTemplateDatabase = "t_etalondb";

QStringList databases(ado::Connection& master);   // without the template and system databases
bool databaseExists(ado::Connection& master, const QString& name);

// Makes sure the template database exists with the current schema.
void ensureTemplate(ado::Connection& master);

// A new database from the template, with the company name and the first
// operator (code "99"); the password is stored only as a salted hash.
void createDatabase(ado::Connection& master, const QString& name, const QString& companyName,
                    const QString& operatorName, const QString& operatorPassword);

void dropDatabase(ado::Connection& master, const QString& name);

// Server processes (other connections) using a database; empty on SQLite.
QList<qint64> processesUsing(ado::Connection& master, const QStringList& databases);
void terminateProcess(ado::Connection& master, qint64 pid);

} // namespace admin
} // namespace server
