#pragma once

// Plain file-name helpers shared by the forms and the procedures that read
// files the operator names (kept here because every binary links this folder).

#include <QString>

namespace ado {

// The path of the file of that name in the folder, letter case of the name
// ignored (DOS files come in capitals); "" when there is none.
QString findFileNoCase(const QString& folder, const QString& fileName);
// folder + "/" + fileName, without doubling a closing "/".
QString folderFile(const QString& folder, const QString& fileName);

} // namespace ado
