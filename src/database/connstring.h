// Connection strings: the OLE DB form that the connection module builds, and its
// translation into an ODBC connection string when the connection opens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hizlikdv::database {

struct Keyword {
    std::string name;   // as written, outer blanks removed
    std::string value;  // unquoted
};

// Splits an OLE DB connection string into its keywords: pairs separated by ';',
// names and unquoted values trimmed, values in "..." or '...' with the quote
// doubled inside. Raises Failure(badconnectionstring) on an unclosed quote,
// text after a closing quote or a pair without '=' or without a name; its text
// gives the number of the character where the fault lies and never any of the
// string's text.
std::vector<Keyword> parseoledb(std::string_view text);

// Splits an ODBC connection string: pairs separated by ';', names trimmed, a value
// in braces with '}' doubled inside, other values trimmed. Raises
// Failure(badconnectionstring) as parseoledb does, an unclosed brace included.
std::vector<Keyword> parseodbc(std::string_view text);

// The keywords of text by ODBC rules, then by OLE DB rules, each read leniently:
// an unclosed brace or quote takes the rest of the string, and a pair without
// '=' is passed over. What any reader of a malformed string could take out of
// it. Never raises.
std::vector<Keyword> everyreading(std::string_view text);

// Whether a value could hold whole "name=value" pairs of a string: it holds ';'
// or '='. A quote or brace that went missing leaves such a value behind, with
// whatever followed it (a password, say) inside.
bool couldhidepairs(std::string_view value);

// A connection string that a user wrote (the odbc setting), checked before any
// driver manager sees it, since a driver manager's message may quote from it.
// Read strictly by the rules that translate reads it by; a Driver, DSN or
// Provider value that holds ';' or '=' (no name of a driver or a data source
// does) means a closing brace or quote went missing and the value took in the
// pairs after it. Raises Failure(badconnectionstring) naming the position, never
// the text.
void checkgiven(std::string_view text);

// The Jet provider's keyword (and provider property) for the database password.
inline constexpr const char* jetpasswordkeyword = "Jet OLEDB:Database Password";

// A provider whose string is ODBC's own and goes on as it stands: none, or MSDASQL.
bool passedthrough(std::string_view provider);

// The value of the first keyword called name (ASCII case ignored), or "".
std::string keywordvalue(const std::vector<Keyword>& keywords, std::string_view name);

// A value as it goes into an OLE DB string: unchanged when it holds no ';',
// quote, brace, '=' or outer blank; otherwise in double quotes (the inner ones
// doubled), or in single quotes when it holds only double ones.
std::string oledbquote(std::string_view value);

// A value as it goes into an ODBC string: unchanged when it holds no ';', brace,
// quote, '=' or outer blank; otherwise in braces with '}' doubled.
std::string odbcquote(std::string_view value);

// The Access ODBC drivers, newest first. translate names the newer one; opening
// falls back to the older one, built into every 32-bit Windows, when the newer one
// is not installed.
inline constexpr const char* accessdriver = "Microsoft Access Driver (*.mdb, *.accdb)";
inline constexpr const char* olderaccessdriver = "Microsoft Access Driver (*.mdb)";

// The SQLite ODBC driver by the name that its Windows installer registers, and
// by the one that Linux distributions register. Under Wine the Windows program
// meets the second: Wine's odbc32 hands connections to the host's unixODBC.
inline constexpr const char* windowssqlitedriver = "SQLite3 ODBC Driver";
inline constexpr const char* unixsqlitedriver = "SQLite3";

// What the translation needs beyond the string itself.
struct TranslateOptions {
    std::string jetpassword;        // the provider property jetpasswordkeyword
    std::string sqlserverdriver;    // ODBC driver name for SQLOLEDB
    std::string sqlitedriver = {};  // ODBC driver name for SQLite files; empty: the platform's usual one
    bool readonly = false;          // a SQLite file opened through a URI is opened read-only
};

// The ODBC connection string for an OLE DB one:
// - Provider Microsoft.Jet.OLEDB.4.0: a file that starts with the SQLite header
//   goes to the SQLite driver of the options (when none is named,
//   windowssqlitedriver on Windows and unixsqlitedriver elsewhere), never creating
//   a file; outside Windows the path goes in as a percent-encoded "file:" URI. A
//   missing file or a folder raises Failure; any other file goes to the Access
//   ODBC driver.
// - Provider SQLOLEDB / SQLOLEDB.1: the SQL Server driver of the options (FreeTDS
//   when none is named and not on Windows); Data Source goes in as given, a port
//   after a comma included. A driver whose name says SQLite is told never to
//   create its Database (a settings file that names it would otherwise leave an
//   empty file in the working folder).
// - No Provider, or MSDASQL: passed on as it stands (without the Provider keyword).
// Values are quoted the way the chosen driver reads them, so that no value adds or
// splits a keyword; a value that the driver cannot take in one piece (a ';' in a
// SQLite path on Windows, a ';' together with a '}' for FreeTDS) raises
// Failure(badconnectionstring). An unknown provider raises Failure too. Failure
// texts never hold a password.
std::string translate(std::string_view oledb, const TranslateOptions& options);

// Whether a keyword of a connection string holds a secret: Password, Pwd and the
// ones that drivers add (Pwd1 to Pwd3 and Password1 to Password3 of MySQL,
// KeyStoreSecret of the SQL Server drivers, the Jet database passwords, ...):
// every name with "pwd", "password", "secret" or "token" in it, and ClientKey
// (a key file with its password) and pqopt (libpq options, which may hold one).
// The one list; nothing else decides what is hidden.
bool ispasswordkeyword(std::string_view name);

// The connection string without its password keywords (ispasswordkeyword), as
// it reads once the connection is open. A string without a provider (or with
// MSDASQL) is read by ODBC rules, braces included; never raises.
std::string withoutpasswords(std::string_view oledb);

}  // namespace hizlikdv::database
