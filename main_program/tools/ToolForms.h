#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "platform/ui/Registration.h"

class QWidget;

// The service tools of the main program (backup dialog, printer set-up,
// conversions, new database, CD tray), reached by name through one
// registry. Each tool registers itself with VIDROL_REGISTER_TOOL or
// VIDROL_REGISTER_TOOL_ROUTINE; the main window asks for it by name:
//   frmBackup       modal; before it is shown the main window writes its
//                   properties cnBackup (QObject*: the shared connection,
//                   on "master") and Hivo (QObject*: the main window), and
//                   the text of its child label AdatBazis (the database)
//                   after a restore it sets Hivo's voltRestore to true when
//                   Hivo has that property
//   frmprinter, frmExcelImport, UjadatB   modal, nothing set or read back
//   frmkonv         modeless, without parent; one window at a time
//   OpenCdDoor      a routine
namespace tools {

// A new, not yet shown window of the tool; the caller shows it (a QDialog
// modally with exec(), other windows with show()) and the window deletes
// itself when it closes (Qt::WA_DeleteOnClose) unless the caller owns it.
using ToolFactory = std::function<QWidget*(QWidget* parent)>;
using ToolRoutine = std::function<void()>;

void registerTool(const QString& name, ToolFactory factory);
void registerRoutine(const QString& name, ToolRoutine routine);
// Removes a tool or routine of that name (tests).
void unregister(const QString& name);
// The factory and routine registered under the name (empty when none), so
// that a test can put back what it replaced.
ToolFactory toolFactory(const QString& name);
ToolRoutine toolRoutine(const QString& name);

// Letter case ignored.
bool hasTool(const QString& name);
bool hasRoutine(const QString& name);
// nullptr when no tool of that name is built.
QWidget* createTool(const QString& name, QWidget* parent);
// False when no routine of that name is built.
bool runRoutine(const QString& name);

QStringList registeredNames();

// What the operator is told when a tool is not part of this build.
QString notAvailableText(const QString& name);

// Modal show of a tool window: exec() for a dialog, otherwise an
// application-modal window and a local loop until it is gone. The window
// is deleted afterwards unless it deletes itself on close.
void showModal(QWidget* window);

} // namespace tools

#define VIDROL_REGISTER_TOOL(Class)                                                               \
    VIDROL_AT_LOAD(vidrolToolRegistration_##Class, {                                              \
        tools::registerTool(QStringLiteral(#Class), [](QWidget* parent) -> QWidget* { return new Class(parent); }); \
    })

#define VIDROL_REGISTER_TOOL_ROUTINE(name, function)                                              \
    VIDROL_AT_LOAD(vidrolToolRoutine_##name, { tools::registerRoutine(QStringLiteral(#name), function); })
