#pragma once

// Shared by the database administration of the engines; not for callers
// (its own namespace: backup/Internal.h has server::admin::detail).

#include "Admin.h"

#include "../ado/Connection.h"

#include <QSet>
#include <QString>

namespace server::admin::internal {

inline const QString kSource = QStringLiteral("server::admin");
inline const QString kTemplate = QString::fromLatin1(kTemplateDatabase);

[[noreturn]] void fail(const QString& text);
void checkName(const QString& name);
bool isReserved(const QString& name);
// pid and random hex: a name no other program makes at the same time.
QString uniqueSuffix();
// Fills an empty database with the schema and the basic rows.
void fillTemplate(ado::Connection& cn);
// Templates this process has already brought up to date, by server.
QSet<QString>& checkedTemplates();
// Brings an existing template up to date, once per process and server.
void upgradeTemplate(ado::Connection& master);

} // namespace server::admin::internal
