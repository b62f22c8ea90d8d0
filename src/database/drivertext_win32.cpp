#include "database/drivertext.h"

#include "database/connstring.h"
#include "database/odbc.h"
#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/failure.h"

#include <windows.h>

#include <string_view>

namespace hizlikdv::database {

const char* const defaultsqlitedriver = windowssqlitedriver;
const char* const defaultsqlserverdriver = "SQL Server";

// Windows signs in with the user's own account: the driver's text says it all.
const char* const windowssigninadvice = "";

// What the SQLite driver does with its Database value on Windows: it cuts the
// string at every ';' (it knows no braces), takes the value in the ANSI code page,
// expands environment variables written as %NAME%, and opens the result with
// SQLite's URI names allowed.
// - A path that the bare form carries (ASCII, no ';', no parameters) goes in as it
//   stands, as it always has.
// - Any other goes in as a URI: SQLite's parameters ("mode=ro") after '?', and
//   '%', '?', '#', ';' and every byte outside ASCII percent-encoded, so that the
//   value is ASCII and passes the code page unchanged (a folder named outside it
//   opens too); "C:\" and the separators stay as they are, SQLite reads them so.
// Either way, a value that the expansion would change names another file, and is
// refused rather than opened.
namespace {

bool bare(const std::string& file) {
    for (char c : file)
        if (static_cast<unsigned char>(c) >= 0x80 || c == ';') return false;
    return true;
}

std::string uri(const std::string& file, const std::string& parameters) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text = "file:";
    for (char c : file) {
        auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 || std::string_view("%?#;").find(c) != std::string_view::npos) {
            text += '%';
            text += hex[byte >> 4];
            text += hex[byte & 0x0F];
        } else {
            text += c;
        }
    }
    return parameters.empty() ? text : text + "?" + parameters;
}

void checknoexpansion(const std::string& value, const std::string& file) {
    const std::u16string text = platform::toutf16(value);
    const std::wstring wide(text.begin(), text.end());
    wchar_t expanded[4096];
    const DWORD length = ExpandEnvironmentStringsW(wide.c_str(), expanded, 4096);
    if (length == 0 || length > 4096 || wide != expanded)
        throw Failure(failurenumber::badconnectionstring,
                      "SQLite sürücüsü bu yoldaki '%...%' bölümünü ortam değişkeni olarak okur ve başka bir "
                      "dosya açar: " + file);
}

}  // namespace

std::string sqlitepath(const std::string& file, const std::string& parameters) {
    std::string value = parameters.empty() && bare(file) ? file : uri(file, parameters);
    checknoexpansion(value, file);
    return value;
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
