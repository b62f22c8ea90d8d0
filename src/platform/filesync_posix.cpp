/*
 * Gives AppendFile its POSIX body, in which the handle is a plain descriptor opened with O_APPEND,
 * and adds folder creation and folder sync. create makes a new file and extend reopens one, cut
 * back to a known length. After either, append, sync and close work on the same descriptor in that
 * order. Opens retry when a signal interrupts them, and errno is zeroed first so that lasterror
 * can tell a real errno from none.
 */
#include "platform/descriptor_posix.h"
#include "platform/filesync.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace hizlikdv::platform {

namespace {

// EIO stands in when the failing call left errno at zero.
std::error_code lasterror() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

// Adds O_CLOEXEC to every open and retries it while a signal interrupts it. mode matters only with
// O_CREAT.
int openretrying(const char* path, int flags, mode_t mode = 0) {
    int fd;
    do {
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

void AppendFile::release(std::intptr_t handle) noexcept { ::close(static_cast<int>(handle)); }

AppendFile AppendFile::create(const std::filesystem::path& path, std::error_code& error) {
    errno = 0;
    // 0666 is trimmed by the process umask. O_EXCL makes an existing file fail with EEXIST, which
    // std::errc::file_exists matches.
    int fd = openretrying(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND, 0666);
    error = fd < 0 ? lasterror() : std::error_code{};
    return fd < 0 ? AppendFile{} : AppendFile(fd);
}

AppendFile AppendFile::extend(const std::filesystem::path& path, std::uint64_t length, std::error_code& error) {
    errno = 0;
    // O_NONBLOCK keeps a FIFO from blocking the open; the type test below then refuses it.
    Descriptor fd(openretrying(path.c_str(), O_WRONLY | O_APPEND | O_NONBLOCK));
    struct stat status {};
    error = {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0) error = lasterror();
    // A FIFO or a device is no journal, and would block or feed without end.
    if (!error && !S_ISREG(status.st_mode)) error = std::make_error_code(std::errc::invalid_argument);
    // Never longer: the cut only takes away what a crash left half written.
    if (!error && static_cast<std::uint64_t>(status.st_size) < length)
        error = std::make_error_code(std::errc::invalid_argument);
    // With a 120-byte file, length 100 cuts it to 100 bytes, while length 130 is refused above and
    // the file is left as it was. When size and length are equal, ftruncate is not called.
    if (!error && static_cast<std::uint64_t>(status.st_size) != length &&
        ::ftruncate(fd.get(), static_cast<off_t>(length)) != 0)
        error = lasterror();
    // On every failure the Descriptor closes the file as it goes out of scope.
    if (error) return AppendFile{};
    ::fcntl(fd.get(), F_SETFL, O_APPEND);
    // release moves the descriptor into the AppendFile, so the Descriptor no longer closes it.
    return AppendFile(fd.release());
}

std::error_code AppendFile::append(std::string_view bytes) {
    errno = 0;
    const int fd = static_cast<int>(handle_);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // With O_APPEND every write lands at the current end, even if another process has added to
        // the file meanwhile. Short writes loop, EINTR retries, and a zero-byte write is reported.
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return lasterror();
        done += static_cast<std::size_t>(n);
    }
    return {};
}

std::error_code AppendFile::sync() {
    errno = 0;
    if (::fsync(static_cast<int>(handle_)) != 0) return lasterror();
    return {};
}

std::error_code AppendFile::close() {
    errno = 0;
    // The handle is set to -1 before close is called, so the destructor never closes it again,
    // even when close fails.
    int fd = static_cast<int>(std::exchange(handle_, -1));
    if (::close(fd) != 0) return lasterror();
    return {};
}

std::error_code makefolder(const std::filesystem::path& path) {
    errno = 0;
    // 0777 is trimmed by the process umask.
    if (::mkdir(path.c_str(), 0777) == 0) return {};
    std::error_code error = lasterror();
    struct stat status {};
    // EEXIST counts as success only when stat finds a folder there; stat follows a link to a
    // folder too.
    if (error == std::errc::file_exists && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return {};
    return error;
}

std::error_code syncfolder(const std::filesystem::path& folder) {
    errno = 0;
    // O_DIRECTORY makes the open fail when folder is not a folder.
    Descriptor fd(openretrying(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (!fd.valid() || ::fsync(fd.get()) != 0) return lasterror();
    return {};
}

}  // namespace hizlikdv::platform
