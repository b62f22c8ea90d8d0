#include "settings/ayarmodul.h"

#include "platform/codepage.h"
#include "platform/profile.h"
#include "platform/programfolder.h"

namespace hizlikdv::ayarmodul {

namespace {

// The profile-string routine keeps one of these places for its closing NUL, so a
// value reads with at most 254 characters.
constexpr std::size_t buffersize = 255;

// The first count characters of a UTF-8 text (not bytes: "ş" is one character).
std::string firstcharacters(const std::string& utf8, std::size_t count) {
    std::size_t pos = 0;
    for (; pos < utf8.size() && count > 0; --count) {
        ++pos;
        while (pos < utf8.size() && (static_cast<unsigned char>(utf8[pos]) & 0xC0) == 0x80) ++pos;
    }
    return utf8.substr(0, pos);
}

}  // namespace

std::string readini(std::string& section, std::string& key, std::string& file) {
    std::string buffer(buffersize, '\0');
    std::string ansifile = platform::toansi(file);
    std::string ansibuffer = platform::toansi(buffer);
    std::string ansidefault = platform::toansi("");
    std::string ansikey = platform::toansi(key);
    std::string ansisection = platform::toansi(section);
    unsigned long n =
        platform::getprivateprofilestring(ansisection.c_str(), ansikey.c_str(), ansidefault.c_str(), ansibuffer.data(),
                                          static_cast<unsigned long>(buffer.size()), ansifile.c_str());
    section = platform::fromansi(ansisection);
    key = platform::fromansi(ansikey);
    buffer = platform::fromansi(ansibuffer);
    file = platform::fromansi(ansifile);
    return firstcharacters(buffer, n);
}

void writeini(std::string& section, std::string& key, std::string& value, std::string& file) {
    std::string ansifile = platform::toansi(file);
    std::string ansivalue = platform::toansi(value);
    std::string ansikey = platform::toansi(key);
    std::string ansisection = platform::toansi(section);
    platform::writeprivateprofilestring(ansisection.c_str(), ansikey.c_str(), ansivalue.c_str(), ansifile.c_str());
    section = platform::fromansi(ansisection);
    key = platform::fromansi(ansikey);
    value = platform::fromansi(ansivalue);
    file = platform::fromansi(ansifile);
}

std::string settingsfile() { return platform::programfolder() + platform::pathseparator + "PELTA.dll"; }

}  // namespace hizlikdv::ayarmodul
