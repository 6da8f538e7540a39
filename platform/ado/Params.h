#pragma once

// The arguments of a statement or of a procedure call.

#include <QList>
#include <QString>
#include <QVariant>

namespace ado {

// One argument of a statement or procedure call. An empty name is a
// positional argument; otherwise the name is used without its "@" or ":".
struct Param {
    QString name;
    QVariant value;
};

using Params = QList<Param>;

// Positional arguments in order.
Params positional(const QVariantList& values);

// n positional markers for a statement's list of values: "?, ?, ?".
QString placeholders(qsizetype n);

} // namespace ado
