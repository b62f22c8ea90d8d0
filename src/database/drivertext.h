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
// with SQLite's URI parameters ("mode=ro") when there are any. Raises
// Failure(badconnectionstring) for a path that the driver would not open as the
// file it names.
std::string sqlitepath(const std::string& file, const std::string& parameters);

// The SQLite driver by the name under which it is installed, asked of the driver
// manager on every call, so that a driver installed while the program runs is
// found; empty where the usual name is the only one (defaultsqlitedriver).
std::string installedsqlitedriver();

// Gives the whole process C's rules for letters and numbers: LC_CTYPE becomes
// C.UTF-8 (text stays UTF-8, as Qt 6 wants it) and LC_NUMERIC C; every other
// category of the user's locale stays.
// - Letters. The ODBC driver manager matches the keywords of a connection string
//   (DRIVER, DSN) and the driver names of odbcinst.ini with the C library's
//   strcasecmp, and the drivers theirs (UID, PWD, Database, Trusted_Connection,
//   Timeout, ...) and words of SQL alike. Under the Turkish rules 'I' and 'i' are
//   two letters: "Driver=" no longer meets "DRIVER", and no database opens ("Data
//   source name not found"). It is mended here, in the character type, and not
//   in how the keywords are spelt: the setting odbc holds the user's own string,
//   in any spelling, for any driver, and which spelling a driver compares with is
//   its own affair.
// - Numbers. A driver that turns a decimal into text by the C library's locale
//   (psqlODBC does) would write "8,50" under the Turkish one.
// The program's own texts depend on neither (platform/ascii.h; numbers for display
// take the user's settings from the environment, platform/numberformat.h). Call
// it after whatever takes the user's locale (Qt's application object calls
// setlocale(LC_ALL, "")) and before any connection opens; the headless run, which
// never takes the user's locale, does not need it. Windows: nothing to do, its
// driver manager does not compare by the C runtime's locale, and the program
// never changes that locale from "C".
void crulesfordrivers();

// While an object lives, the calling thread's character type is C.UTF-8 where
// the platform needs it. UTF-8: unixODBC converts the wide texts for a driver
// without wide functions (the SQLite one among them) by the character type in
// force when the connection opens, and keeps that conversion for the
// connection's life; under the C locale that would turn every non-ASCII path into
// '?'. C's case rules: the keywords are matched while the connection opens
// (crulesfordrivers), and a driver may set the process's LC_CTYPE from the
// environment as it connects (psqlODBC calls setlocale(LC_CTYPE, "")), which the
// thread's own setting outlasts. Nothing changes for other threads, and the
// previous setting comes back with the object's end; so does the process's
// character type and number format, should a driver have changed them meanwhile:
// the statements that run after the connection opened keep C's rules too.
class Utf8DriverText {
public:
    Utf8DriverText() noexcept;
    ~Utf8DriverText() noexcept;
    Utf8DriverText(const Utf8DriverText&) = delete;
    Utf8DriverText& operator=(const Utf8DriverText&) = delete;

private:
    void* utf8_ = nullptr;
    void* previous_ = nullptr;
    bool processrules_ = false;  // the process had C's rules when the object was made
};

}  // namespace hizlikdv::database
