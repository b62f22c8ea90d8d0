#include "database/lockretry.h"

#include <chrono>
#include <thread>

namespace hizlikdv::database {

namespace {

// SQLite's answer when another program still holds the lock after the driver's
// own short wait.
bool databaselocked(const Failure& failure) {
    return failure.number() == 5 && failure.description().find("database is locked") != std::string::npos;
}

// Between two tries on a locked database, for an engine that answers at once.
constexpr auto lockedretrypause = std::chrono::milliseconds(50);

}  // namespace

void runwaitingforlock(const odbc::Statement& statement, const std::string& sql, int timeout,
                       const std::atomic<bool>& cancelled, std::atomic<bool>& lockwait) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout);
    for (;;) {
        try {
            odbc::run(statement, sql);
            return;
        } catch (const Failure& failure) {
            bool timeleft = timeout == 0 || std::chrono::steady_clock::now() < deadline;
            if (!databaselocked(failure) || cancelled || !timeleft) throw;
        }
        lockwait = true;
        SQLFreeStmt(statement.get(), SQL_CLOSE);
        std::this_thread::sleep_for(lockedretrypause);
    }
}

}  // namespace hizlikdv::database
