// The change journal: one file per change, from which the change can be taken
// back row by row. It names the database and, for each step of rates.h, the
// keys of the rows that the step changed, each written through to the disk
// before the step commits.
//
// The file is JSON Lines (UTF-8, one JSON object per line, each line ended by
// "\n"), in the folder "gunluk" beside the settings file, named by the local
// time of the change: "2026-12-13-081500.jsonl" ("_2", "_3", ... added when a
// journal of that second is there already). Every line has "tur", its kind:
//
//   {"tur":"gunluk","bicim":1,"surum":"1.0.0","zaman":"2026-12-13T08:15:00+03:00",
//    "ayar":"C:\\Dukkan\\PELTA.dll","veritabani":{...}}
//       The first line, and only there. bicim: this format's number (a reader
//       refuses a higher one); surum: the program's version; zaman: the local
//       time with its offset from UTC; ayar: the settings file's full path;
//       veritabani, never with a password:
//         {"dosya":"C:\\Dukkan\\dukkan.mdb"}      a database file, its full path
//         {"sunucu":"KASA,1433","ad":"dukkan"}    SQL Server (sqladi, port) and the database
//         {"odbc":"DSN=kasa;UID=sa"}              an odbc string without its password keywords
//   {"tur":"adim","adim":0,"tablo":"grub","eski":"8","yeni":"10","anahtar":["id"]}
//       A step begins: its number in rates::step, its table, the value it finds
//       and the one it writes, and the columns of the key that names a row. A
//       table without a usable key has "anahtar":[] and "anahtarsiz":"<why>".
//   {"tur":"anahtarlar","adim":0,"satirlar":[[1],[2]]}
//       Keys of rows that the step changes, at most keysperline a line; each
//       key is a list of values, one per key column:
//         null                      NULL
//         12, -9223372036854775808  an integer (64 bits, exactly)
//         8.5, 2.0, 1e+300          a real (always with a fraction or an exponent)
//         {"gercek":"inf"}          a real that JSON cannot write: "inf", "-inf", "nan"
//         "A-12"                    a text that is valid UTF-8 (NUL included, as \u0000)
//         {"metin_hex":"41ff"}      a text that is not valid UTF-8, byte by byte
//         {"ikili_hex":"00ff"}      a binary value, byte by byte
//   {"tur":"adim_sonu","adim":0,"satir":2}
//       All the step's keys are in the file (satir of them), and on the disk:
//       written before the step commits.
//   {"tur":"islendi","adim":0}
//       The step committed; written after the commit.
//   {"tur":"adim_geri_alindi","adim":0,"geri_alinan":2,"dokunulmayan":0,"silinmis":0}
//       The undo took the step back: rows set back, rows left alone because
//       they hold another value by now, rows that are gone.
//   {"tur":"geri_alindi"}
//       The whole journal was taken back.
//
// A crash may cut the last line: a last line without its "\n" that does not
// read is ignored (and the reader says so); any other line that does not read
// is an error that names the file and the line.
#pragma once

#include "database/connectionsettings.h"
#include "platform/failure.h"
#include "platform/filesync.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace hizlikdv::journal {

// The journal's format, written in every file as "bicim".
inline constexpr int format = 1;
// Keys written on one line, so that a million of them never stand as one line.
inline constexpr std::size_t keysperline = 10000;

// The database that a journal belongs to, as the settings name it; never with a
// password in it.
struct Database {
    enum class Kind { file, server, odbc };
    Kind kind = Kind::file;
    std::string file;    // file: the full path
    std::string server;  // server: sqladi, with ",port" when a port is set
    std::string name;    // server: the database's name (sqldata)
    std::string odbc;    // odbc: the odbc string without its password keywords

    bool operator==(const Database&) const = default;
};

// The database that settings name: the odbc string when one is set (without
// its password keywords, database::withoutpasswords), else the database file
// (made full from the current folder) or the server and database.
Database databaseof(const database::ConnectionSettings& settings);

// The database that an open connection is on, from the string it was opened
// with (database::connectionstring of some settings): for a connection kept
// from an earlier run, whose settings may since have changed. Gives what
// databaseof gave for those settings.
Database databaseofconnection(const std::string& connectionstring);

// The database for a person: "veritabanı dosyası C:\Dukkan\dukkan.mdb",
// "SQL Server KASA,1433, veritabanı dukkan", "ODBC bağlantısı DSN=kasa".
std::string describe(const Database& database);

// Whether a and b are one database: one file (the same file by the system, when
// both are there, else the same path), one server and database name (ASCII case
// ignored, as the server does), or the same odbc string.
bool samedatabase(const Database& a, const Database& b);

// Nothing when a journal of database journalled may be taken back on the
// database current; otherwise why not, naming both.
std::optional<std::string> otherdatabase(const Database& journalled, const Database& current);

struct Header {
    int format = journal::format;
    std::string program;   // the program's version
    std::string time;      // local time with its offset: "2026-12-13T08:15:00+03:00"
    std::string settings;  // the settings file's full path
    Database database;
};

// The header of a change made now by this program with the settings read from
// settingsfile.
Header header(const std::string& settingsfile, const database::ConnectionSettings& settings);
// The same for a change made on database (databaseofconnection).
Header header(const std::string& settingsfile, const Database& database);

// The folder of the journals: "gunluk" beside settingsfile (made full from the
// current folder).
std::filesystem::path folderof(const std::string& settingsfile);

// One value of a key, with its exact type and bytes.
struct Null {
    bool operator==(const Null&) const = default;
};
struct Text {
    std::string bytes;  // as stored, any bytes
    bool operator==(const Text&) const = default;
};
struct Binary {
    std::string bytes;
    bool operator==(const Binary&) const = default;
};
using KeyValue = std::variant<Null, std::int64_t, double, Text, Binary>;
// A row's key: one value per key column.
using Key = std::vector<KeyValue>;

// How a step's key is told: its columns, or why the table has none.
struct KeyColumns {
    std::vector<std::string> columns;  // in the key's order; empty: no usable key
    std::string nokey;                 // when columns is empty: why (for the person reading)
};

// What the undo did with a step.
struct UndoCounts {
    std::uint64_t back = 0;       // set back to the value the step found
    std::uint64_t leftalone = 0;  // hold another value than the step wrote: left as they are
    std::uint64_t gone = 0;       // no longer there
    bool operator==(const UndoCounts&) const = default;
};

// Writes a journal, line by line, at its end only. Every failure to write is a
// Failure(accesserror, or diskfull for a full disk) whose text names the file
// and says why (app::writereason); after one, the writer refuses everything
// with the same failure, so that no line follows a half-written one. Calls out
// of order (a key outside a step, a commit of a step whose keys are not all
// written) raise Failure(badcall).
class Writer {
public:
    // A new journal in folder (made when missing; its parent must exist), named
    // by header.time, with header as its first line, on the disk when this
    // returns. Raises before anything is left behind: nothing in the folder
    // (but the folder itself) when the file could not be made or written.
    static Writer start(const std::filesystem::path& folder, const Header& header);
    // The journal at file, to add the undo's lines to. A last line that a crash
    // cut is taken away first. Raises as start does, and the reader's failures
    // for a file that does not read.
    static Writer resume(const std::filesystem::path& file);

    Writer(Writer&&) noexcept = default;
    Writer& operator=(Writer&&) noexcept = default;
    ~Writer() = default;

    const std::filesystem::path& file() const { return file_; }

    // Step index (rates::step) begins, with its table, values and key columns
    // from rates.h. Not on the disk yet.
    void beginstep(std::size_t index, const KeyColumns& key);
    // One changed row's key, with one value per key column. Written a line at a
    // time (keysperline).
    void addkey(const Key& key);
    // The step's keys are all given: written, with the step's end, through to
    // the disk. Call it before the step commits.
    void endstep();
    // The step that began did not reach its end (its transaction was rolled
    // back): its lines stay, and the reader takes a step without its end for one
    // that changed nothing. The next step may begin. Writes nothing.
    void abandonstep() noexcept;
    // Step index committed (after the commit), written through to the disk.
    void committed(std::size_t index);
    // The undo took step index back; written through to the disk.
    void undone(std::size_t index, const UndoCounts& counts);
    // The whole journal was taken back; written through to the disk.
    void alldone();

private:
    Writer(std::filesystem::path file, platform::AppendFile out);
    void writeline(const std::string& line);
    void sync();
    void flushkeys();
    [[noreturn]] void fail(std::error_code error);
    void check() const;

    std::filesystem::path file_;
    platform::AppendFile out_;
    std::optional<Failure> failed_;
    std::optional<std::size_t> step_;  // the step whose keys are being written
    std::size_t columns_ = 0;          // its key's columns
    std::uint64_t count_ = 0;          // its keys so far
    std::string pending_;              // keys not written yet, as JSON, comma-separated
    std::size_t pendingkeys_ = 0;
    std::vector<std::size_t> ended_;  // the steps whose keys are all on the disk
};

struct Step {
    std::size_t index = 0;  // rates::step
    std::string table;
    std::string from;
    std::string to;
    KeyColumns key;
    std::vector<Key> keys;
    bool ended = false;      // all its keys are in the file ("adim_sonu")
    bool committed = false;  // "islendi"
    std::optional<UndoCounts> undone;

    bool operator==(const Step&) const = default;
};

struct Journal {
    std::filesystem::path file;
    Header header;
    std::vector<Step> steps;  // in the file's order
    bool undone = false;      // "geri_alindi"
    // The number of the last line when a crash cut it and it was ignored.
    std::optional<std::size_t> cutline;
};

// The journal in file. Raises Failure(typemismatch) naming the file and the
// line for a line that does not read (but a cut last line), a first line that
// is no header, a format newer than this program's, and lines that do not fit
// together (keys outside a step, a count that differs from the keys read, a
// commit of a step whose keys were not all written); Failure(filenotfound or
// accesserror) when the file cannot be opened.
Journal read(const std::filesystem::path& file);

// The newest journal in folder of database that has not been taken back, by the
// time in the files' names; nothing when there is none (or no folder). Files of
// other databases are only read as far as their first line. Raises read's
// failures for a journal on the way that does not read.
std::optional<Journal> latest(const std::filesystem::path& folder, const Database& database);

}  // namespace hizlikdv::journal
