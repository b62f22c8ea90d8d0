// Where a user keeps settings of their own, apart from the program's folder.
// Linux programs lie in folders that only the administrator may write
// (/usr/bin), so each user's settings live in the user's own configuration
// folder; on Windows the program's folder is the only place, as the shops have
// always had it.
#pragma once

#include <optional>
#include <string>
#include <system_error>

namespace hizlikdv::platform {

// The program's folder among the user's settings, by the rules of the XDG base
// directories: $XDG_CONFIG_HOME/hizlikdv, or $HOME/.config/hizlikdv when
// XDG_CONFIG_HOME is unset, empty or not a full path (the rules say to ignore
// such a value). xdgconfighome and home are the environment's values, null
// when unset. Nothing when neither gives a full path, and always nothing on
// Windows. A trailing separator of the base is dropped.
std::optional<std::string> usersettingsfolder(const char* xdgconfighome, const char* home);

// The same from this process's environment; on Linux, when HOME gives no full
// path, from the account's home folder in the user database.
std::optional<std::string> usersettingsfolder();

// Makes folder with the folders above it that are missing, each one that it
// makes open to its owner alone (mode 0700: the settings may hold a password).
// A folder that is there already stays as it is. The error of the first folder
// that could not be made, or that is there as something else than a folder.
std::error_code makeprivatefolder(const std::string& folder);

}  // namespace hizlikdv::platform
