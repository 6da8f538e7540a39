#pragma once

#include <QString>
#include <QVariant>
#include <functional>

class QWidget;

// The folder picker of the tools.
namespace tools {

// What the picker is asked: the text above the tree, the folder selected
// when it opens, and the folder the operator may not leave ("" for none).
struct MappaKeres {
    QString cim;
    QString kezdo;
    QString gyoker;
    bool operator==(const MappaKeres&) const = default;
};

// Shows the picker; the chosen folder, or "" when cancelled.
using MappaValaszto = std::function<QString(QWidget* tulajdonos, const MappaKeres& keres)>;
// Qt's own folder dialog; an empty one restores it (tests put their own).
void setMappaValaszto(MappaValaszto v);
QString qtMappaValaszto(QWidget* tulajdonos, const MappaKeres& keres);

// The folder of a Windows special-folder number ("" when it has none here).
QString kulonlegesMappa(int szam);

// The picker's arguments from BrowseForFolder's: a folder given as a path,
// or as a special-folder number (a number, or a text of digits); a missing
// or empty root restricts nothing, and the dialog opens at the start
// folder, else the root, else the home folder.
MappaKeres mappaKeres(const QString& cim, const QVariant& kezdo, const QVariant& gyoker);

// The chosen folder's full path, "" when the operator cancels or the
// choice is not a folder (within the root, when one is given).
QString BrowseForFolder(QWidget* tulajdonos, const QString& cim, const QVariant& kezdo = QVariant(),
                        const QVariant& gyoker = QVariant());

} // namespace tools
