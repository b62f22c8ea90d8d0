// A UTF-8 path as the file system takes it on every platform: on Windows the
// narrow std::filesystem::path would read it in the ANSI code page.
#pragma once

#include <filesystem>
#include <string>

namespace hizlikdv::platform {

inline std::filesystem::path fspath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace hizlikdv::platform
