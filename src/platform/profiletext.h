// Our own profile-string routines, working on the bytes of a file held in memory
// so that tests need no files. They follow the behaviour of the Windows routines.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hizlikdv::platform::profiletext {

// The value of key in section, whitespace and one pair of outer quotes removed,
// or nothing when the section or the key is missing. Names match without regard
// to ASCII case; the first section of a name and the first key of a name win.
std::optional<std::string> find(std::string_view content, std::string_view section, std::string_view key);

// The content with key=value stored in section: an existing key is replaced in
// place, a new key goes after the section's last key, a new section is appended.
// Every other line stays as it was.
std::string store(std::string_view content, std::string_view section, std::string_view key, std::string_view value);

}  // namespace hizlikdv::platform::profiletext
