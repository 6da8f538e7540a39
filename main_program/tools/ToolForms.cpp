/*
 * A process-wide registry of tool windows and routines, keyed by the name trimmed and lower-cased,
 * so " frmBackup" and "FRMBACKUP" reach the same entry. Each key holds one entry with a factory or
 * a routine; registering again replaces the whole entry, so a routine under a tool's name drops
 * the factory. showModal runs a created window modally and deletes it afterwards unless it deletes
 * itself.
 */
#include "ToolForms.h"

#include <QDialog>
#include <QEventLoop>
#include <QHash>
#include <QPointer>
#include <QWidget>

namespace tools {

namespace {

struct Entry {
    QString name;
    ToolFactory factory;
    ToolRoutine routine;
};

QHash<QString, Entry>& entries()
{
    // A function-local static is built at first use, so registrations made at load time find it
    // whatever order static objects are initialised in.
    static QHash<QString, Entry> e;
    return e;
}

QString key(const QString& name) { return name.trimmed().toLower(); }

} // namespace

void registerTool(const QString& name, ToolFactory factory)
{
    entries().insert(key(name), Entry{name, std::move(factory), {}});
}

void registerRoutine(const QString& name, ToolRoutine routine)
{
    entries().insert(key(name), Entry{name, {}, std::move(routine)});
}

void unregister(const QString& name)
{
    entries().remove(key(name));
}

ToolFactory toolFactory(const QString& name)
{
    const auto it = entries().constFind(key(name));
    return it != entries().cend() ? it->factory : ToolFactory();
}

ToolRoutine toolRoutine(const QString& name)
{
    const auto it = entries().constFind(key(name));
    return it != entries().cend() ? it->routine : ToolRoutine();
}

bool hasTool(const QString& name)
{
    const auto it = entries().constFind(key(name));
    return it != entries().cend() && it->factory;
}

bool hasRoutine(const QString& name)
{
    const auto it = entries().constFind(key(name));
    return it != entries().cend() && it->routine;
}

QWidget* createTool(const QString& name, QWidget* parent)
{
    const auto it = entries().constFind(key(name));
    if (it == entries().cend() || !it->factory)
        return nullptr;
    return it->factory(parent);
}

bool runRoutine(const QString& name)
{
    const auto it = entries().constFind(key(name));
    if (it == entries().cend() || !it->routine)
        return false;
    const ToolRoutine r = it->routine;   // the routine may change the registry
    r();
    return true;
}

QStringList registeredNames()
{
    QStringList names;
    // The registered spelling is returned, not the lower-cased key.
    for (const Entry& e : entries())
        names.append(e.name);
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString notAvailableText(const QString& name)
{
    return QStringLiteral("Ez a szolgáltatás (%1) a program ezen változatában még nem érhető el.").arg(name);
}

void showModal(QWidget* w)
{
    // Becomes null if the window is deleted while it is shown.
    QPointer<QWidget> p(w);
    if (auto* d = qobject_cast<QDialog*>(w)) {
        d->exec();
    } else {
        // Closing deletes the window, and its destroyed signal ends the local loop.
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->setWindowModality(Qt::ApplicationModal);
        QEventLoop loop;
        QObject::connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
        w->show();
        loop.exec();
    }
    // Only a dialog without WA_DeleteOnClose is deleted here; a non-dialog window always has the
    // attribute by now.
    if (p && !p->testAttribute(Qt::WA_DeleteOnClose))
        delete p.data();
}

} // namespace tools
