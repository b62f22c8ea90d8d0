// The connection settings as the settings dialog edits them: read from the
// settings file, checked, written back through the profile routines, and tried.
// Knows no toolkit.
#pragma once

#include "settings/ayarmodul.h"

#include <string>
#include <vector>

namespace hizlikdv::app {

// The keys of section ayar that the dialog owns. Every other key of the file
// (odbc among them) is left as it is.
struct ConnectionSettings {
    bool databasefile = true;    // veritabani=1; else SQL Server
    std::string path;            // ip
    std::string jetpassword;     // jetsifre
    std::string server;          // sqladi
    std::string port;            // port
    std::string database;        // sqldata
    bool windowssignin = false;  // sql_baglanti_sekli=0
    std::string user;            // sqlkullanici
    std::string password;        // sqlsifre
    std::string driver;          // sqlsurucu
    // Read, never written: a whole ODBC string, which the program takes in
    // place of the values above when it is there (see odbcnote).
    std::string odbc;  // odbc
};

// The values in the settings file; a missing file or key reads as empty (a
// missing file as a database file with no path).
ConnectionSettings loadsettings(const ayarmodul::SettingsLocation& location);

// What is wrong with the values, one Turkish sentence each; empty when nothing is.
std::vector<std::string> validate(const ConnectionSettings& settings);

// Empty, or the sentence that tells the user that the file's odbc value, and not
// the dialog's, is what the program connects with.
std::string odbcnote(const ConnectionSettings& settings);

// Copies the settings file to "<file>.bak" when it exists, then writes the keys
// that the dialog owns through writeini: only those whose value changes, so that
// a key that the file lacks is not added empty, and an engine or sign-in number
// that already means the same stays as it is written. Raises Failure(accesserror) whose text
// says in Turkish which file could not be written and why.
void savesettings(const ayarmodul::SettingsLocation& location, const ConnectionSettings& settings);

// Opens a connection of its own with the values as given (the string that
// opendatabase builds for them), runs nothing, and closes it. "Bağlantı kuruldu."
// or the reason in Turkish; never a password. Waits for the server at most the
// login timeout (15 s): call it off the user-interface thread. An empty Access
// password means the built-in default, as opendatabase takes it.
std::string tryconnection(const ConnectionSettings& settings);

// The ODBC drivers that this program can use (those of its own bitness).
std::vector<std::string> installeddrivers();

// "32 bit" or "64 bit": the program's own.
std::string bitness();

}  // namespace hizlikdv::app
