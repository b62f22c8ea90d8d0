#include "platform/filesync.h"

#include <utility>

namespace hizlikdv::platform {

// The handle's life is the same on every system; only release differs.
AppendFile::~AppendFile() noexcept {
    if (valid()) release(handle_);
}

AppendFile::AppendFile(AppendFile&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}

AppendFile& AppendFile::operator=(AppendFile&& other) noexcept {
    if (this != &other) {
        if (valid()) release(handle_);
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

}  // namespace hizlikdv::platform
