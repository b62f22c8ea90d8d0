#include "platform/settingsfolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace hizlikdv::platform {

namespace {

bool fullpath(const char* path) { return path != nullptr && path[0] == '/'; }

// base without the separators at its end, a root "/" left as "".
std::string withoutseparators(std::string base) {
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base;
}

// The home folder that the user database gives the account, when HOME does not.
std::optional<std::string> accounthome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return std::nullopt;
    if (!fullpath(found->pw_dir)) return std::nullopt;
    return std::string(found->pw_dir);
}

}  // namespace

std::optional<std::string> usersettingsfolder(const char* xdgconfighome, const char* home) {
    if (fullpath(xdgconfighome)) return withoutseparators(xdgconfighome) + "/hizlikdv";
    if (fullpath(home)) return withoutseparators(home) + "/.config/hizlikdv";
    return std::nullopt;
}

std::optional<std::string> usersettingsfolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (fullpath(xdg) || fullpath(home)) return usersettingsfolder(xdg, home);
    const std::optional<std::string> account = accounthome();
    if (!account) return std::nullopt;
    return usersettingsfolder(nullptr, account->c_str());
}

std::error_code makeprivatefolder(const std::string& folder) {
    if (folder.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
    // Each folder from the top down: one that is missing is made, and the
    // error of the first that cannot be is the answer.
    std::size_t end = 0;
    do {
        end = folder.find('/', end + 1);
        const std::string part = folder.substr(0, end);
        if (part.back() == '/') continue;  // two separators in a row
        struct stat status {};
        if (::stat(part.c_str(), &status) != 0) {
            if (errno != ENOENT) return {errno, std::generic_category()};
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return {errno, std::generic_category()};
            if (::stat(part.c_str(), &status) != 0) return {errno, std::generic_category()};
        }
        if (!S_ISDIR(status.st_mode)) return std::make_error_code(std::errc::not_a_directory);
    } while (end != std::string::npos);
    return {};
}

}  // namespace hizlikdv::platform
