/*
 * Turns connection settings into a line that names their database without showing a secret.
 * databasename takes the odbc value first, then the database file's path, then the server and
 * database. databaselines and buttontip wrap that name in the window's texts, and issample tells
 * when the settings still point at the sample beside the program.
 */
#include "app/databasename.h"

#include "app/texts.h"
#include "database/connstring.h"
#include "database/secrets.h"
#include "platform/ascii.h"
#include "platform/fspath.h"
#include "platform/numberformat.h"

#include <algorithm>
#include <filesystem>

namespace hizlikdv::app {

namespace {

// The keywords of an ODBC string that say which database it opens; user names,
// options and the like tell the owner nothing.
constexpr const char* naming[] = {"DSN",      "FILEDSN", "Server",      "Address",
                                  "Database", "DBQ",     "Data Source", "Initial Catalog"};

// A keyword counts when ascii::sameletters finds it equal to one of the naming keywords.
bool names(const std::string& keyword) {
    return std::any_of(std::begin(naming), std::end(naming),
                       [&](const char* name) { return ascii::sameletters(keyword, name); });
}

std::string odbcname(const std::string& odbc) {
    std::string shown;
    try {
        const std::vector<std::string> secrets = database::passwordsin(odbc);
        for (const auto& keyword : database::parseodbc(odbc)) {
            if (!names(keyword.name) || keyword.value.empty()) continue;
            // A value that equals any password found in the string is dropped even under a naming
            // keyword. For example, with Database=x and PWD=x, the Database pair is not shown.
            if (std::find(secrets.begin(), secrets.end(), keyword.value) != secrets.end()) continue;
            shown += (shown.empty() ? "" : ", ") + keyword.name + "=" + keyword.value;
        }
    } catch (const Failure&) {
        shown.clear();  // a string that cannot be read shows none of its text
    }
    return "ODBC: " + (shown.empty() ? std::string("ayar dosyasındaki odbc değeri") : shown);
}

}  // namespace

std::string databasename(const ConnectionSettings& s) {
    // The odbc value is checked first because the program connects with it instead of the other
    // values whenever it is set.
    if (!s.odbc.empty()) return odbcname(s.odbc);
    if (s.databasefile) return s.path;
    // For example, server "srv" and port "1433" give "srv,1433"; an empty port adds nothing.
    std::string server = s.server + (s.port.empty() ? "" : "," + s.port);
    return "SQL Server: " + server + ", veritabanı " + s.database;
}

bool issample(const ConnectionSettings& s, const std::string& programfolder) {
    // A server connection, an odbc value or an empty path can never be the sample.
    if (!s.databasefile || !s.odbc.empty() || s.path.empty()) return false;
    const std::filesystem::path path = platform::fspath(s.path);
    const std::u8string file = path.filename().u8string();
    if (!ascii::sameletters(std::string(file.begin(), file.end()), samplefile)) return false;
    // A bare file name counts, as it opens the file in the folder the program starts in.
    if (!path.has_parent_path()) return true;
    // With an error_code, a folder that is missing or cannot be read gives false instead of
    // raising.
    std::error_code error;
    return std::filesystem::equivalent(path.parent_path(), platform::fspath(programfolder), error);
}

std::string databaselines(const ConnectionSettings& s, const std::string& programfolder) {
    const std::string name = databasename(s);
    if (name.empty()) return {};
    std::string text = std::string(texts::databaseline) + name;
    if (issample(s, programfolder)) text += std::string("\n") + texts::sampledatabase;
    return text;
}

std::string buttontip(const ayarmodul::SettingsLocation& location) {
    std::string name;
    // A settings file that cannot be read leaves name empty, which selects the sentence that no
    // database is chosen.
    ignorefailure([&] { name = databasename(database::readsettings(location)); });
    return name.empty() ? std::string(texts::buttontipnone) : texts::buttontip + name;
}

std::string grouped(long number) {
    platform::NumberFormat turkish;
    turkish.decimal = ",";
    turkish.group = ".";
    // With no digits after the point, 1240 is written "1.240".
    turkish.digits = 0;
    return platform::formatlocalnumber(static_cast<double>(number), turkish);
}

}  // namespace hizlikdv::app
