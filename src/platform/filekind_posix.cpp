#include "platform/filekind.h"

#include <sys/stat.h>
#include <sys/statfs.h>

namespace hizlikdv::platform {

namespace {

// The files of /proc and /sys read as regular ones, yet some never end and some
// wait for the system's next word.
bool systemfiles(const std::string& path) {
    constexpr long procfs = 0x9fa0, sysfs = 0x62656572;
    struct statfs filesystem {};
    if (::statfs(path.c_str(), &filesystem) != 0) return false;
    return filesystem.f_type == procfs || filesystem.f_type == sysfs;
}

}  // namespace

FileFacts lookat(const std::string& path) {
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) return {};
    if (S_ISDIR(status.st_mode)) return {FileKind::folder, 0};
    if (!S_ISREG(status.st_mode) || systemfiles(path)) return {FileKind::special, 0};
    return {FileKind::regular, static_cast<std::uint64_t>(status.st_size)};
}

}  // namespace hizlikdv::platform
