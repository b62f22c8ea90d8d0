#include "app/backup.h"

#include "app/filewrite.h"
#include "platform/codepage.h"
#include "platform/diskspace.h"
#include "platform/filekind.h"
#include "platform/filereplace.h"
#include "platform/fspath.h"

#include <cstdio>
#include <optional>

namespace hizlikdv::app::backup {

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t megabyte = 1024 * 1024;
// Names tried before giving up: "-2" to "-99" for copies made in one minute.
constexpr int mostnames = 99;

using platform::utf8path;

Result skipped(Outcome outcome, const fs::path& where, std::string reason) {
    return {outcome, where, std::move(reason)};
}

fs::path folderof(const fs::path& file) {
    fs::path folder = file.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

std::string megabytes(std::uintmax_t bytes, bool roundup) {
    return std::to_string(roundup ? (bytes + megabyte - 1) / megabyte : bytes / megabyte) + " MB";
}

// The size of what the copy holds: the file, and a SQLite write-ahead log
// beside it, whose pages the copy takes in too.
std::uintmax_t databasesize(const fs::path& databasefile) {
    std::uintmax_t size = platform::lookat(utf8path(databasefile)).size;
    platform::FileFacts log = platform::lookat(utf8path(databasefile) + "-wal");
    if (log.kind == platform::FileKind::regular) size += log.size;
    return size;
}

// Why there is no room for the copy, or nothing when there is.
std::optional<Result> checkroom(const fs::path& databasefile, const FreeSpace& freespace) {
    const fs::path folder = folderof(databasefile);
    std::uintmax_t free = 0;
    if (std::error_code error = freespace(folder, free))
        return skipped(Outcome::cannotwrite, folder,
                       "Yedek alınamadı: " + utf8path(folder) + " klasörüne bakılamadı.\n" + writereason(error));
    const std::uintmax_t needed = roomneeded(databasesize(databasefile));
    if (free >= needed) return std::nullopt;
    return skipped(Outcome::nospace, folder,
                   "Yedek için yer yok: " + utf8path(folder) + " klasörünün diskinde " + megabytes(free, false) +
                       " boş, yedek için " + megabytes(needed, true) + " gerekiyor.");
}

// Makes the copy's file, empty, under the first name of when that nothing holds,
// with no wider access than the database file. The file stays ours: nobody else
// takes the name while the copy is written into it, and nothing is overwritten.
std::optional<Result> claimname(const fs::path& databasefile, const platform::LocalTime& when, fs::path& claimed) {
    const std::string like = utf8path(databasefile);
    for (int number = 1; number <= mostnames; ++number) {
        const fs::path target = copyname(databasefile, when, number);
        if (platform::lookat(utf8path(target)).kind != platform::FileKind::missing) continue;
        std::error_code error = platform::writenew(utf8path(target), "", like);
        if (!error) {
            claimed = target;
            return std::nullopt;
        }
        // Made by another program since it was looked at (or a link that leads
        // nowhere, which looks like nothing): the next name.
        if (error == std::errc::file_exists || platform::lookat(utf8path(target)).kind != platform::FileKind::missing)
            continue;
        return skipped(Outcome::cannotwrite, target,
                       "Yedek alınamadı: " + utf8path(folderof(databasefile)) +
                           " klasörüne yedek dosyası yazılamıyor: " + utf8path(target) + "\n" + writereason(error));
    }
    return skipped(Outcome::failed, folderof(databasefile),
                   "Yedek alınamadı: " + utf8path(folderof(databasefile)) +
                       " klasöründe bu dakika için boş bir yedek adı kalmadı.");
}

// A copy that could not be completed goes, so that no part of one is ever
// taken for a backup.
Result removepart(const fs::path& target, const std::string& why) {
    platform::removefile(utf8path(target));
    return skipped(Outcome::failed, target,
                   "Yedek alınamadı: " + utf8path(target) + "\n" + why + "\nYarım kalan yedek dosyası silindi.");
}

std::optional<Result> checkfile(const fs::path& databasefile) {
    if (platform::lookat(utf8path(databasefile)).kind == platform::FileKind::regular) return std::nullopt;
    return skipped(Outcome::failed, databasefile,
                   "Yedek alınamadı: veritabanı dosyası bulunamadı: " + utf8path(databasefile));
}

// The text of the path as a SQL string literal.
std::string sqlliteral(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c;
        if (c == '\'') quoted += '\'';
    }
    return quoted + "'";
}

// The engine writes one consistent state of the database into the claimed
// file, reading as any reader does, while others go on reading and writing.
Result vacuuminto(database::Connection& connection, const fs::path& target) {
    try {
        connection.execute("VACUUM INTO " + sqlliteral(utf8path(target)));
    } catch (const Failure& failure) {
        return removepart(target, failure.description());
    }
    if (std::error_code error = platform::flushfile(utf8path(target))) return removepart(target, writereason(error));
    return {Outcome::made, target, {}};
}

Result plaincopy(const fs::path& databasefile, const fs::path& target) {
    if (std::error_code error = platform::copyinto(utf8path(databasefile), utf8path(target)))
        return removepart(target, writereason(error));
    return {Outcome::made, target, {}};
}

// The room, then a name of its own, then the copy itself.
Result copywith(const fs::path& databasefile, const platform::LocalTime& when, const FreeSpace& freespace,
                const std::function<Result(const fs::path& target)>& copy) {
    if (auto problem = checkroom(databasefile, freespace)) return *problem;
    fs::path target;
    if (auto problem = claimname(databasefile, when, target)) return *problem;
    return copy(target);
}

// One name of an entry of a lock file: ANSI text padded with NULs (or blanks).
std::string lockfield(const std::string& bytes, std::size_t from, std::size_t length) {
    std::string field = bytes.substr(from, length);
    field = field.substr(0, field.find('\0'));
    const std::size_t end = field.find_last_not_of(' ');
    field.erase(end == std::string::npos ? 0 : end + 1);
    return platform::fromansi(field);
}

void readlockfile(const fs::path& lockfile, std::vector<std::string>& users) {
    if (platform::lookat(utf8path(lockfile)).kind == platform::FileKind::missing) return;
    std::string bytes;
    if (std::error_code error = platform::readwhole(utf8path(lockfile), bytes))
        throw Failure(failurenumber::accesserror,
                      "Kilit dosyası okunamadı: " + utf8path(lockfile) + " (" + error.message() + ")");
    constexpr std::size_t entry = 64, name = 32;
    for (std::size_t at = 0; at < bytes.size(); at += entry) {
        std::string computer = lockfield(bytes, at, name);
        std::string user = at + name < bytes.size() ? lockfield(bytes, at + name, name) : std::string();
        if (computer.empty() && user.empty()) continue;
        users.push_back(user.empty() ? computer : computer + " (" + user + ")");
    }
}

fs::path lockfilename(const fs::path& databasefile, const char* extension) {
    fs::path lockfile = databasefile;
    return lockfile.replace_extension(extension);
}

// Why the lock files keep the copy from being made, or nothing.
std::optional<Result> checklock(const fs::path& databasefile, std::size_t ownusers) {
    // The reason names the lock file that is there (one of an .accdb or an .mdb).
    fs::path shown = lockfilename(databasefile, ".laccdb");
    if (platform::lookat(utf8path(shown)).kind == platform::FileKind::missing)
        shown = lockfilename(databasefile, ".ldb");
    std::vector<std::string> users;
    if (auto failure = ignorefailure([&] { users = lockfileusers(databasefile); }))
        return skipped(Outcome::inuse, shown, "Yedek alınmadı: " + failure->description());
    if (users.size() <= ownusers) return std::nullopt;
    std::string listed;
    for (const std::string& user : users) listed += (listed.empty() ? "" : ", ") + user;
    return skipped(Outcome::inuse, shown,
                   "Yedek alınmadı: veritabanı başka bir kullanıcıda da açık görünüyor. Kilit dosyası " +
                       utf8path(shown) + " şunları gösteriyor: " + listed +
                       ".\nAçıkken kopyalanan bir dosya tutarlı olmayabilir: yedek için veritabanını kullanan öteki "
                       "programları kapatın.");
}

}  // namespace

bool wanted(const database::ConnectionSettings& settings) {
    return settings.databasefile && settings.backup && settings.odbc.empty();
}

fs::path copyname(const fs::path& databasefile, const platform::LocalTime& when, int number) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, ".yedek-%04d-%02d-%02d-%02d%02d", when.year, when.month, when.day, when.hour,
                  when.minute);
    std::string tail = stamp;
    if (number > 1) tail += "-" + std::to_string(number);
    fs::path name = databasefile.stem();
    name += platform::fspath(tail);
    name += databasefile.extension();
    // In the place of the file's own name, so that the path keeps the separator
    // it was given with (a driver that reads '/' only may be handed the copy).
    fs::path copy = databasefile;
    return copy.replace_filename(name);
}

std::uintmax_t roomneeded(std::uintmax_t size) { return size + size / 4 + 8 * megabyte; }

std::error_code systemfreespace(const fs::path& folder, std::uintmax_t& bytes) {
    return platform::freespace(utf8path(folder), bytes);
}

Result make(database::Connection& connection, const fs::path& databasefile, const platform::LocalTime& when,
            const FreeSpace& freespace) {
    if (auto problem = checkfile(databasefile)) return *problem;
    std::string engine;
    if (auto failure = ignorefailure([&] { engine = connection.dbmsname(); }))
        return skipped(Outcome::failed, databasefile, "Yedek alınamadı: " + failure->description());
    if (engine != "SQLite") return copyfile(databasefile, when, 1, freespace);
    return copywith(databasefile, when, freespace,
                    [&](const fs::path& target) { return vacuuminto(connection, target); });
}

std::vector<std::string> lockfileusers(const fs::path& databasefile) {
    std::vector<std::string> users;
    for (const char* extension : {".ldb", ".laccdb"}) readlockfile(lockfilename(databasefile, extension), users);
    return users;
}

Result copyfile(const fs::path& databasefile, const platform::LocalTime& when, std::size_t ownusers,
                const FreeSpace& freespace) {
    if (auto problem = checkfile(databasefile)) return *problem;
    if (auto problem = checklock(databasefile, ownusers)) return *problem;
    return copywith(databasefile, when, freespace,
                    [&](const fs::path& target) { return plaincopy(databasefile, target); });
}

}  // namespace hizlikdv::app::backup
