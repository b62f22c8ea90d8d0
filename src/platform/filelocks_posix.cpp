#include "platform/filelocks.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace hizlikdv::platform {

// /proc/locks has a line per lock: "1: POSIX  ADVISORY  WRITE 4711 08:01:1234 1073741824 1073741825",
// the device as hexadecimal major:minor, the inode and the range (its end "EOF"
// when it runs to the end). Waiting requests follow their holder as "1: -> ...".
bool lockedbyother(const std::string& path, std::uint64_t first, std::uint64_t last) {
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0) return false;
    std::ifstream locks("/proc/locks");
    const long self = static_cast<long>(::getpid());
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, device, start, end;
        long pid = 0;
        fields >> number >> kind;
        if (kind == "->") continue;
        fields >> mode >> access >> pid >> device >> start >> end;
        if (!fields || pid == self) continue;
        unsigned major = 0, minor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(device.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
        if (makedev(major, minor) != file.st_dev || inode != file.st_ino) continue;
        std::uint64_t from = std::strtoull(start.c_str(), nullptr, 10);
        std::uint64_t to = end == "EOF" ? UINT64_MAX : std::strtoull(end.c_str(), nullptr, 10);
        if (from <= last && to >= first) return true;
    }
    return false;
}

}  // namespace hizlikdv::platform
