// What the ODBC drivers need that differs between the platforms: texts for
// drivers without wide functions, the drivers taken when the settings name none,
// the form of a SQLite path, the name the SQLite driver is installed under, and
// what to do when Windows sign-in fails.
#pragma once

#include <string>

namespace hizlikdv::database {

// The drivers that translate names when the settings name none: for SQLite
// files, and for SQL Server.
extern const char* const defaultsqlitedriver;
extern const char* const defaultsqlserverdriver;

// What follows the driver's text when a connection with Windows sign-in fails:
// how to sign in where the platform cannot; empty where it can.
extern const char* const windowssigninadvice;

// A SQLite database path as the SQLite driver takes it in its connection string,
// opened read-only where the form of the path can say so (elsewhere the driver's
// access mode and the engine's own setting keep it unchanged). Raises
// Failure(badconnectionstring) for a path that the driver cannot take.
std::string sqlitepath(const std::string& file, bool readonly);

// The SQLite driver by the name under which it is installed, asked of the driver
// manager on every call, so that a driver installed while the program runs is
// found; empty where the usual name is the only one (defaultsqlitedriver).
std::string installedsqlitedriver();

// While an object lives, the calling thread's character type is UTF-8 where the
// platform needs it: unixODBC converts the wide texts for a driver without wide
// functions (the SQLite one among them) by the character type in force when the
// connection opens, and keeps that conversion for the connection's life. Under
// the C locale that would turn every non-ASCII path into '?'. Nothing changes for
// other threads, and the previous setting comes back with the object's end.
class Utf8DriverText {
public:
    Utf8DriverText() noexcept;
    ~Utf8DriverText() noexcept;
    Utf8DriverText(const Utf8DriverText&) = delete;
    Utf8DriverText& operator=(const Utf8DriverText&) = delete;

private:
    void* utf8_ = nullptr;
    void* previous_ = nullptr;
};

}  // namespace hizlikdv::database
