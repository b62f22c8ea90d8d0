#include "platform/diskspace.h"

#include <cerrno>
#include <sys/statvfs.h>

namespace hizlikdv::platform {

std::error_code freespace(const std::string& folder, std::uintmax_t& bytes) {
    struct statvfs disk {};
    errno = 0;
    if (::statvfs(folder.c_str(), &disk) != 0) return {errno != 0 ? errno : EIO, std::generic_category()};
    // f_bavail leaves out the blocks kept for root; f_frsize is the unit it counts in.
    bytes = static_cast<std::uintmax_t>(disk.f_bavail) * static_cast<std::uintmax_t>(disk.f_frsize);
    return {};
}

}  // namespace hizlikdv::platform
