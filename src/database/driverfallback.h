// Connecting when the driver that the string names is not installed: the older
// Access driver in place of the newer one, and a failure that names the missing
// driver and its bitness.
#pragma once

#include "database/odbc.h"

#include <optional>
#include <string>

namespace hizlikdv::database {

// Connects session by the ODBC string (odbc::Session). When the string names the
// newer Access driver (accessdriver) and the driver manager cannot load it, the
// older one (olderaccessdriver), built into every 32-bit Windows, gets its turn.
// A driver that cannot be loaded raises Failure whose text starts with
// drivernotinstalled for the driver that the string names, followed by the
// driver manager's own text; every other failure comes as the driver gave it.
// session holds nothing after a failure.
void connectwithfallback(std::optional<odbc::Session>& session, const std::string& odbc, int logintimeout,
                         bool readonly);

}  // namespace hizlikdv::database
