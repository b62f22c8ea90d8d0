#include "settings/ayarmodul.h"

#include "platform/ascii.h"
#include "platform/codepage.h"
#include "platform/filekind.h"
#include "platform/fspath.h"
#include "platform/profile.h"
#include "platform/programfolder.h"
#include "platform/settingsfolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace hizlikdv::ayarmodul {

namespace {

// The profile-string routine keeps one of these places for its closing NUL, so a
// value reads with at most 254 characters.
constexpr std::size_t buffersize = readinilimit + 1;

// Only for telling a cut value: anything that does not fit readini's buffer
// counts as too long, so this one needs only to be larger.
constexpr std::size_t checkbuffersize = 4 * buffersize;

// The first count characters of a UTF-8 text (not bytes: "ş" is one character).
std::string firstcharacters(const std::string& utf8, std::size_t count) {
    std::size_t pos = 0;
    for (; pos < utf8.size() && count > 0; --count) {
        ++pos;
        while (pos < utf8.size() && (static_cast<unsigned char>(utf8[pos]) & 0xC0) == 0x80) ++pos;
    }
    return utf8.substr(0, pos);
}

// The profile routine keeps a value's length in 16 bits: one of 65,536 characters
// or more comes back as its length modulo 65,536, short enough to pass for whole.
constexpr std::size_t wraplength = 65536;

// Whether file has a line for key (in any section) that is long enough for its
// value to come back so: the file is read as it is, since the routine cannot tell.
bool wrappedline(const std::string& key, const std::string& file) {
    std::ifstream in(platform::fspath(file), std::ios::binary);
    std::string line;
    const std::string ansikey = platform::toansi(key);
    while (std::getline(in, line)) {
        for (std::size_t start = 0; start < line.size();) {
            std::size_t end = std::min(line.find('\r', start), line.size());
            std::string_view part(line.data() + start, end - start);
            start = end + 1;
            if (part.size() < wraplength) continue;
            std::size_t equals = part.find('=');
            if (equals != std::string_view::npos && ascii::sameletters(ascii::trim(part.substr(0, equals)), ansikey))
                return true;
        }
    }
    return false;
}

}  // namespace

std::string readini(std::string& section, std::string& key, std::string& file) {
    std::string buffer(buffersize, '\0');
    std::string ansibuffer = platform::toansi(buffer);
    std::string ansidefault = platform::toansi("");
    std::string ansikey = platform::toansi(key);
    std::string ansisection = platform::toansi(section);
    unsigned long n =
        platform::getprivateprofilestring(ansisection.c_str(), ansikey.c_str(), ansidefault.c_str(), ansibuffer.data(),
                                          static_cast<unsigned long>(buffer.size()), file.c_str());
    section = platform::fromansi(ansisection);
    key = platform::fromansi(ansikey);
    buffer = platform::fromansi(ansibuffer);
    return firstcharacters(buffer, n);
}

bool cutbyreadini(const std::string& section, const std::string& key, const std::string& file) {
    std::string buffer(checkbuffersize, '\0');
    std::string ansikey = platform::toansi(key);
    std::string ansisection = platform::toansi(section);
    unsigned long n = platform::getprivateprofilestring(ansisection.c_str(), ansikey.c_str(), "", buffer.data(),
                                                        static_cast<unsigned long>(buffer.size()), file.c_str());
    return n > readinilimit || wrappedline(key, file);
}

void writeini(std::string& section, std::string& key, std::string& value, std::string& file) {
    std::string ansivalue = platform::toansi(value);
    std::string ansikey = platform::toansi(key);
    std::string ansisection = platform::toansi(section);
    platform::writeprivateprofilestring(ansisection.c_str(), ansikey.c_str(), ansivalue.c_str(), file.c_str());
    section = platform::fromansi(ansisection);
    key = platform::fromansi(ansikey);
    value = platform::fromansi(ansivalue);
}

std::string settingsfile() { return platform::programfolder() + platform::pathseparator + "PELTA.dll"; }

DefaultLocation::DefaultLocation() : DefaultLocation(settingsfile(), platform::usersettingsfolder()) {}

DefaultLocation::DefaultLocation(std::string besideprogram, std::optional<std::string> userfolder)
    : beside_(std::move(besideprogram)), userfolder_(std::move(userfolder)) {}

std::vector<std::string> DefaultLocation::places() const {
    std::vector<std::string> files{beside_};
    if (userfolder_) files.push_back(*userfolder_ + platform::pathseparator + "PELTA.dll");
    return files;
}

std::string DefaultLocation::build() const {
    const std::vector<std::string> files = places();
    // Anything under the name beside the program counts as there: a folder or a
    // device in its place is then named as the settings file that is wrong.
    if (files.size() == 1 || platform::lookat(beside_).kind != platform::FileKind::missing) return beside_;
    return files.back();
}

std::error_code DefaultLocation::makefolder() const {
    if (!userfolder_ || build() == beside_) return {};
    return platform::makeprivatefolder(*userfolder_);
}

std::string fullpath(const std::string& path) {
    const std::filesystem::path given = platform::fspath(path);
    // A path from a root stays as the user wrote it, its separators included:
    // the profile routines take "\\x\\PELTA.dll" on the current drive too.
    if (path.empty() || given.is_absolute() || given.has_root_directory()) return path;
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(given, error);
    if (error) return path;
    std::u8string text = full.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace hizlikdv::ayarmodul
