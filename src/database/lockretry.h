// Waiting for a database file that another program holds locked.
#pragma once

#include "database/odbc.h"

#include <atomic>
#include <string>

namespace hizlikdv::database {

// Runs sql on statement (odbc::run). When SQLite answers that another program
// still holds the lock after the driver's own short wait, the statement is tried
// again and again, with lockwait set, until it runs, fails otherwise, timeout
// seconds have passed (0: no limit) or cancelled is set: the driver's own wait
// ignores a cancel, this one ends at the next try. The last failure then goes to
// the caller.
void runwaitingforlock(const odbc::Statement& statement, const std::string& sql, int timeout,
                       const std::atomic<bool>& cancelled, std::atomic<bool>& lockwait);

}  // namespace hizlikdv::database
