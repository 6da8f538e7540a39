/*
 * Lets the operator pick a folder: BrowseForFolder turns its arguments into a MappaKeres with
 * mappaKeres, shows it with the picker set through setMappaValaszto or, when none is set, with
 * qtMappaValaszto, and checks the answer again before returning it. Folders arrive as paths or
 * special-folder numbers, and alatta decides what lies under the root, both to steer the Qt dialog
 * and to reject answers.
 */
#include "basBrowse.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <optional>

namespace tools {

namespace {

// A function-local static; while it is empty, BrowseForFolder uses Qt's dialog.
MappaValaszto& valaszto()
{
    static MappaValaszto v;
    return v;
}

QString hely(QStandardPaths::StandardLocation l)
{
    return QStandardPaths::writableLocation(l);
}

struct Hely {
    QString ut;
    bool korlatoz = true;   // the desktop and the computer are the whole tree
};

// A path, or a special folder by its number.
std::optional<Hely> mappa(const QVariant& v)
{
    // A null variant or blank text gives no folder at all, while a number without a mapping gives
    // a folder with an empty path.
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    const QString t = v.toString().trimmed();
    if (t.isEmpty())
        return std::nullopt;
    bool szam = false;
    // Decimal text only: QVariant(5) or "5" is the documents folder, while "0x05" fails to parse
    // and is taken as a relative path.
    const int n = t.toInt(&szam);
    if (szam)
        return Hely{kulonlegesMappa(n), n != 0x00 && n != 0x11};
    return Hely{QDir::cleanPath(QDir(t).absolutePath()), true};
}

// Compares whole path components: under root "/data", both "/data" and "/data/x" count but
// "/data2" does not. A root already ending in "/" gets no second one, and an empty root holds
// everything.
bool alatta(const QString& ut, const QString& gyoker)
{
    if (gyoker.isEmpty())
        return true;
    const QString u = QDir::cleanPath(ut);
    const QString g = QDir::cleanPath(gyoker);
    return u == g || u.startsWith(g.endsWith(QLatin1Char('/')) ? g : g + QLatin1Char('/'));
}

} // namespace

void setMappaValaszto(MappaValaszto v)
{
    valaszto() = std::move(v);
}

QString kulonlegesMappa(int szam)
{
    switch (szam) {
    case 0x00:   // desktop
    case 0x10:   // desktop folder
        return hely(QStandardPaths::DesktopLocation);
    case 0x05:   // documents
        return hely(QStandardPaths::DocumentsLocation);
    case 0x0d:   // music
        return hely(QStandardPaths::MusicLocation);
    case 0x0e:   // videos
        return hely(QStandardPaths::MoviesLocation);
    case 0x27:   // pictures
        return hely(QStandardPaths::PicturesLocation);
    case 0x11:   // the computer: every drive
        return QDir::rootPath();
    case 0x1a:   // application data
        return hely(QStandardPaths::GenericConfigLocation);
    case 0x1c:   // local application data
        return hely(QStandardPaths::GenericDataLocation);
    case 0x20:   // internet cache
        return hely(QStandardPaths::GenericCacheLocation);
    case 0x28:   // the user's profile
        return QDir::homePath();
    default:
        return QString();
    }
}

MappaKeres mappaKeres(const QString& cim, const QVariant& kezdo, const QVariant& gyoker)
{
    MappaKeres k;
    k.cim = cim;
    // The root is resolved first because the start folder is accepted only if it is an existing
    // directory under it.
    const std::optional<Hely> g = mappa(gyoker);
    if (g && g->korlatoz && !g->ut.isEmpty())
        k.gyoker = g->ut;
    const std::optional<Hely> s = mappa(kezdo);
    if (s && QFileInfo(s->ut).isDir() && alatta(s->ut, k.gyoker))
        k.kezdo = s->ut;
    else if (g && !g->ut.isEmpty())
        k.kezdo = g->ut;
    else
        k.kezdo = QDir::homePath();
    return k;
}

QString qtMappaValaszto(QWidget* tulajdonos, const MappaKeres& keres)
{
    QFileDialog d(tulajdonos, keres.cim);
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    d.setDirectory(keres.kezdo);
    if (!keres.gyoker.isEmpty()) {
        d.setSidebarUrls({QUrl::fromLocalFile(keres.gyoker)});
        // The tree stays inside the root.
        QObject::connect(&d, &QFileDialog::directoryEntered, &d, [&d, &keres](const QString& ut) {
            if (!alatta(ut, keres.gyoker))
                d.setDirectory(keres.gyoker);
        });
        d.setHistory({});
    }
    if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty())
        return QString();
    return d.selectedFiles().first();
}

QString BrowseForFolder(QWidget* tulajdonos, const QString& cim, const QVariant& kezdo, const QVariant& gyoker)
{
    const MappaKeres k = mappaKeres(cim, kezdo, gyoker);
    const QString valasz = valaszto() ? valaszto()(tulajdonos, k) : qtMappaValaszto(tulajdonos, k);
    if (valasz.isEmpty())
        return QString();
    const QFileInfo fi(valasz);
    // Checked again because a replaced picker, or a path typed into the dialog, can give a file or
    // a folder outside the root.
    if (!fi.isDir() || !alatta(fi.absoluteFilePath(), k.gyoker))
        return QString();
    return QDir::toNativeSeparators(QDir::cleanPath(fi.absoluteFilePath()));
}

} // namespace tools
