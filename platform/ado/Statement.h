#pragma once

// A statement prepared once and run with new parameters.

#include "Connection.h"

#include <memory>

namespace ado {

// A statement prepared once and run many times with new bound parameters
// (positional "?" or named ":name"), for the procedures that post many
// rows. Values travel as in Connection::execute. Valid while the
// connection stays open.
class Statement {
public:
    Statement(Connection& cn, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // A select: its rows.
    Recordset query(const Params& params = {});
    // Any other statement: rows affected.
    int exec(const Params& params = {});
    // Either: the rows of a select (or of a statement with "returning"),
    // an empty recordset and the rows affected for any other.
    Recordset execute(const Params& params, int* recordsAffected = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ado
