#pragma once

#include <QMutex>
#include <QString>
#include <QVariant>

// What the INI stores of the settings and the registry have in common.
namespace ini {

// INI names (and file names) may only hold letters, digits, '-' and '.'
// safely: everything else (and '_', the escape) is written as _XX per UTF-8
// byte, so ';', blanks, '/' and '\' in a name survive unchanged.

QString encodeName(const QString& name);
QString decodeName(const QString& encoded);

// The text of a stored value; a hand-edited value with commas reads back
// as a list and is joined again.
QString valueText(const QVariant& value);

// The folder of a store: the one set (tests point it at a temporary
// folder), or <user's configuration folder>/vidrol/<leaf>.
class StoreFolder {
public:
    explicit StoreFolder(const QString& leaf);
    void set(const QString& folder);
    QString path() const;

private:
    mutable QMutex m_mutex;
    const QString m_leaf;
    QString m_folder;
};

} // namespace ini
