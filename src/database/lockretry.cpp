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

void waitforlock(const std::function<void()>& attempt, const std::function<void()>& tidy, const LockWait& wait) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(wait.timeout);
    for (;;) {
        try {
            attempt();
            return;
        } catch (const Failure& failure) {
            bool timeleft = wait.timeout == 0 || std::chrono::steady_clock::now() < deadline;
            if (!databaselocked(failure) || wait.cancelled || !timeleft) throw;
        }
        wait.lockwait = true;
        if (tidy) tidy();
        std::this_thread::sleep_for(lockedretrypause);
    }
}

void runwaitingforlock(const odbc::Statement& statement, const std::string& sql, const LockWait& wait) {
    waitforlock([&] { odbc::run(statement, sql); }, [&] { SQLFreeStmt(statement.get(), SQL_CLOSE); }, wait);
}

void commitwaitingforlock(const odbc::Session& session, const LockWait& wait) {
    waitforlock([&] { session.check(SQLEndTran(SQL_HANDLE_DBC, session.handle(), SQL_COMMIT)); }, {}, wait);
}

}  // namespace hizlikdv::database
