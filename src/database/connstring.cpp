#include "database/connstring.h"

#include "database/drivertext.h"
#include "platform/ascii.h"
#include "platform/failure.h"
#include "platform/filekind.h"
#include "platform/fspath.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

namespace hizlikdv::database {

namespace {

// A keyword with the place of its whole "name=value" text, so that it can be cut
// out of the string without touching the rest.
struct Pair {
    Keyword keyword;
    std::size_t begin;
    std::size_t end;  // one past the value, before the ';'
};

enum class Syntax { oledb, odbc };
// Strict reading raises on a malformed string; lenient reading, used where a
// password is to be removed, takes an unclosed quote or brace to the end of the
// string, so that nothing after it can stay behind.
enum class Mode { strict, lenient };

using ascii::containsletters;
using ascii::isblank;
using ascii::sameletters;
using ascii::trim;

// The number of the character at byte pos, counted from 1 as a reader counts
// them: a letter of several UTF-8 bytes is one character.
std::size_t characternumber(std::string_view text, std::size_t pos) {
    std::size_t number = 1;
    for (std::size_t i = 0; i < pos && i < text.size(); ++i)
        number += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    return number;
}

// Where the string goes wrong and how, never what it holds: the string may hold
// a password anywhere.
Failure malformed(std::string_view text, std::size_t pos, const std::string& why) {
    return Failure(failurenumber::badconnectionstring,
                   "Bağlantı dizesi okunamadı: " + std::to_string(characternumber(text, pos)) + ". karakterde " + why);
}

// Reads up to the closing character; a doubled closing character stands for itself.
std::string enclosed(std::string_view text, std::size_t& pos, char close, Mode mode) {
    const std::size_t opening = pos - 1;
    std::string value;
    for (;;) {
        if (pos >= text.size()) {
            if (mode == Mode::strict)
                throw malformed(text, opening,
                                close == '}' ? "açılan küme parantezi kapanmamış" : "açılan tırnak kapanmamış");
            return value;
        }
        char c = text[pos++];
        if (c == close) {
            if (pos < text.size() && text[pos] == close) {
                value += close;
                ++pos;
                continue;
            }
            return value;
        }
        value += c;
    }
}

// After a quoted value only blanks may come before the ';'.
void endofvalue(std::string_view text, std::size_t& pos, Mode mode) {
    while (pos < text.size() && isblank(text[pos])) ++pos;
    if (pos >= text.size() || text[pos] == ';') return;
    if (mode == Mode::strict)
        throw malformed(text, pos, "kapanan tırnaktan ya da parantezden sonra fazladan karakter var");
    pos = std::min(text.find(';', pos), text.size());
}

std::string plainvalue(std::string_view text, std::size_t& pos) {
    std::size_t end = std::min(text.find(';', pos), text.size());
    std::string value(trim(text.substr(pos, end - pos)));
    pos = end;
    return value;
}

std::string readvalue(std::string_view text, std::size_t& pos, Syntax syntax, Mode mode) {
    std::size_t start = pos;
    while (start < text.size() && isblank(text[start])) ++start;
    char first = start < text.size() ? text[start] : '\0';
    bool quoted = syntax == Syntax::oledb ? (first == '"' || first == '\'') : first == '{';
    if (!quoted) return plainvalue(text, pos);
    pos = start + 1;
    std::string value = enclosed(text, pos, syntax == Syntax::oledb ? first : '}', mode);
    endofvalue(text, pos, mode);
    return value;
}

std::size_t firstnonblank(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isblank(text[pos])) ++pos;
    return pos;
}

std::vector<Pair> scan(std::string_view text, Syntax syntax, Mode mode) {
    std::vector<Pair> pairs;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t begin = pos;
        std::size_t stop = std::min(text.find_first_of("=;", pos), text.size());
        if (stop == text.size() || text[stop] == ';') {
            // Empty pieces between separators are allowed, anything else needs '='.
            if (mode == Mode::strict && !trim(text.substr(pos, stop - pos)).empty())
                throw malformed(text, firstnonblank(text, pos), "başlayan bölümde '=' yok");
            pos = stop + 1;
            continue;
        }
        std::string name(trim(text.substr(pos, stop - pos)));
        if (mode == Mode::strict && name.empty()) throw malformed(text, stop, "'=' işaretinin önünde ad yok");
        pos = stop + 1;
        std::string value = readvalue(text, pos, syntax, mode);
        pairs.push_back({{std::move(name), std::move(value)}, begin, pos});
        ++pos;  // the ';'
    }
    return pairs;
}

std::vector<Keyword> keywordsof(std::vector<Pair> pairs) {
    std::vector<Keyword> keywords;
    keywords.reserve(pairs.size());
    for (auto& pair : pairs) keywords.push_back(std::move(pair.keyword));
    return keywords;
}

// The text without the pairs that cut selects, each with the ';' behind it.
std::string without(std::string_view text, const std::vector<Pair>& pairs,
                    const std::function<bool(const std::string&)>& cut) {
    std::string result;
    std::size_t copied = 0;
    for (const auto& pair : pairs) {
        if (!cut(pair.keyword.name)) continue;
        result += text.substr(copied, pair.begin - copied);
        copied = pair.end < text.size() ? pair.end + 1 : pair.end;
    }
    result += text.substr(std::min(copied, text.size()));
    return result;
}

// The provider as ADO finds it: read by OLE DB rules, but leniently, because a
// string for ODBC may hold braces that those rules do not know.
std::string providerof(std::string_view text) {
    return keywordvalue(keywordsof(scan(text, Syntax::oledb, Mode::lenient)), "Provider");
}

// ---- Jet: the file decides the driver ----

std::string braceddriver(const std::string& name) {
    std::string braced = "{";
    for (char c : name) braced += c == '}' ? std::string("}}") : std::string(1, c);
    return braced + "}";
}

// A missing file, or a folder in its place, is reported before any driver sees
// the path, so that no driver creates an empty database there. A device, FIFO or
// socket is refused before anything opens it: opening one may wait for ever.
void checkdatabasefile(const std::string& file) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path path = platform::fspath(file);
    // Say so when the path is empty: the file that a message would name is no file.
    if (file.empty()) throw Failure(failurenumber::filenotfound, "Veritabanı dosyasının yolu boş");
    switch (platform::lookat(file).kind) {
    case platform::FileKind::regular: return;
    case platform::FileKind::folder:
        throw Failure(failurenumber::pathnotfound, "Veritabanı yolu bir dosya değil, klasör: " + file);
    case platform::FileKind::special:
        throw Failure(failurenumber::accesserror,
                      "Veritabanı yolu bir dosya değil (aygıt, FIFO, soket ya da sistem dosyası): " + file);
    case platform::FileKind::missing: break;
    }
    // One that cannot be looked at (no right to its folder) is left to the reading.
    if (fs::status(path, error).type() != fs::file_type::not_found) return;
    fs::path folder = path.parent_path();
    if (!folder.empty() && !fs::is_directory(folder, error))
        throw Failure(failurenumber::pathnotfound, "Veritabanının klasörü bulunamadı: " + file);
    throw Failure(failurenumber::filenotfound, "Veritabanı dosyası bulunamadı: " + file);
}

bool startswithsqliteheader(const std::string& file) {
    static constexpr char header[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                        'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
    std::ifstream in(platform::fspath(file), std::ios::binary);
    if (!in) throw Failure(failurenumber::filenotfound, "Veritabanı dosyası okunamadı: " + file);
    char start[sizeof header] = {};
    in.read(start, sizeof start);
    return in.gcount() == sizeof start && std::equal(start, start + sizeof start, header);
}

bool inwalmode(const std::string& file) {
    std::ifstream in(platform::fspath(file), std::ios::binary);
    char versions[2] = {};
    in.seekg(18);
    in.read(versions, sizeof versions);
    return in.gcount() == sizeof versions && versions[0] == 2 && versions[1] == 2;
}

bool exists(const std::string& file) {
    std::error_code error;
    return std::filesystem::exists(platform::fspath(file), error);
}

// How SQLite opens a file read-only so that no byte of it, nor of its -wal and
// -shm, changes. A database in WAL mode (bytes 18 and 19 of its header are 2) is
// the hard one: a plain read-only reader creates -wal and -shm when they are
// missing, and rebuilds the index in -shm after a writer's crash; a writer would
// also copy the -wal's frames into the file and remove both.
// - No -wal: the file holds every committed change, and is read as it stands
//   (immutable), without the locks that would need -shm. A program that opened
//   it for writing while the check reads is not seen.
// - A -wal and its -shm: the index in -shm is read only (readonly_shm); when no
//   other program has it open, SQLite reads the -wal's frames into memory.
// - A -wal without its -shm cannot be read without making one: refused.
std::string readonlyparameters(const std::string& file) {
    if (!inwalmode(file)) return "mode=ro";
    if (!exists(file + "-wal")) return "mode=ro&immutable=1";
    if (exists(file + "-shm")) return "mode=ro&readonly_shm=1";
    throw Failure(failurenumber::accesserror,
                  "Veritabanı değiştirilmeden okunamaz: " + file + "-wal dosyası var, " + file +
                      "-shm dosyası yok. Veritabanını satış programıyla bir kez açıp kapatın.");
}

// Milliseconds for the driver's own wait on a database locked by another
// program. The driver's wait does not end on SQLCancel, so it is kept short: the
// connection tries the statement again until the command timeout, and a cancel
// ends the wait between two tries.
constexpr const char* busytimeout = "200";

std::string jet(const std::vector<Keyword>& keywords, const TranslateOptions& options) {
    std::string file = keywordvalue(keywords, "Data Source");
    checkdatabasefile(file);
    if (startswithsqliteheader(file)) {
        std::string driver = options.sqlitedriver.empty() ? defaultsqlitedriver : options.sqlitedriver;
        std::string parameters = options.readonly ? readonlyparameters(file) : std::string();
        return "Driver=" + braceddriver(driver) + ";Database=" + sqlitepath(file, parameters) +
               ";NoCreat=1;Timeout=" + busytimeout;
    }
    std::string password =
        options.jetpassword.empty() ? keywordvalue(keywords, jetpasswordkeyword) : options.jetpassword;
    std::string odbc = std::string("Driver={") + accessdriver + "};DBQ=" + odbcquote(file);
    if (!password.empty()) odbc += ";PWD=" + odbcquote(password);
    return odbc;
}

// ---- SQL Server ----

// FreeTDS (1.3) splits a bare value at ';' only and keeps its blanks, but it ends a
// braced value at the first "};" without undoing doubled braces. So: bare where
// possible, braced where no '}' is inside, refused otherwise.
std::string freetdsquote(const std::string& value, const char* keyword) {
    bool bare = value.find(';') == std::string::npos && (value.empty() || value.front() != '{');
    if (bare) return value;
    if (value.find('}') == std::string::npos) return "{" + value + "}";
    throw Failure(failurenumber::badconnectionstring,
                  std::string("FreeTDS sürücüsü bu ") + keyword + " değerini alamaz (';' ve '}' birlikte)");
}

std::string sqlserver(const std::vector<Keyword>& keywords, const TranslateOptions& options) {
    std::string driver = options.sqlserverdriver.empty() ? defaultsqlserverdriver : options.sqlserverdriver;
    bool freetds = containsletters(driver, "FreeTDS");
    auto quote = [freetds](const std::string& value, const char* keyword) {
        return freetds ? freetdsquote(value, keyword) : odbcquote(value);
    };
    std::string odbc = "Driver=" + braceddriver(driver) +
                       ";Server=" + quote(keywordvalue(keywords, "Data Source"), "Server") +
                       ";Database=" + quote(keywordvalue(keywords, "Initial Catalog"), "Database") + ";";
    if (sameletters(keywordvalue(keywords, "Integrated Security"), "SSPI"))
        odbc += "Trusted_Connection=Yes";
    else
        odbc += "UID=" + quote(keywordvalue(keywords, "User ID"), "UID") +
                ";PWD=" + quote(keywordvalue(keywords, "Password"), "PWD");
    // Left to choose its protocol, FreeTDS falls back to the Sybase one after a
    // timeout and then never gives up on a server that does not answer; SQL Server
    // speaks 7.x and answers 7.4 with the newest version it knows.
    if (freetds) odbc += ";TDS_Version=7.4";
    if (containsletters(driver, "SQLite")) odbc += ";NoCreat=1";
    return odbc;
}

bool needsquoting(std::string_view value) {
    return value.find_first_of(";\"'{}=") != std::string_view::npos ||
           (!value.empty() && (isblank(value.front()) || isblank(value.back())));
}

}  // namespace

bool passedthrough(std::string_view provider) {
    return provider.empty() || sameletters(provider, "MSDASQL") || sameletters(provider, "MSDASQL.1");
}

std::vector<Keyword> parseoledb(std::string_view text) { return keywordsof(scan(text, Syntax::oledb, Mode::strict)); }

std::vector<Keyword> parseodbc(std::string_view text) { return keywordsof(scan(text, Syntax::odbc, Mode::strict)); }

std::string keywordvalue(const std::vector<Keyword>& keywords, std::string_view name) {
    for (const auto& keyword : keywords)
        if (sameletters(keyword.name, name)) return keyword.value;
    return {};
}

std::string oledbquote(std::string_view value) {
    if (!needsquoting(value)) return std::string(value);
    bool single = value.find('"') != std::string_view::npos && value.find('\'') == std::string_view::npos;
    char quote = single ? '\'' : '"';
    std::string quoted(1, quote);
    for (char c : value) {
        quoted += c;
        if (c == quote) quoted += c;
    }
    return quoted + quote;
}

std::string odbcquote(std::string_view value) {
    if (!needsquoting(value)) return std::string(value);
    std::string quoted = "{";
    for (char c : value) {
        quoted += c;
        if (c == '}') quoted += c;
    }
    return quoted + "}";
}

std::string translate(std::string_view oledb, const TranslateOptions& options) {
    std::string provider = providerof(oledb);
    if (passedthrough(provider)) {
        auto pairs = scan(oledb, Syntax::odbc, Mode::lenient);
        return without(oledb, pairs, [](const std::string& name) { return sameletters(name, "Provider"); });
    }
    std::vector<Keyword> keywords = parseoledb(oledb);
    if (sameletters(provider, "Microsoft.Jet.OLEDB.4.0")) return jet(keywords, options);
    if (sameletters(provider, "SQLOLEDB") || sameletters(provider, "SQLOLEDB.1")) return sqlserver(keywords, options);
    throw Failure(failurenumber::badconnectionstring, "Tanınmayan veritabanı sağlayıcısı: " + provider);
}

std::vector<Keyword> everyreading(std::string_view text) {
    std::vector<Keyword> keywords = keywordsof(scan(text, Syntax::odbc, Mode::lenient));
    for (auto& keyword : keywordsof(scan(text, Syntax::oledb, Mode::lenient))) keywords.push_back(std::move(keyword));
    return keywords;
}

bool couldhidepairs(std::string_view value) { return value.find_first_of(";=") != std::string_view::npos; }

void checkgiven(std::string_view text) {
    const bool odbc = passedthrough(providerof(text));
    const std::vector<Pair> pairs = scan(text, odbc ? Syntax::odbc : Syntax::oledb, Mode::strict);
    for (const auto& pair : pairs) {
        const Keyword& keyword = pair.keyword;
        bool named = sameletters(keyword.name, "Driver") || sameletters(keyword.name, "DSN") ||
                     sameletters(keyword.name, "Provider");
        if (named && couldhidepairs(keyword.value))
            throw malformed(text, firstnonblank(text, pair.begin),
                            "başlayan " + keyword.name +
                                " değerinde ';' ya da '=' var: bir '}' ya da tırnak eksik olabilir, ardından gelen "
                                "ayarlar (parola da) o değerin içinde kalmış");
    }
}

bool ispasswordkeyword(std::string_view name) {
    for (const char* part : {"pwd", "password", "secret", "token"})
        if (containsletters(name, part)) return true;
    return sameletters(name, "ClientKey") || sameletters(name, "pqopt");
}

std::string withoutpasswords(std::string_view oledb) {
    Syntax syntax = passedthrough(providerof(oledb)) ? Syntax::odbc : Syntax::oledb;
    std::string shown = without(oledb, scan(oledb, syntax, Mode::lenient), ispasswordkeyword);
    // A malformed string may read differently by the other rules (an unclosed
    // quote is no quote to ODBC): take out what those rules see as a password too,
    // so that none is left whichever way the text is read later.
    Syntax other = syntax == Syntax::odbc ? Syntax::oledb : Syntax::odbc;
    return without(shown, scan(shown, other, Mode::lenient), ispasswordkeyword);
}

}  // namespace hizlikdv::database
