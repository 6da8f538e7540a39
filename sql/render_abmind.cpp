// Writes the generation script of each engine: the part made from the
// schema's declarations, then the hand-written template part, with CR LF
// line ends as the runner reads them.
//   render_abmind <hand-written part> <output folder>

#include "platform/server/GenerationScript.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: render_abmind <template part> <output folder>\n");
        return 2;
    }
    QFile part(QString::fromLocal8Bit(argv[1]));
    if (!part.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "render_abmind: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString handWritten = QString::fromUtf8(part.readAll());
    try {
        for (ado::Engine e : {ado::Engine::SQLite, ado::Engine::PostgreSQL}) {
            const QString folder = QDir(QString::fromLocal8Bit(argv[2])).filePath(server::script::engineFolder(e));
            QDir().mkpath(folder);
            QSaveFile out(QDir(folder).filePath(QStringLiteral("abmind.sql")));
            if (!out.open(QIODevice::WriteOnly))
                throw ado::Error(QStringLiteral("cannot write ") + out.fileName());
            out.write((server::script::rendered(e) + server::script::withCrLf(handWritten)).toUtf8());
            if (!out.commit())
                throw ado::Error(QStringLiteral("cannot write ") + out.fileName());
        }
    } catch (const ado::Error& err) {
        std::fprintf(stderr, "render_abmind: %s\n", qPrintable(err.description()));
        return 1;
    }
    return 0;
}
