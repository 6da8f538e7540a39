#pragma once

// The databases of the server: listing, creating and dropping them, the
// template.

#include "../ado/Connection.h"

#include <QStringList>

namespace server {

// What the program asked of the database server's "master": listing,
// creating and dropping databases. The connection is on "master".
namespace admin {

constexpr const char* kTemplateDatabase = "t_etalondb";

QStringList databases(ado::Connection& master);   // without the template and system databases
// A database of exactly that name (to open, back up or drop it); whether a
// new name is free is nameTaken's question.
bool databaseExists(ado::Connection& master, const QString& name);

// Makes sure the template database exists with the current schema.
void ensureTemplate(ado::Connection& master);

// A new database from the template, with the company name and the first
// operator (code "99"); the password is stored only as a salted hash. The
// name must not be taken (nameTaken).
void createDatabase(ado::Connection& master, const QString& name, const QString& companyName,
                    const QString& operatorName, const QString& operatorPassword);

void dropDatabase(ado::Connection& master, const QString& name);

// A new database without any table, for the generation script. The name
// is validated and must not be taken (nameTaken); ado::Error otherwise.
void createEmptyDatabase(ado::Connection& master, const QString& name);

// A new database of that name filled from a backup file of this engine
// (backup()); nothing of it is left when the restore fails.
void createFromBackupFile(ado::Connection& master, const QString& name, const QString& file);

// The folder where the server keeps its database files (SQLite: the data
// folder), or where files meant for the server are put (PostgreSQL: the
// user's data folder under "Dorn-Vek/Telepites").
QString dataFolder(ado::Connection& master);

// True for a reserved name (master, postgres, template0, template1, the
// template) and for one that equals an existing database's name apart
// from letter case.
bool nameTaken(ado::Connection& master, const QString& name);

// Failure codes of createFromTemplate, as the new-database tool sums them.
constexpr int kTemplateUnusable = 1;      // the template is in use, or cannot be made or read
constexpr int kTemplateCopyFailed = 10;   // SQLite: the template file cannot be copied
constexpr int kNewDatabaseFailed = 1000;  // the new database cannot be opened or written

// A new database from the template, with the company name exactly as given
// (not trimmed) and an operator with code "99" whose salted password hash
// is already made (the logged-in operator's own). Returns 0, or the code of
// the step that failed; after a failure nothing of the new database is
// left. An invalid or taken name, or a missing operator, raises ado::Error.
int createFromTemplate(ado::Connection& master, const QString& name, const QString& companyName,
                       const QString& operatorName, const QString& operatorHash);

// Server processes of other client connections using a database (not the
// server's own workers, such as autovacuum); empty on SQLite.
QList<qint64> processesUsing(ado::Connection& master, const QStringList& databases);
void terminateProcess(ado::Connection& master, qint64 pid);

} // namespace admin
} // namespace server
