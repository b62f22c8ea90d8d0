// A copy of a database file, made beside it before the change, so that the
// shop can go back to the database as it was. The copy is named
// "<stem>.yedek-YYYY-MM-DD-HHMM<ext>" by the local time given ("dukkan.db" made
// at 08:15 on 13 December 2026: "dukkan.yedek-2026-12-13-0815.db"), with "-2",
// "-3" and on before the extension when that name is taken; nothing is ever
// overwritten. The copy grants no more access than the database file.
//
// Either a whole copy is made, or none is left behind and the result says why
// and where: the caller then asks the owner whether to go on without one (the
// window), or stops (the headless run, unless told to go on).
#pragma once

#include "database/adodb.h"
#include "database/connectionsettings.h"
#include "platform/clock.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

namespace hizlikdv::app::backup {

enum class Outcome {
    made,         // the copy is there, at Result::path
    nospace,      // the folder's disk has too little room for it; nothing was written
    cannotwrite,  // no new file can be made in the folder, or the folder cannot be looked at
    inuse,        // an Access lock file shows that another user has the database open
    failed,       // the copy could not be made or completed; what was made of it is removed
};

struct Result {
    Outcome outcome = Outcome::failed;
    // made: the copy. Otherwise the place that the reason names: the copy that
    // was to be made, its folder, or the lock file.
    std::filesystem::path path;
    // Why no copy was made, in Turkish, naming the place; empty when made.
    std::string reason;

    bool made() const noexcept { return outcome == Outcome::made; }
};

// Whether a copy is to be made for these settings: a database file (SQLite or
// Access) named by ip, with the setting yedek not turning it off. A server has
// none (its own backups are the server's business), nor a connection given as a
// whole odbc string, which names no file that the program knows.
bool wanted(const database::ConnectionSettings& settings);

// The name of the copy of databasefile made at when: beside it, number 1 without
// a suffix, number 2 and on with "-<number>" before the extension.
std::filesystem::path copyname(const std::filesystem::path& databasefile, const platform::LocalTime& when,
                               int number = 1);

// The free room that a copy of a database of size bytes asks for: its size and
// a margin, since a copy may come out larger than the file (indexes rebuilt
// row by row fill their pages less), and the change that follows writes too.
std::uintmax_t roomneeded(std::uintmax_t size);

// Where the free room of a folder is read: platform::freespace.
using FreeSpace = std::function<std::error_code(const std::filesystem::path& folder, std::uintmax_t& bytes)>;
std::error_code systemfreespace(const std::filesystem::path& folder, std::uintmax_t& bytes);

// Makes the copy of the database file that connection has open, before the
// change and outside any transaction. First the room: the folder's disk must
// have roomneeded(size) free, the size being that of the file and of its
// SQLite write-ahead log; freespace tells it. Then, by connection.dbmsname():
//   SQLite: "VACUUM INTO" through the connection, into a file claimed empty for
//     it first, so that the copy is one consistent state of the database while
//     other programs read or write it, and a whole database file of its own.
//   any other engine (Access): copyfile, with the program's own connection
//     holding one entry of the lock file.
// Raises nothing: every failure, the connection's included, is a Result.
Result make(database::Connection& connection, const std::filesystem::path& databasefile,
            const platform::LocalTime& when, const FreeSpace& freespace = systemfreespace);

// The users that the lock file of an Access database names ("<stem>.ldb",
// "<stem>.laccdb"): one entry of 64 bytes each, a computer name and a user
// name, written in the ANSI code page, as "KASA2 (Admin)". Entries of users
// who left without closing may stay in it. Empty when there is no lock file.
// Raises Failure(accesserror) naming the lock file when it cannot be read.
std::vector<std::string> lockfileusers(const std::filesystem::path& databasefile);

// The copy of an Access database: a plain copy of the file, made only when its
// lock file names no more users than ownusers (the program's own connection
// holds an entry while it is open); otherwise inuse, naming the lock file and
// the users that it lists. The room is asked of freespace as make asks it.
Result copyfile(const std::filesystem::path& databasefile, const platform::LocalTime& when, std::size_t ownusers,
                const FreeSpace& freespace = systemfreespace);

}  // namespace hizlikdv::app::backup
