#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Per-user program settings (application, section, key), one INI file per
// application name under the user's configuration folder. Applications,
// sections and keys are matched without regard to letter case; a section
// or key keeps the spelling it was first written with. Any text may be a
// section or key name (window places use "<form name>;<caption>").
namespace settings {

QString get(const QString& app, const QString& section, const QString& key,
            const QString& defaultValue = QString());
// False when the store cannot be written (or a name is empty).
bool save(const QString& app, const QString& section, const QString& key, const QString& value);
// Several keys of one section written at once (one write of the store).
bool saveAll(const QString& app, const QString& section, const QList<QPair<QString, QString>>& values);
// Removes a key, or the whole section when key is empty.
bool remove(const QString& app, const QString& section, const QString& key = QString());
QList<QPair<QString, QString>> all(const QString& app, const QString& section);

// Folder of the stores; tests point it at a temporary folder.
void setStoreFolder(const QString& folder);
QString storeFile(const QString& app);

} // namespace settings
