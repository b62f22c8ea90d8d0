// The connection settings as the settings dialog edits them: read from the
// settings file, checked, written back through the profile routines, and tried.
// Knows no toolkit.
#pragma once

#include "database/connectionsettings.h"
#include "settings/ayarmodul.h"

#include <string>
#include <vector>

namespace hizlikdv::app {

// The connection settings as the program reads them; the dialog owns every key
// of it but odbc, which it leaves as it is (see odbcnote).
using ConnectionSettings = database::ConnectionSettings;

// The values in the settings file (database::readsettings); a missing file or
// key reads as empty (a missing file as a database file with no path).
ConnectionSettings loadsettings(const ayarmodul::SettingsLocation& location);

// What is wrong with the values, one Turkish sentence each; empty when nothing is.
std::vector<std::string> validate(const ConnectionSettings& settings);

// Empty, or the sentence that tells the user that the file's odbc value, and not
// the dialog's, is what the program connects with.
std::string odbcnote(const ConnectionSettings& settings);

// Makes the folder that the location keeps for the file when it is missing
// (SettingsLocation::makefolder), copies the settings file to "<file>.bak" when it exists (keepbackup: no wider
// access than the file), then writes the keys that the dialog owns through
// writeini: only those whose value changes, so that a key that the file lacks is
// not added empty, and an engine or sign-in number that already means the same
// stays as it is written. The keys go into a new file that replaces the old one
// in one step (rewrite): a failure midway, a full disk included, leaves the file
// exactly as it was. Refused before anything is written: a file that
// database::settingsfileproblem refuses, and a key whose value in the file is
// longer than readini gives back while the dialog's value is that value cut.
// Raises Failure(accesserror) whose text says in Turkish which file could not
// be written, why, and that it was left as it was.
void savesettings(const ayarmodul::SettingsLocation& location, const ConnectionSettings& settings);

// What "Bağlantıyı sına" found.
struct Trial {
    enum class Verdict {
        ready,         // connected, and both tables have their kdv column
        lacking,       // connected, but a table or its kdv column cannot be read
        notconnected,  // the connection failed
    };
    Verdict verdict = Verdict::notconnected;
    // "Bağlantı kuruldu: <database> — 12 ürün grubu, 1.240 ürün; 312 kayıt
    // değişecek", with what is missing under it; or "Bağlantı kurulamadı:" and
    // the reason. Never a password.
    std::string text;
};

// Opens a connection of its own with the values as given, as opendatabase opens
// them (database::open; an odbc value, when the values hold one, included),
// counts the rows of the two tables and those that the four statements would
// change, with their own comparisons, changes nothing, and closes it. Waits for
// the server at most the login timeout (15 s): call it off the user-interface
// thread.
Trial tryconnection(const ConnectionSettings& settings);

// The ODBC drivers that this program can use (those of its own bitness).
std::vector<std::string> installeddrivers();

// "32 bit" or "64 bit": the program's own.
std::string bitness();

}  // namespace hizlikdv::app
