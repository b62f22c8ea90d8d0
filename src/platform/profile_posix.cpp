#include "platform/descriptor_posix.h"
#include "platform/profile.h"

#include "platform/profiletext.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace hizlikdv::platform {

namespace {

// The whole file, or nothing when it cannot be read (missing included) or is
// larger than profilesizelimit.
std::optional<std::string> readall(int fd) {
    std::string content;
    char chunk[65536];
    for (;;) {
        if (content.size() > profilesizelimit) return std::nullopt;
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0) return content;
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        content.append(chunk, static_cast<std::size_t>(n));
    }
}

// Only an ordinary file is read: opening a FIFO waits for a writer unless it is
// opened without waiting, and a device may never end.
std::optional<std::string> readfile(const std::string& path) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return readall(fd.get());
}

bool writeall(int fd, const std::string& content) {
    std::size_t done = 0;
    while (done < content.size()) {
        ssize_t n = ::pwrite(fd, content.data() + done, content.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The file is rewritten in place, so that its owner, permissions and links stay
// as they are. Its new size is reserved on disk before the first byte changes:
// a full disk then fails the call while the old content is still whole.
bool rewrite(int fd, const std::string& oldcontent, const std::string& newcontent) {
    if (newcontent.size() > oldcontent.size() && ::posix_fallocate(fd, 0, static_cast<off_t>(newcontent.size())) != 0) {
        // It may have grown the file before it gave up.
        [[maybe_unused]] int undone = ::ftruncate(fd, static_cast<off_t>(oldcontent.size()));
        return false;
    }
    return writeall(fd, newcontent) && ::ftruncate(fd, static_cast<off_t>(newcontent.size())) == 0;
}

// Opens the file for reading and writing, creating it when it is missing (never
// its folder); created tells whether this call made it.
int openforupdate(const std::string& path, bool& created) {
    created = false;
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created = fd >= 0;
    return fd;
}

// A default handed back loses its trailing spaces, as the Windows routine's does.
std::string trimmeddefault(const char* deflt) {
    std::string text = deflt ? deflt : "";
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

// Listing the sections (no section) or the keys of a section (no key) is not
// offered: either gives the default.
unsigned long getprivateprofilestring(const char* section, const char* key, const char* deflt, char* buffer,
                                      unsigned long size, const char* file) {
    if (!buffer || size == 0) return 0;
    std::optional<std::string> value;
    if (section && key && file) {
        if (std::optional<std::string> content = readfile(file)) value = profiletext::find(*content, section, key);
    }
    std::string result = value ? *value : trimmeddefault(deflt);
    std::size_t count = std::min<std::size_t>(result.size(), size - 1);
    std::memcpy(buffer, result.data(), count);
    buffer[count] = '\0';
    return static_cast<unsigned long>(count);
}

// Deleting a key (no value) or a section (no key) is not offered: either is
// refused with false, and so is a file that cannot be both read and written.
bool writeprivateprofilestring(const char* section, const char* key, const char* value, const char* file) {
    if (!section || !key || !value || !file) return false;
    std::string path = file;
    bool created = false;
    Descriptor fd(openforupdate(path, created));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    std::optional<std::string> content = readall(fd.get());
    bool written = content && rewrite(fd.get(), *content, profiletext::store(*content, section, key, value));
    if (!written && created) ::unlink(path.c_str());
    return written;
}

}  // namespace hizlikdv::platform
