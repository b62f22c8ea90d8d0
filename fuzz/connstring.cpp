// The connection-string readers and the translation to ODBC on any text: nothing
// crashes or trips a sanitizer, no settings value can add or split a keyword of
// the string that a driver gets, a string without its passwords holds no password
// keyword, and a database file that does not exist never translates.
#include "database/connstring.h"
#include "database/connection.h"
#include "database/connectionsettings.h"
#include "platform/ascii.h"
#include "platform/failure.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace hizlikdv;
using database::Keyword;

void require(bool condition) {
    if (!condition) __builtin_trap();
}

template <class Parse>
std::optional<std::vector<Keyword>> parsed(Parse parse, std::string_view text) {
    try {
        return parse(text);
    } catch (const Failure&) {
        return std::nullopt;
    }
}

using ascii::sameletters;
using database::ispasswordkeyword;
using database::passedthrough;

// The readers on the raw text, and the string without its passwords read by the
// same rules as the text.
void readers(const std::string& text) {
    auto oledb = parsed(database::parseoledb, text);
    auto odbc = parsed(database::parseodbc, text);
    std::string shown = database::withoutpasswords(text);  // documented never to raise
    bool asodbc = !oledb || passedthrough(database::keywordvalue(*oledb, "Provider"));
    if (asodbc && !odbc) return;
    // A malformed string may stay malformed without its passwords; whichever
    // rules can read what is left must find no password in it.
    for (auto parse : {database::parseodbc, database::parseoledb}) {
        auto after = parsed(parse, shown);
        if (!after) continue;
        for (const auto& keyword : *after) require(!ispasswordkeyword(keyword.name));
    }
    // Translating never touches a file here: a database-file string is left out.
    if (oledb && sameletters(database::keywordvalue(*oledb, "Provider"), "Microsoft.Jet.OLEDB.4.0")) return;
    try {
        database::translate(text, {"gizli", ""});
    } catch (const Failure&) {
    }
}

// A value reads back whole from either quoting.
void quoting(const std::string& value) {
    auto oledb = parsed(database::parseoledb, "k=" + database::oledbquote(value) + ";x=1");
    require(oledb && oledb->size() == 2 && (*oledb)[0].value == value);
    auto odbc = parsed(database::parseodbc, "k=" + database::odbcquote(value) + ";x=1");
    require(odbc && odbc->size() == 2 && (*odbc)[0].value == value);
}

// How FreeTDS (1.3) reads its string: a bare value up to the next ';', blanks
// kept; a braced one up to the first "};" (or '}' at the end), doubled braces left
// doubled.
std::vector<Keyword> freetdsread(std::string_view text) {
    std::vector<Keyword> keywords;
    while (!text.empty()) {
        std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) break;
        Keyword keyword{std::string(text.substr(0, equals)), ""};
        text.remove_prefix(equals + 1);
        std::size_t end;
        if (!text.empty() && text.front() == '{') {
            std::size_t close = text.find("};");
            if (close == std::string_view::npos) close = text.size() - 1;
            keyword.value = std::string(text.substr(1, close - 1));
            end = close + 1;
        } else {
            end = std::min(text.find(';'), text.size());
            keyword.value = std::string(text.substr(0, end));
        }
        keywords.push_back(keyword);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return keywords;
}

// The string that opendatabase builds from the SQL Server settings, as the
// driver gets it: each value in its own keyword, and no keyword more.
void sqlserver(bool integrated, const std::string& sqldata, const std::string& sqladi, const std::string& port,
               const std::string& user, const std::string& password, bool freetds) {
    std::string oledb = database::sqlserverstring(integrated, sqldata, sqladi, port, user, password);
    std::string driver = freetds ? "FreeTDS" : "ODBC Driver 18 for SQL Server";
    std::string odbc;
    try {
        odbc = database::translate(oledb, {"", driver});
    } catch (const Failure& failure) {
        // Only FreeTDS refuses a value (a ';' with a '}'): by its keyword, never its text.
        require(freetds && failure.number() == failurenumber::badconnectionstring);
        bool named = false;
        for (const char* keyword : {"Server", "Database", "UID", "PWD"})
            named = named || failure.description() == std::string("FreeTDS sürücüsü bu ") + keyword +
                                                          " değerini alamaz (';' ve '}' birlikte)";
        require(named);
        return;
    }
    std::vector<Keyword> keywords = freetds ? freetdsread(odbc) : database::parseodbc(odbc);
    std::vector<std::string> expected = {"Driver", "Server", "Database"};
    std::vector<std::string> values = {driver, sqladi + "," + port, sqldata};
    if (integrated) {
        expected.push_back("Trusted_Connection");
        values.push_back("Yes");
    } else {
        expected.insert(expected.end(), {"UID", "PWD"});
        values.insert(values.end(), {user, password});
    }
    if (freetds) {
        expected.push_back("TDS_Version");
        values.push_back("7.4");
    }
    require(keywords.size() == expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        require(keywords[i].name == expected[i] && keywords[i].value == values[i]);
}

// A database file that does not exist: the translation fails whatever else the
// string holds, so no driver is ever asked to open (and create) it.
void missingfile(const std::string& path, const std::string& tail) {
    std::string oledb = database::jetstring("/nonexistent-hizlikdv-fuzz/" + path, "gizli") + ";" + tail;
    try {
        database::translate(oledb, {"gizli", ""});
    } catch (const Failure&) {
        return;
    }
    require(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    bool integrated = input.ConsumeBool();
    bool freetds = input.ConsumeBool();
    std::string sqldata = input.ConsumeRandomLengthString(64);
    std::string sqladi = input.ConsumeRandomLengthString(64);
    std::string port = input.ConsumeRandomLengthString(8);
    std::string user = input.ConsumeRandomLengthString(64);
    std::string password = input.ConsumeRandomLengthString(64);
    std::string text = input.ConsumeRemainingBytesAsString();

    readers(text);
    quoting(password);
    sqlserver(integrated, sqldata, sqladi, port, user, password, freetds);
    missingfile(sqladi, text);
    return 0;
}
