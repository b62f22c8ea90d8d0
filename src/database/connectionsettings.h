// The connection settings of section ayar of the settings file, read once into
// typed values, and how a connection is opened from them for each engine: the
// one place that builds the connection string and sets up the connection.
#pragma once

#include "database/adodb.h"
#include "platform/failure.h"
#include "settings/ayarmodul.h"

#include <functional>
#include <optional>
#include <string>

namespace hizlikdv::database {

// The Jet database password taken when the setting jetsifre is empty.
inline constexpr const char* defaultjetpassword = "quenlorba";

// Seconds that a statement may run on a SQL Server connection; a database file
// keeps the access layer's default.
inline constexpr int servercommandtimeout = 5;

struct ConnectionSettings {
    bool databasefile = true;    // veritabani reads as 1; any other number: SQL Server
    std::string path;            // ip
    std::string jetpassword;     // jetsifre; empty: defaultjetpassword
    std::string server;          // sqladi
    std::string port;            // port
    std::string database;        // sqldata
    bool windowssignin = false;  // sql_baglanti_sekli reads as 0
    std::string user;            // sqlkullanici
    std::string password;        // sqlsifre
    std::string driver;          // sqlsurucu; empty: the platform's usual driver
    // A whole ODBC string (DSN=... or Driver={...};...) that replaces the string
    // built from the values above, for either engine.
    std::string odbc;  // odbc
    // Whether each change keeps a journal from which it can be taken back
    // (gunluk): only a value that reads as the number 0 turns it off; missing,
    // empty, 1 or anything else leaves it on.
    bool journal = true;  // gunluk
    // yedek: a copy of a database file is made before the change unless the key
    // reads as the number 0; missing, empty or any other value keeps it on.
    bool backup = true;

    // Why the settings give no connection at all, in words the shop's operator
    // can act on, and never with a secret in them: the file is missing,
    // unreadable, no ordinary file or too large (databasefile is then true); a
    // value is longer than readini gives back whole (the reason names the key and
    // the limit, not the value); veritabani does not read as a number
    // (databasefile true); the odbc value cannot be read (the reason names the
    // position, not the text). Opening raises it.
    std::optional<Failure> noengine;
    // Why sql_baglanti_sekli does not read as a number; windowssignin is then
    // false. Opening a server without an odbc string raises it.
    std::optional<Failure> nosignin;
};

// Reads the keys of section ayar through ayarmodul::readini, each once and with
// the path built anew before every read: veritabani, ip, jetsifre, sqladi,
// sqldata, sqlkullanici, sqlsifre, port, sql_baglanti_sekli, sqlsurucu, odbc,
// gunluk. A missing file or key reads as empty. A file that settingsfileproblem
// refuses is not read at all. A value that readini gives cut
// (ayarmodul::cutbyreadini), in any key, and an odbc value that
// database::checkgiven refuses set noengine, so that nothing is opened with them. Raises Failure only where readini does.
// yedek. A
// missing file or key reads as empty. A file that settingsfileproblem refuses is
// not read at all. A value that readini gives cut (ayarmodul::cutbyreadini), in
// any key, and an odbc value that database::checkgiven refuses set noengine, so
// that nothing is opened with them. Raises Failure only where readini does.
ConnectionSettings readsettings(const ayarmodul::SettingsLocation& location);

// Why file cannot be a settings file, or nothing: no ordinary file (a device,
// a FIFO, a socket or a file of the system's own, which would block a reader or
// feed it without end), or larger than the profile routines read. Every road to
// the settings file (reading, saving, the backup copy) asks this first; a
// missing file is no problem here.
std::optional<Failure> settingsfileproblem(const std::string& file);

// The connection string for settings: odbc when it is set (checked by
// checkgiven first), else the OLE DB string of the engine (jetstring, or
// sqlserverstring by the sign-in mode). Raises noengine, a refused odbc value,
// and nosignin for a server whose sign-in mode is no number.
std::string connectionstring(const ConnectionSettings& settings);

// The OLE DB strings as the engines take them; every value is quoted with
// oledbquote, so that a value without special characters goes in unchanged and
// no value can add or split a keyword.
std::string jetstring(const std::string& ip, const std::string& password);
std::string sqlserverstring(bool integrated, const std::string& sqldata, const std::string& sqladi,
                            const std::string& port, const std::string& sqlkullanici, const std::string& sqlsifre);

// Sets up connection, which must not be open, for the engine of settings and
// opens it. A database file gets the connection string and the Jet password
// property; a server gets client cursors and servercommandtimeout first, then
// the string and the driver property. A server calls pause, when given, once
// before the string is set and twice before the open, so that a caller can let
// its window run while a slow server answers. Raises Failure at the first step
// that fails (noengine, nosignin, the access layer's failures); what was set
// before it stays set. A failed Windows sign-in says how to sign in instead
// where the platform needs it.
void open(Connection& connection, const ConnectionSettings& settings, const std::function<void()>& pause = {});

}  // namespace hizlikdv::database
