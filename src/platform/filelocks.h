// Byte-range locks that other processes hold on a file, as the system lists them.
#pragma once

#include <cstdint>
#include <string>

namespace hizlikdv::platform {

// True when a process other than this one holds a lock on any byte from first to
// last (inclusive) of the file at path (UTF-8). Looks without opening the file:
// closing a descriptor of a file would drop the locks that this process holds on
// it. False when it cannot tell (no such list on this system, no such file).
bool lockedbyother(const std::string& path, std::uint64_t first, std::uint64_t last);

}  // namespace hizlikdv::platform
