// A UTF-8 path as the file system takes it on every platform, and back: on
// Windows the narrow std::filesystem::path would read it in the ANSI code page.
#pragma once

#include <filesystem>
#include <string>

namespace hizlikdv::platform {

inline std::filesystem::path fspath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// The other way: a path as UTF-8, as the rest of the program holds text.
inline std::string utf8path(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace hizlikdv::platform
