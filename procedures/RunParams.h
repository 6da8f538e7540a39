#pragma once

#include <QDate>
#include <QVariant>

namespace server {

class ProcContext;

namespace depreciation {

// The parameter row as the run and its reversal read it.
struct RunParams {
    qint64 id = 0;
    int aktEv = 0;
    QDate ecsdat;
    QVariant nyitoEv;   // the year whose opening balances t_evnyito keeps
};

// The parameter row, locked for the rest of the call on PostgreSQL.
RunParams lockRunParams(ProcContext& ctx);

} // namespace depreciation
} // namespace server
