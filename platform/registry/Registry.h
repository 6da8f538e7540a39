#pragma once

#include <QString>
#include <QStringList>

// The current user's registry: values under a key path and a section,
// kept in an INI file under the user's configuration folder. Key paths,
// sections and value names are compared without regard to letter case
// ("SOFTWARE\Dorn-Vek" and "SOFTWARE\Dorn-vek" are one key).
namespace registry {

QString read(const QString& key, const QString& section, const QString& name,
             const QString& defaultValue = QString());
bool contains(const QString& key, const QString& section, const QString& name);
// False when the store cannot be written.
bool write(const QString& key, const QString& section, const QString& name, const QString& value);
// Removes a key with everything under it (section empty) or one section.
bool removeKey(const QString& key, const QString& section = QString());
// Removes one key (key, then section as one more level) as the registry
// deletes a key: false when it does not exist or still has sub-keys.
bool removeSingleKey(const QString& key, const QString& section = QString());

// Folder of the store; tests point it at a temporary folder.
void setStoreFolder(const QString& folder);
QString storeFile();

} // namespace registry
