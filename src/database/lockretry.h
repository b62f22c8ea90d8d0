// Waiting for a database file that another program holds locked.
#pragma once

#include "database/odbc.h"

#include <atomic>
#include <functional>
#include <string>

namespace hizlikdv::database {

// How long and how a wait for another program's lock may last: timeout seconds
// (0: no limit), ended early by cancelled; lockwait is set while it waits.
struct LockWait {
    int timeout = 0;
    const std::atomic<bool>& cancelled;
    std::atomic<bool>& lockwait;
};

// Runs attempt. When SQLite answers that another program still holds the lock
// after the driver's own short wait, attempt is made again, after tidy, until it
// succeeds, fails otherwise, the timeout has passed or cancelled is set: the
// driver's own wait ignores a cancel, this one ends at the next try. The last
// failure then goes to the caller.
void waitforlock(const std::function<void()>& attempt, const std::function<void()>& tidy, const LockWait& wait);

// Runs sql on statement (odbc::run), waiting for a lock as waitforlock does.
// A program that writes holds the lock while its statements run.
void runwaitingforlock(const odbc::Statement& statement, const std::string& sql, const LockWait& wait);

// Commits the open transaction of session, waiting for a lock as waitforlock
// does. A program that only reads holds its lock while its read transaction is
// open, and stops a commit alone: the changes wait in the transaction, which a
// commit that SQLite refuses as locked leaves open.
void commitwaitingforlock(const odbc::Session& session, const LockWait& wait);

}  // namespace hizlikdv::database
