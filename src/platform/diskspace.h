// The free room on a disk, as the system reports it for this user.
#pragma once

#include <cstdint>
#include <string>
#include <system_error>

namespace hizlikdv::platform {

// Sets bytes to the room that this user may still fill on the disk that holds
// folder: without the blocks that the system keeps for its administrator, and
// within this user's quota where the system has one. The folder must exist; a
// folder that cannot be looked at gives the system's error and leaves bytes as
// it was. The path is UTF-8.
std::error_code freespace(const std::string& folder, std::uintmax_t& bytes);

}  // namespace hizlikdv::platform
