#include "database/drivertext.h"

#include "database/connstring.h"
#include "database/odbc.h"
#include "platform/ascii.h"
#include "platform/failure.h"

namespace hizlikdv::database {

const char* const defaultsqlitedriver = windowssqlitedriver;
const char* const defaultsqlserverdriver = "SQL Server";

// Windows signs in with the user's own account: the driver's text says it all.
const char* const windowssigninadvice = "";

// The SQLite driver splits its string at every ';' and knows no braces, so the path
// goes in bare and cannot hold a ';', nor URI parameters. A read-only open relies
// on the driver's access mode and the engine's own setting.
std::string sqlitepath(const std::string& file, const std::string&) {
    if (file.find(';') != std::string::npos)
        throw Failure(failurenumber::badconnectionstring, "SQLite sürücüsü ';' içeren bir yolu açamaz: " + file);
    return file;
}

// The Windows name when it is there, else the Linux name (the host's driver under
// Wine), else the Windows name all the same, so that the failure to load it names
// the driver that the user should install.
std::string installedsqlitedriver() {
    bool unixname = false;
    for (const auto& name : odbc::installeddrivers(odbc::odbc3environment())) {
        if (ascii::sameletters(name, windowssqlitedriver)) return windowssqlitedriver;
        unixname = unixname || ascii::sameletters(name, unixsqlitedriver);
    }
    return unixname ? unixsqlitedriver : windowssqlitedriver;
}

void crulesfordrivers() {}

// The Windows driver manager converts by the system's ANSI code page, which is
// what the drivers there expect: nothing to change.
Utf8DriverText::Utf8DriverText() noexcept = default;
Utf8DriverText::~Utf8DriverText() noexcept = default;

}  // namespace hizlikdv::database
