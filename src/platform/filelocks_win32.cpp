#include "platform/filelocks.h"

namespace hizlikdv::platform {

// Windows offers no list of the locks of other processes, and taking a lock to
// test one would get in the way of the driver in this very process.
bool lockedbyother(const std::string&, std::uint64_t, std::uint64_t) { return false; }

}  // namespace hizlikdv::platform
