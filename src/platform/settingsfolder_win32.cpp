#include "platform/settingsfolder.h"

#include "platform/fspath.h"

#include <filesystem>

namespace hizlikdv::platform {

// The settings lie beside the program and nowhere else.
std::optional<std::string> usersettingsfolder(const char*, const char*) { return std::nullopt; }

std::optional<std::string> usersettingsfolder() { return std::nullopt; }

// Not called by the program here (there is no folder of the user's own to
// make); a folder made so inherits the access of the one above it.
std::error_code makeprivatefolder(const std::string& folder) {
    std::error_code error;
    const std::filesystem::path path = fspath(folder);
    std::filesystem::create_directories(path, error);
    if (!error && !std::filesystem::is_directory(path, error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    return error;
}

}  // namespace hizlikdv::platform
