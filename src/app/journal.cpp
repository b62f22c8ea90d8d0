/*
 * Writes and reads a change journal as JSON Lines: a header line, then for each step a begin line,
 * batches of key lines and an end line, and later lines saying a step was committed or undone.
 * Writer::start makes a new file named after the header's time, and Writer::resume reopens an
 * existing one cut back to its whole lines. Writer calls must come in order: beginstep, addkey any
 * number of times, endstep, and then committed or undone only for an ended step. Once a write
 * fails, every later call throws that same failure. readfile and Steps rebuild a Journal line by
 * line, checking that each line fits the ones before it, and latest picks the newest journal of a
 * database that was not undone.
 */
#include "app/journal.h"

#include "app/filewrite.h"
#include "app/rates.h"
#include "database/connstring.h"
#include "database/secrets.h"
#include "platform/ascii.h"
#include "platform/clock.h"
#include "platform/fspath.h"
#include "settings/ayarmodul.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <utility>

#ifndef HIZLIKDV_VERSION
// Without a build-given version, the header's "surum" field carries this text.
#define HIZLIKDV_VERSION "0"
#endif

namespace hizlikdv::journal {

namespace fs = std::filesystem;
// Keys stay in the order written: "tur" first, for the person reading.
using json = nlohmann::ordered_json;

namespace {

// One line of the file, without its "\n". Texts that are not UTF-8 (a path of
// another code page) are written with U+FFFD in their place rather than not at
// all; the keys never go this way.
std::string line(const json& object) { return object.dump(-1, ' ', false, json::error_handler_t::replace); }

// ---- the database ----

// The values of the password keywords, blotted out once more after they were
// taken out: the one list (database::ispasswordkeyword) decides, read every way.
std::string odbcwithoutsecrets(const std::string& odbc) {
    // Collects each password value from every reading of the string, so a value that
    // withoutpasswords leaves in some spelling is still removed below.
    std::vector<std::string> secrets;
    for (const auto& keyword : database::everyreading(odbc))
        if (database::ispasswordkeyword(keyword.name)) secrets.push_back(keyword.value);
    // The Failure with number 0 exists only so the text can pass through withoutsecrets; its
    // description is the text with each collected value blotted out.
    const Failure shown(0, database::withoutpasswords(odbc));
    return database::withoutsecrets(shown, secrets).description();
}

// Each kind writes only its own keys, and databasefrom tells the kinds apart by which key is
// present, so the names here and there must stay the same.
json databasejson(const Database& database) {
    switch (database.kind) {
    case Database::Kind::file: return {{"dosya", database.file}};
    case Database::Kind::server: return {{"sunucu", database.server}, {"ad", database.name}};
    case Database::Kind::odbc: return {{"odbc", database.odbc}};
    }
    // Reached only for a value outside the enumeration, and gives JSON null.
    return {};
}

// ---- times and names ----

std::string isotime(const platform::LocalTime& t) {
    // The offset is in minutes and the sign comes from the signed value: utcoffset -330 gives
    // offset 330, printed as "-05:30" (330/60 = 5, 330%60 = 30).
    const int offset = std::abs(t.utcoffset);
    // snprintf cuts the text rather than overrun the buffer if a field is out of its usual range.
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second, t.utcoffset < 0 ? '-' : '+', offset / 60, offset % 60);
    return text;
}

// "2026-12-13T08:15:00+03:00" -> "2026-12-13-081500": names that sort by time.
std::string namefor(const std::string& time) {
    // 'd' stands for any digit and every other character must match exactly; only this prefix is
    // checked, so the UTC offset after it may be anything.
    const std::string pattern = "dddd-dd-ddTdd:dd:dd";
    bool fits = time.size() >= pattern.size();
    for (std::size_t i = 0; fits && i < pattern.size(); ++i)
        fits = pattern[i] == 'd' ? ascii::isdigit(time[i]) : time[i] == pattern[i];
    // Header times come from isotime, so a time that does not fit means the caller passed a bad
    // Header, hence badcall.
    if (!fits) throw Failure(failurenumber::badcall, "Günlük zamanı okunamadı: '" + time + "'");
    // Takes the date from positions 0-9, then hour 11-12, minute 14-15 and second 17-18, dropping
    // the separators and the offset.
    return time.substr(0, 10) + "-" + time.substr(11, 2) + time.substr(14, 2) + time.substr(17, 2);
}

// The order of the journals in a folder: the time in the name, then the number
// that a second journal of the same second got ("_2").
std::pair<std::string, unsigned long> orderof(const fs::path& file) {
    const std::string stem = platform::utf8path(file.stem());
    // Only the last '_' counts. "2026-12-13-081500_2" gives {"2026-12-13-081500", 2}, and the same
    // name without a suffix gives number 1, so the first file sorts before its "_2".
    const std::size_t mark = stem.rfind('_');
    const std::string number = mark == std::string::npos ? "" : stem.substr(mark + 1);
    // A suffix that is empty, not all digits, or longer than six digits stays part of the name,
    // which also keeps stoul from overflowing.
    if (number.empty() || number.size() > 6 || !std::all_of(number.begin(), number.end(), ascii::isdigit))
        return {stem, 1};
    return {stem.substr(0, mark), std::stoul(number)};
}

// ---- key values ----

// Valid UTF-8 as JSON takes it: no overlong forms, no surrogates, nothing past
// U+10FFFF. NUL is a character like any other.
bool validutf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        // low and high narrow the second byte for the lead bytes where overlong forms, surrogates
        // or code points past U+10FFFF would otherwise fit: E0 needs A0 or more, ED at most 9F, F0
        // at least 90 and F4 at most 8F.
        unsigned low = 0x80, high = 0xBF;  // the second byte's range
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c == 0xE0)
            length = 3, low = 0xA0;
        else if (c == 0xED)
            length = 3, high = 0x9F;
        else if (c >= 0xE1 && c <= 0xEF)
            length = 3;
        else if (c == 0xF0)
            length = 4, low = 0x90;
        else if (c >= 0xF1 && c <= 0xF3)
            length = 4;
        else if (c == 0xF4)
            length = 4, high = 0x8F;
        else
            return false;
        // Checked before text[i + 1] is read, so a sequence cut off at the end gives false instead
        // of reading past the view.
        if (text.size() - i < length) return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high) return false;
        // The bytes after the second only need the 10xxxxxx form. Lead bytes C0, C1, F5-FF and
        // stray continuation bytes have already returned false above.
        for (std::size_t k = 2; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += length;
    }
    return true;
}

// Two lowercase digits per byte, high nibble first: the byte 0xA7 becomes "a7", and empty input
// gives an empty string.
std::string hexof(std::string_view bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
    }
    return hex;
}

// Accepts both cases, although hexof writes only lowercase.
int hexdigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> bytesofhex(const std::string& hex) {
    // Odd length or any non-hex character gives nullopt, and valueof then refuses the tagged
    // value; an empty string gives empty bytes.
    if (hex.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexdigit(hex[i]), low = hexdigit(hex[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "4f" gives 4*16 + 15 = 79.
        bytes += static_cast<char>(high * 16 + low);
    }
    return bytes;
}

std::string tagged(const char* tag, const std::string& value) {
    // The value goes in without escaping. It is called only with hex digits or the words nan, inf
    // and -inf, none of which need quoting.
    return std::string("{\"") + tag + "\":\"" + value + "\"}";
}

// One value as JSON text, written straight into out: a million keys go through
// here, so no JSON object is built for an integer.
void appendvalue(std::string& out, const KeyValue& value) {
    // The alternatives are tested in the same order valueof reads them back: null, integer, real,
    // text, binary.
    if (std::holds_alternative<Null>(value)) {
        out += "null";
    } else if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        out += std::to_string(*integer);
    } else if (const auto* real = std::get_if<double>(&value)) {
        // The library writes the shortest digits that read back as the same
        // double, with ".0" on a whole number, so that it stays a real.
        if (std::isfinite(*real))
            out += json(*real).dump();
        else
            out += tagged("gercek", std::isnan(*real) ? "nan" : *real < 0 ? "-inf" : "inf");
    } else if (const auto* text = std::get_if<Text>(&value)) {
        // Text that is not valid UTF-8 would be altered by the dump, so it goes as hex under
        // "metin_hex" and reads back byte for byte.
        if (validutf8(text->bytes))
            out += json(text->bytes).dump();
        else
            out += tagged("metin_hex", hexof(text->bytes));
    } else {
        // Binary is always hex, so it can never be read back as Text.
        out += tagged("ikili_hex", hexof(std::get<Binary>(value).bytes));
    }
}

// ---- reading ----

// A line that does not read, or does not fit with those before it.
struct Broken : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const json& field(const json& object, const char* name) {
    auto at = object.find(name);
    // A Broken thrown here is turned by readfile into a Failure that names the file and the line.
    if (at == object.end()) throw Broken(std::string("\"") + name + "\" yok");
    return *at;
}

std::string textfield(const json& object, const char* name) {
    const json& value = field(object, name);
    if (!value.is_string()) throw Broken(std::string("\"") + name + "\" bir metin değil");
    return value.get<std::string>();
}

std::uint64_t countfield(const json& object, const char* name) {
    const json& value = field(object, name);
    // Accepts an unsigned number or a signed one of zero or more; -1 and any real, even 1.0, are
    // refused.
    if (!value.is_number_unsigned() && !(value.is_number_integer() && value.get<std::int64_t>() >= 0))
        throw Broken(std::string("\"") + name + "\" bir sayı değil");
    return value.get<std::uint64_t>();
}

std::size_t indexfield(const json& object) {
    const std::uint64_t index = countfield(object, "adim");
    // Matters only where size_t is narrower than 64 bits, and refuses the value before the cast
    // could cut it.
    if (index > std::numeric_limits<std::size_t>::max()) throw Broken("\"adim\" çok büyük");
    return static_cast<std::size_t>(index);
}

KeyValue valueof(const json& value) {
    if (value.is_null()) return Null{};
    // The parser stores non-negative integers as unsigned, so 9223372036854775808 arrives here and
    // is refused rather than wrapped to a negative.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            throw Broken("bir tamsayı 64 bite sığmıyor");
        return static_cast<std::int64_t>(value.get<std::uint64_t>());
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) return value.get<double>();
    if (value.is_string()) return Text{value.get<std::string>()};
    // The only tagged form is an object with a single string member, such as {"ikili_hex":"00ff"},
    // which gives Binary with two bytes; an unknown tag or bad hex falls through to the throw.
    if (value.is_object() && value.size() == 1 && value.begin().value().is_string()) {
        const std::string& tag = value.begin().key();
        const std::string& text = value.begin().value().get_ref<const std::string&>();
        if (tag == "gercek" && text == "inf") return std::numeric_limits<double>::infinity();
        if (tag == "gercek" && text == "-inf") return -std::numeric_limits<double>::infinity();
        if (tag == "gercek" && text == "nan") return std::numeric_limits<double>::quiet_NaN();
        const std::optional<std::string> bytes = bytesofhex(text);
        if (tag == "metin_hex" && bytes) return Text{*bytes};
        if (tag == "ikili_hex" && bytes) return Binary{*bytes};
    }
    // The value is dumped with replacement so that a message can still be built when it holds
    // bytes that are not UTF-8.
    throw Broken("okunamayan bir anahtar değeri: " + value.dump(-1, ' ', false, json::error_handler_t::replace));
}

Database databasefrom(const json& object) {
    if (!object.is_object()) throw Broken("\"veritabani\" okunamıyor");
    Database database;
    // The keys are tried in the order dosya, sunucu, odbc; the first one present decides and any
    // other keys are ignored.
    if (object.contains("dosya")) {
        database.kind = Database::Kind::file;
        database.file = textfield(object, "dosya");
    } else if (object.contains("sunucu")) {
        database.kind = Database::Kind::server;
        database.server = textfield(object, "sunucu");
        database.name = textfield(object, "ad");
    } else if (object.contains("odbc")) {
        database.kind = Database::Kind::odbc;
        database.odbc = textfield(object, "odbc");
    } else {
        throw Broken("\"veritabani\" ne dosya, ne sunucu, ne odbc");
    }
    return database;
}

Header headerfrom(const json& object) {
    // Only a first line whose "tur" is "gunluk" is a header.
    if (!object.contains("tur") || object["tur"] != "gunluk") throw Broken("ilk satır günlüğün başlığı değil");
    Header header;
    const std::uint64_t version = countfield(object, "bicim");
    if (version < 1) throw Broken("\"bicim\" okunamıyor");
    // A "bicim" above format belongs to a newer program, so the journal is refused instead of
    // misread; zero is refused too.
    if (version > static_cast<std::uint64_t>(format))
        throw Broken("programın daha yeni bir sürümünün günlüğü (biçim " + std::to_string(version) +
                     "; bu sürüm en çok " + std::to_string(format) + " okur)");
    header.format = static_cast<int>(version);
    header.program = textfield(object, "surum");
    header.time = textfield(object, "zaman");
    header.settings = textfield(object, "ayar");
    header.database = databasefrom(field(object, "veritabani"));
    return header;
}

// The lines after the first, fitted together into steps.
class Steps {
public:
    explicit Steps(Journal& journal) : journal_(journal) {}

    // Each line kind is checked against the steps read so far; a second header or an unknown kind
    // throws Broken.
    void take(const json& object) {
        const std::string kind = textfield(object, "tur");
        if (kind == "adim")
            begin(object);
        else if (kind == "anahtarlar")
            keys(object);
        else if (kind == "adim_sonu")
            end(object);
        else if (kind == "islendi")
            stepof(indexfield(object), "işlendi").committed = true;
        else if (kind == "adim_geri_alindi")
            undone(object);
        else if (kind == "geri_alindi")
            journal_.undone = true;
        else if (kind == "gunluk")
            throw Broken("ikinci bir başlık");
        else
            throw Broken("bilinmeyen satır türü \"" + kind + "\"");
    }

private:
    // Does not check that an earlier step ended. A step left open, for example by a crash before
    // resume, keeps ended false, and stepof later refuses lines about it.
    void begin(const json& object) {
        Step step;
        step.index = indexfield(object);
        step.table = textfield(object, "tablo");
        step.from = textfield(object, "eski");
        step.to = textfield(object, "yeni");
        const json& columns = field(object, "anahtar");
        if (!columns.is_array()) throw Broken("\"anahtar\" bir liste değil");
        for (const json& column : columns) {
            if (!column.is_string()) throw Broken("\"anahtar\" içinde metin olmayan bir sütun adı");
            step.key.columns.push_back(column.get<std::string>());
        }
        // A step with no key columns carries its "anahtarsiz" text instead, as beginstep writes
        // it.
        if (step.key.columns.empty()) step.key.nokey = textfield(object, "anahtarsiz");
        journal_.steps.push_back(std::move(step));
        open_ = true;
    }

    Step& openstep(const json& object) {
        const std::size_t index = indexfield(object);
        // Key and end lines must name the step begun last while it is still open.
        if (!open_ || journal_.steps.back().index != index)
            throw Broken("adım " + std::to_string(index) + " başlamadan ya da bittikten sonra gelen satır");
        return journal_.steps.back();
    }

    void keys(const json& object) {
        Step& step = openstep(object);
        const json& rows = field(object, "satirlar");
        if (!rows.is_array()) throw Broken("\"satirlar\" bir liste değil");
        for (const json& row : rows) {
            // Every row must hold one value per key column; rows from several key lines add up in
            // one step.
            if (!row.is_array() || row.size() != step.key.columns.size())
                throw Broken("anahtar sütunlarının sayısına uymayan bir satır");
            Key key;
            key.reserve(row.size());
            for (const json& value : row) key.push_back(valueof(value));
            step.keys.push_back(std::move(key));
        }
    }

    void end(const json& object) {
        Step& step = openstep(object);
        const std::uint64_t count = countfield(object, "satir");
        // The count in the end line must equal the keys read, so a lost key line is caught here.
        if (count != step.keys.size())
            throw Broken("adım " + std::to_string(step.index) + " " + std::to_string(count) + " satır diyor, " +
                         std::to_string(step.keys.size()) + " anahtar yazılmış");
        step.ended = true;
        open_ = false;
    }

    void undone(const json& object) {
        Step& step = stepof(indexfield(object), "geri alındı");
        // A second undo line for the same step overwrites the counts of the first.
        step.undone = UndoCounts{countfield(object, "geri_alinan"), countfield(object, "dokunulmayan"),
                                 countfield(object, "silinmis")};
    }

    // The last step of that number, whose keys must all be written.
    Step& stepof(std::size_t index, const char* what) {
        // Searches from the back, so when a number was begun again after an unended try, the
        // latest begin is the one that counts.
        for (auto step = journal_.steps.rbegin(); step != journal_.steps.rend(); ++step)
            if (step->index == index) {
                if (!step->ended)
                    throw Broken("adım " + std::to_string(index) + " anahtarları bitmeden " + what + " diyor");
                return *step;
            }
        throw Broken("adım " + std::to_string(index) + " hiç başlamadan " + what + " diyor");
    }

    Journal& journal_;
    bool open_ = false;  // the last step's keys are being read
};

struct Reading {
    Journal journal;
    bool header = false;      // the first line was whole
    // resume cuts the file back to this many bytes, dropping any cut last line.
    std::uint64_t whole = 0;  // bytes of the lines that were read whole
    bool endsline = true;     // those end with "\n"
};

// number is the one-based line number.
Failure brokenline(const fs::path& file, std::size_t number, const std::string& why) {
    return Failure(failurenumber::typemismatch, "Günlük dosyası okunamadı: " + platform::utf8path(file) + ", " +
                                                    std::to_string(number) + ". satır: " + why);
}

// The journal at file; only its first line when headeronly. A file without a
// whole first line (a crash before the header was on the disk: nothing changed
// under it) reads with header false.
Reading readfile(const fs::path& file, bool headeronly) {
    // Binary mode keeps any "\r" inside the line, so the byte counts in whole match the file.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::error_code error;
        // A file that is missing is told apart from one that exists but cannot be opened.
        const bool missing = !fs::exists(file, error);
        throw Failure(missing ? failurenumber::filenotfound : failurenumber::accesserror,
                      "Günlük dosyası açılamadı: " + platform::utf8path(file));
    }
    Reading reading;
    reading.journal.file = file;
    Steps steps(reading.journal);
    std::string text;
    std::size_t number = 0;
    while (std::getline(in, text)) {
        ++number;
        // getline sets eof only when the stream ended before a "\n", so ended is false just for a
        // last line without one.
        const bool ended = !in.eof();
        json object = json::parse(text, nullptr, false);
        if (object.is_discarded() || !object.is_object()) {
            // A broken last line with no "\n" is a write cut short: it is recorded in cutline and
            // reading stops. A broken line that ends in "\n" is damage and throws.
            if (!ended) {
                reading.journal.cutline = number;
                break;
            }
            throw brokenline(file, number, "JSON olarak okunamıyor");
        }
        try {
            if (number == 1)
                reading.journal.header = headerfrom(object);
            else
                steps.take(object);
        } catch (const Broken& broken) {
            throw brokenline(file, number, broken.what());
        }
        // A first line that was cut short never gets here, so header stays false for it.
        reading.header = true;
        // For example, a 10-byte line with its "\n" adds 11, and a last line without one adds only
        // its 10.
        reading.whole += text.size() + (ended ? 1 : 0);
        reading.endsline = ended;
        if (headeronly) break;
    }
    // Only bad() means a device error; the eof and fail flags set at a normal end are not errors.
    // number + 1 is the line that was being read.
    if (in.bad())
        throw Failure(failurenumber::deviceio, "Günlük dosyası okunamadı: " + platform::utf8path(file) + ", " +
                                                   std::to_string(number + 1) + ". satır");
    return reading;
}

// ---- writing ----

Failure writefailure(const fs::path& file, std::error_code error) {
    // A full disk gets its own number; every other error counts as an access error.
    const long number = error == std::errc::no_space_on_device ? failurenumber::diskfull : failurenumber::accesserror;
    return Failure(number,
                   "Değişiklik günlüğü yazılamadı: " + platform::utf8path(file) + "\n" + app::writereason(error));
}

// For calls in the wrong order, as opposed to errors of the file.
Failure outoforder(const std::string& why) { return Failure(failurenumber::badcall, "Günlük: " + why); }

json headerjson(const Header& header) {
    // "tur" comes first because ordered_json keeps the order written here.
    return {{"tur", "gunluk"},      {"bicim", header.format},  {"surum", header.program},
            {"zaman", header.time}, {"ayar", header.settings}, {"veritabani", databasejson(header.database)}};
}

}  // namespace

Database databaseof(const database::ConnectionSettings& settings) {
    Database database;
    // A non-empty ODBC string wins over the file and server settings; a port is added after a
    // comma, as in "server,1433".
    if (!settings.odbc.empty()) {
        database.kind = Database::Kind::odbc;
        database.odbc = odbcwithoutsecrets(settings.odbc);
    } else if (settings.databasefile) {
        database.kind = Database::Kind::file;
        database.file = ayarmodul::fullpath(settings.path);
    } else {
        database.kind = Database::Kind::server;
        database.server = settings.port.empty() ? settings.server : settings.server + "," + settings.port;
        database.name = settings.database;
    }
    return database;
}

Database databaseofconnection(const std::string& connectionstring) {
    std::vector<database::Keyword> keywords;
    // A string that does not parse leaves keywords empty, so provider is empty and the whole
    // string is handled as ODBC below.
    ignorefailure([&] { keywords = database::parseoledb(connectionstring); });
    const std::string provider = database::keywordvalue(keywords, "Provider");
    Database database;
    // A provider starting with "SQLOLED" in any letter case means a server; any other non-empty
    // provider means a database file.
    if (ascii::sameletters(provider.substr(0, 7), "SQLOLED")) {
        database.kind = Database::Kind::server;
        database.server = database::keywordvalue(keywords, "Data Source");
        // The string always has the port's comma; the settings name a server without one.
        if (!database.server.empty() && database.server.back() == ',') database.server.pop_back();
        database.name = database::keywordvalue(keywords, "Initial Catalog");
    } else if (!provider.empty()) {
        database.kind = Database::Kind::file;
        database.file = ayarmodul::fullpath(database::keywordvalue(keywords, "Data Source"));
    } else {
        database.kind = Database::Kind::odbc;
        database.odbc = odbcwithoutsecrets(connectionstring);
    }
    return database;
}

std::string describe(const Database& database) {
    switch (database.kind) {
    case Database::Kind::file: return "veritabanı dosyası " + database.file;
    case Database::Kind::server: return "SQL Server " + database.server + ", veritabanı " + database.name;
    case Database::Kind::odbc: return "ODBC bağlantısı " + database.odbc;
    }
    return {};
}

bool samedatabase(const Database& a, const Database& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
    case Database::Kind::file: {
        // Equal texts match at once; otherwise the filesystem decides, and an error, such as one
        // path being missing, counts as a different database.
        if (a.file == b.file) return true;
        std::error_code error;
        const bool same = fs::equivalent(platform::fspath(a.file), platform::fspath(b.file), error);
        return !error && same;
    }
    // Server and database names are compared without regard to ASCII letter case, while ODBC
    // strings must be identical.
    case Database::Kind::server: return ascii::sameletters(a.server, b.server) && ascii::sameletters(a.name, b.name);
    case Database::Kind::odbc: return a.odbc == b.odbc;
    }
    return false;
}

std::optional<std::string> otherdatabase(const Database& journalled, const Database& current) {
    // nullopt means the journal belongs to the current database; otherwise the text names both
    // databases.
    if (samedatabase(journalled, current)) return std::nullopt;
    return "Bu günlük başka bir veritabanına ait: günlükteki " + describe(journalled) + ", ayarlardaki " +
           describe(current) + ".";
}

Header header(const std::string& settingsfile, const database::ConnectionSettings& settings) {
    return header(settingsfile, databaseof(settings));
}

Header header(const std::string& settingsfile, const Database& database) {
    // The time is taken when the header is made, and Writer::start also names the file after it.
    return {format, HIZLIKDV_VERSION, isotime(platform::localnow()), ayarmodul::fullpath(settingsfile), database};
}

fs::path folderof(const std::string& settingsfile) {
    // Journals live in a "gunluk" folder next to the settings file.
    return platform::fspath(ayarmodul::fullpath(settingsfile)).parent_path() / "gunluk";
}

// ---- Writer ----

Writer::Writer(fs::path file, platform::AppendFile out) : file_(std::move(file)), out_(std::move(out)) {}

Writer Writer::start(const fs::path& folder, const Header& header) {
    const std::string name = namefor(header.time);
    // Creates the folder and then syncs its parent; the result of that parent sync is not checked.
    if (std::error_code error = platform::makefolder(folder)) throw writefailure(folder, error);
    // The folder's own entry, when it was just made, must survive a crash too.
    platform::syncfolder(folder.parent_path());
    for (unsigned n = 1;; ++n) {
        // The first try has no suffix, and later tries add "_2", "_3" and so on.
        const fs::path file = folder / platform::fspath(name + (n == 1 ? "" : "_" + std::to_string(n)) + ".jsonl");
        std::error_code error;
        platform::AppendFile out = platform::AppendFile::create(file, error);
        // A name already taken moves on to the next suffix; at n = 1000 file_exists is thrown as a
        // write failure.
        if (error == std::errc::file_exists && n < 1000) continue;
        if (error) throw writefailure(file, error);
        Writer writer(file, std::move(out));
        // If the header cannot be written and synced, the file is removed so that no journal
        // without a header remains; out_ is reset first so the handle is closed before the
        // removal.
        try {
            writer.writeline(line(headerjson(header)));
            writer.sync();
            // fail throws, so a folder that could not be synced also ends in the catch below.
            if (std::error_code synced = platform::syncfolder(folder)) writer.fail(synced);
        } catch (...) {
            writer.out_ = {};
            std::error_code ignored;
            fs::remove(file, ignored);
            throw;
        }
        return writer;
    }
}

Writer Writer::resume(const fs::path& file) {
    // Reads the whole file so that the ended steps and the length of the whole lines are known.
    Reading reading = readfile(file, false);
    if (!reading.header) throw brokenline(file, 1, "günlüğün başlığı yok");
    std::error_code error;
    // Continues after the last whole line, dropping any line cut off by a crash.
    platform::AppendFile out = platform::AppendFile::extend(file, reading.whole, error);
    if (error) throw writefailure(file, error);
    Writer writer(file, std::move(out));
    // ended_ is rebuilt so committed and undone work for steps ended before the restart. A step
    // still open when the file was cut is not resumed.
    for (const Step& step : reading.journal.steps)
        if (step.ended) writer.ended_.push_back(step.index);
    // A last line that lost only its "\n" is whole: it gets it back.
    if (!reading.endsline) writer.writeline("");
    return writer;
}

void Writer::check() const {
    // Once a write has failed, every later call throws that same stored failure, so nothing more
    // is written after a gap.
    if (failed_) throw *failed_;
}

void Writer::fail(std::error_code error) {
    failed_ = writefailure(file_, error);
    throw *failed_;
}

// The text and its "\n" go out in one append so that a line is never written without its end.
void Writer::writeline(const std::string& text) {
    check();
    std::string whole;
    whole.reserve(text.size() + 1);
    whole += text;
    whole += '\n';
    if (std::error_code error = out_.append(whole)) fail(error);
}

void Writer::sync() {
    check();
    if (std::error_code error = out_.sync()) fail(error);
}

void Writer::beginstep(std::size_t index, const KeyColumns& key) {
    check();
    if (step_) throw outoforder("adım " + std::to_string(*step_) + " bitmeden yeni bir adım başladı");
    // Only steps known to rates can be begun; the table and the old and new names come from
    // rates::step, not from the caller.
    if (index >= rates::stepcount) throw outoforder("böyle bir adım yok: " + std::to_string(index));
    const rates::Step step = rates::step(index);
    json object = {{"tur", "adim"},     {"adim", index},   {"tablo", step.table},
                   {"eski", step.from}, {"yeni", step.to}, {"anahtar", key.columns}};
    if (key.columns.empty()) object["anahtarsiz"] = key.nokey;
    writeline(line(object));
    step_ = index;
    // columns_ and count_ are kept for the checks in addkey and the count in endstep.
    columns_ = key.columns.size();
    count_ = 0;
}

void Writer::addkey(const Key& key) {
    check();
    if (!step_) throw outoforder("adım dışında bir anahtar");
    // A step with no key columns takes no keys at all.
    if (key.size() != columns_ || columns_ == 0)
        throw outoforder("anahtarın " + std::to_string(key.size()) + " değeri var, adımın " + std::to_string(columns_) +
                         " anahtar sütunu");
    // Keys wait in pending_ as JSON text and go out as one line every keysperline keys; nothing is
    // synced until endstep.
    if (pendingkeys_ > 0) pending_ += ',';
    pending_ += '[';
    for (std::size_t i = 0; i < key.size(); ++i) {
        if (i > 0) pending_ += ',';
        appendvalue(pending_, key[i]);
    }
    pending_ += ']';
    ++pendingkeys_;
    ++count_;
    if (pendingkeys_ == keysperline) flushkeys();
}

void Writer::flushkeys() {
    if (pendingkeys_ == 0) return;
    // Built by hand, like the values, to avoid building a JSON object per line. *step_ is set here
    // because both callers check step_ first.
    std::string text = "{\"tur\":\"anahtarlar\",\"adim\":" + std::to_string(*step_) + ",\"satirlar\":[";
    text.reserve(text.size() + pending_.size() + 2);
    text += pending_;
    text += "]}";
    writeline(text);
    pending_.clear();
    pendingkeys_ = 0;
}

void Writer::endstep() {
    check();
    if (!step_) throw outoforder("bitecek bir adım yok");
    flushkeys();
    writeline(line({{"tur", "adim_sonu"}, {"adim", *step_}, {"satir", count_}}));
    // Synced before the index goes into ended_, so committed can only follow keys that are on the
    // disk.
    sync();
    ended_.push_back(*step_);
    step_.reset();
}

void Writer::abandonstep() noexcept {
    // Buffered keys are dropped without being written; key lines already flushed stay in the file,
    // and with no end line the reader leaves that step unended.
    step_.reset();
    pending_.clear();
    pendingkeys_ = 0;
    count_ = 0;
}

void Writer::committed(std::size_t index) {
    check();
    // Only a step whose end line was written and synced may be marked committed.
    if (std::find(ended_.begin(), ended_.end(), index) == ended_.end())
        throw outoforder("adım " + std::to_string(index) + " anahtarları diske yazılmadan işlendi");
    writeline(line({{"tur", "islendi"}, {"adim", index}}));
    sync();
}

void Writer::undone(std::size_t index, const UndoCounts& counts) {
    check();
    // Likewise, undo counts are written only for an ended step, and each is synced at once.
    if (std::find(ended_.begin(), ended_.end(), index) == ended_.end())
        throw outoforder("adım " + std::to_string(index) + " günlükte yokken geri alındı");
    writeline(line({{"tur", "adim_geri_alindi"},
                    {"adim", index},
                    {"geri_alinan", counts.back},
                    {"dokunulmayan", counts.leftalone},
                    {"silinmis", counts.gone}}));
    sync();
}

void Writer::alldone() {
    check();
    // Marks the whole journal undone; latest skips journals marked this way.
    writeline(line({{"tur", "geri_alindi"}}));
    sync();
}

// ---- reading ----

Journal read(const fs::path& file) {
    // A file whose first line never became whole is refused here.
    Reading reading = readfile(file, false);
    if (!reading.header) throw brokenline(file, 1, "günlüğün başlığı yok");
    return std::move(reading.journal);
}

std::optional<Journal> latest(const fs::path& folder, const Database& database) {
    std::error_code error;
    std::vector<fs::path> files;
    // Any error reading the folder, including a missing folder, just ends the listing, which can
    // make the result nullopt.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::error_code kind;
        if (entry->path().extension() == ".jsonl" && entry->is_regular_file(kind)) files.push_back(entry->path());
    }
    // Newest first: pairs compare by the time in the name, then by the suffix number, so "_2"
    // comes before the file without a suffix.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) { return orderof(a) > orderof(b); });
    for (const fs::path& file : files) {
        // A file whose header never reached the disk belongs to a change that
        // never began.
        const Reading head = readfile(file, true);
        if (!head.header || !samedatabase(head.journal.header.database, database)) continue;
        // A broken line further on in a matching journal throws here instead of being skipped.
        Journal journal = read(file);
        if (!journal.undone) return journal;
    }
    return std::nullopt;
}

}  // namespace hizlikdv::journal
