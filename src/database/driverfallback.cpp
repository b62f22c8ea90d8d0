#include "database/driverfallback.h"

#include "database/adodb.h"
#include "database/connstring.h"

namespace hizlikdv::database {

namespace {

// The driver manager could not load the driver: Windows says IM002, unixODBC only
// warns (01000) that it cannot open the library.
bool drivermissing(const Failure& failure) {
    return failure.sqlstate() == "IM002" || failure.sqlstate().rfind("01", 0) == 0;
}

// A missing driver, in words the user can act on: which driver, and of which
// bitness, since a 64-bit program cannot load a 32-bit driver that is installed.
// The driver manager's own text follows for whoever helps. A string that names
// no driver (a data source) keeps the driver manager's text alone.
Failure missingdriver(const Failure& failure, const std::string& odbc) {
    std::string driver;
    try {
        driver = keywordvalue(parseodbc(odbc), "Driver");
    } catch (const Failure&) {
    }
    if (driver.empty()) return failure;
    return Failure(failure.number(), drivernotinstalled(driver) + "\n" + failure.description(), failure.sqlstate());
}

}  // namespace

// When neither Access driver is installed, the failure names the newer one.
void connectwithfallback(std::optional<odbc::Session>& session, const std::string& odbc, int logintimeout,
                         bool readonly) {
    std::string newer = std::string("Driver={") + accessdriver + "}";
    try {
        session.emplace(odbc, logintimeout, readonly);
    } catch (const Failure& failure) {
        if (!drivermissing(failure)) throw;
        if (odbc.compare(0, newer.size(), newer) != 0) throw missingdriver(failure, odbc);
        std::string older = odbc;
        older.replace(0, newer.size(), std::string("Driver={") + olderaccessdriver + "}");
        try {
            session.emplace(older, logintimeout, readonly);
        } catch (const Failure& olderfailure) {
            odbc::wipe(older);
            if (drivermissing(olderfailure)) throw missingdriver(failure, odbc);
            throw;
        }
        odbc::wipe(older);
    }
}

}  // namespace hizlikdv::database
