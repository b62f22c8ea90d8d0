/*
 * Writes, copies, reads, flushes and replaces whole files through POSIX descriptors, each held by
 * a Descriptor so that every early return closes it. Every public function zeroes errno first,
 * because lasterror turns a zero errno into EIO. The usual order is writenew or copyinto into a
 * fresh file, then replacefile to rename it over the old one. Each open that may meet a FIFO uses
 * O_NONBLOCK, and openregular then refuses anything that is not an ordinary file before it is read
 * or written.
 */
#include "platform/descriptor_posix.h"
#include "platform/filereplace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hizlikdv::platform {

namespace {

// A failing call sets errno; EIO stands in only when the call left it at zero.
std::error_code lasterror() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

// An ordinary file only: a FIFO opened without O_NONBLOCK waits for a writer.
std::error_code openregular(const Descriptor& fd, struct stat& status) {
    // A failed open is reported with the errno that open left.
    if (!fd.valid()) return lasterror();
    if (::fstat(fd.get(), &status) != 0) return lasterror();
    if (!S_ISREG(status.st_mode)) return std::make_error_code(std::errc::invalid_argument);
    return {};
}

// write may take fewer bytes than offered, so this loops until every byte is out. EINTR is
// retried, and a write of zero bytes is reported as an error rather than looped on forever.
std::error_code writeall(int fd, const char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return lasterror();
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// The permission bits of like for the new file, and its owner where this user
// may give it; where the owner or group cannot be kept, the new file's owner
// alone keeps any access, so that nobody gains any.
std::error_code takeaccess(int fd, const std::string& like) {
    // O_NONBLOCK keeps a FIFO named like from waiting for a writer; openregular refuses it next.
    Descriptor source(::open(like.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    // When like is missing the new file keeps the 0600 it was made with.
    if (!source.valid() && errno == ENOENT) return {};
    if (std::error_code error = openregular(source, status)) return error;
    // Only the rwx bits for owner, group and others are copied; setuid, setgid and sticky are
    // dropped.
    mode_t mode = status.st_mode & 0777;
    struct stat mine {};
    if (::fstat(fd, &mine) != 0) return lasterror();
    bool sameowner = mine.st_uid == status.st_uid && mine.st_gid == status.st_gid;
    // When fchown is refused, for example to a user who may not give a file away, like's 0644
    // becomes 0600, so the new file grants no one beyond its own owner any access.
    if (!sameowner && ::fchown(fd, status.st_uid, status.st_gid) != 0) mode &= 0700;
    if (::fchmod(fd, mode) != 0) return lasterror();
    return {};
}

}  // namespace

std::error_code writenew(const std::string& to, const std::string& bytes, const std::string& like) {
    errno = 0;
    // Made for the owner alone, and opened to others only as far as like is.
    Descriptor fd(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!fd.valid()) return lasterror();
    // The access is settled before any byte is written, so the content never sits in a file with
    // wider access than like.
    std::error_code error = takeaccess(fd.get(), like);
    if (!error) error = writeall(fd.get(), bytes.data(), bytes.size());
    // fsync comes before the close, so the bytes are on the disk before a caller renames this file
    // over the old one.
    if (!error && ::fsync(fd.get()) != 0) error = lasterror();
    if (!error && !fd.close()) error = lasterror();
    if (error) ::unlink(to.c_str());
    return error;
}

std::error_code copyinto(const std::string& from, const std::string& to) {
    errno = 0;
    Descriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (std::error_code error = openregular(source, status)) return error;
    // O_TRUNC empties to at once; from then on it holds only what the loop has copied.
    Descriptor fd(::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK));
    // status is reused here; only the file-type test matters for to.
    if (std::error_code error = openregular(fd, status)) return error;
    // 64 KiB at a time on the stack, so a file of any size is copied with the same memory.
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(source.get(), chunk, sizeof chunk);
        // A read of zero bytes is the end of from.
        if (n == 0) break;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lasterror();
        if (std::error_code error = writeall(fd.get(), chunk, static_cast<std::size_t>(n))) return error;
    }
    // A close that fails also reports a delayed write error.
    if (::fsync(fd.get()) != 0 || !fd.close()) return lasterror();
    return {};
}

std::error_code readwhole(const std::string& path, std::string& bytes) {
    // bytes is cleared first; after a read error it holds what was read until then.
    bytes.clear();
    errno = 0;
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    // Only ENOENT counts as missing; any other open failure goes through openregular and is
    // reported.
    if (!fd.valid() && errno == ENOENT) return {};
    struct stat status {};
    if (std::error_code error = openregular(fd, status)) return error;
    char chunk[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n == 0) return {};
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lasterror();
        bytes.append(chunk, static_cast<std::size_t>(n));
    }
}

std::error_code flushfile(const std::string& path) {
    errno = 0;
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (std::error_code error = openregular(fd, status)) return error;
    // fsync acts on the file itself, so a read-only descriptor also pushes out what other
    // descriptors wrote.
    if (::fsync(fd.get()) != 0) return lasterror();
    return {};
}

// The folder is written through as well, so that the new name survives a crash.
std::error_code replacefile(const std::string& from, const std::string& to) {
    errno = 0;
    // rename replaces to in one step, or leaves both names as they were.
    if (::rename(from.c_str(), to.c_str()) != 0) return lasterror();
    std::string::size_type slash = to.find_last_of('/');
    // "data/db.mdb" gives "data", "db.mdb" gives ".", and "/db.mdb" gives "/".
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : to.substr(0, slash);
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // A failure of the folder's fsync is not reported: the rename has already happened.
    if (dir.valid()) ::fsync(dir.get());
    return {};
}

void removefile(const std::string& path) { ::unlink(path.c_str()); }

}  // namespace hizlikdv::platform
