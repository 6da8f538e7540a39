#pragma once

#include <QString>

namespace Vidrol {

// At the program's start: what the program makes from here on is the
// user's alone (umask 077: files 0600, folders 0700); the files and
// folders of the data folder that others may read are narrowed to the user
// (adatmappaSzukitese); pass files that an older version left in the
// temporary folder are removed.
void maganFajlok();

// Takes the group's and the others' rights from every file and folder of
// the folder (itself included) owned by the user, except one that is
// group-writable: that one is shared on purpose and left as it is.
// Symbolic links are neither followed nor changed.
void adatmappaSzukitese(const QString& mappa);

} // namespace Vidrol
