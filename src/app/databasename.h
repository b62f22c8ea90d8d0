// Which database the settings point at, in words that the shop's owner can
// check: the end box, the preview, the progress window, the tooltip of sikistir
// and "Bağlantıyı sına" all name it so. Never a secret. Knows no toolkit.
#pragma once

#include "app/connectionsettings.h"

#include <string>

namespace hizlikdv::app {

// The database that settings connect to, as they name it: the file's path as
// written; for SQL Server "SQL Server: <server>[,<port>], veritabanı <database>";
// for an odbc value, those of its pairs that name a data source, a server, a
// database or a file ("ODBC: DSN=Market, Database=MARKET"), never one that may
// hold a secret (database::passwordsin), or "ODBC: ayar dosyasındaki odbc
// değeri" when none does. Empty when the settings name no database (no file, or
// one that could not be read).
std::string databasename(const ConnectionSettings& settings);

// The sample database that the installers and the zips put beside the program:
// its file name, and the folder it lies in.
inline constexpr const char* samplefile = "dukkan.db";

// Whether settings still point at that sample: a database file (no odbc value)
// named samplefile, in any case, that lies in programfolder, or is named by its
// file name alone (the program started in its own folder, as its shortcuts
// start it, opens the one there).
bool issample(const ConnectionSettings& settings, const std::string& programfolder);

// "Veritabanı: <name>", then, for the sample, the sentence that says so and
// where to choose the shop's own. Empty when the settings name no database.
std::string databaselines(const ConnectionSettings& settings, const std::string& programfolder);

// The tooltip of sikistir: "Değiştirilecek veritabanı: <name>" for the settings
// in location as they read now, or the sentence that says that none is chosen
// (also when the file cannot be read).
std::string buttontip(const ayarmodul::SettingsLocation& location);

// A count as Turkish writes it, its thousands grouped with '.': "1.240".
std::string grouped(long number);

}  // namespace hizlikdv::app
