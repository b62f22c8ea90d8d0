#include "platform/filekind.h"

#include "platform/codepage.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace hizlikdv::platform {

namespace {

// Changes ASCII a-z only; any other character stays as it is.
std::u16string upper(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    return text;
}

// \\.\name and \\?\name reach the system's devices (\\.\pipe\x, \\.\PhysicalDrive0,
// \\.\COM1); \\?\C:\... and \\?\UNC\... are files all the same.
bool devicenamespace(std::u16string_view path) {
    auto slash = [](char16_t c) { return c == u'\\' || c == u'/'; };
    // Needs two leading slashes, a third character, then a slash; either slash kind counts.
    if (path.size() < 4 || !slash(path[0]) || !slash(path[1]) || !slash(path[3])) return false;
    if (path[2] == u'.') return true;
    if (path[2] != u'?') return false;
    std::u16string rest = upper(std::u16string(path.substr(4)));
    bool drive = rest.size() >= 2 && rest[1] == u':';
    bool unc = rest.rfind(u"UNC\\", 0) == 0;
    return !drive && !unc;
}

// CON, NUL, COM1 and the like name a device in every folder, with any
// extension, and with blanks or dots after them.
bool devicefile(std::u16string_view path) {
    // Only the last part of the path counts, after the last slash or colon.
    std::size_t cut = path.find_last_of(u"\\/:");
    std::u16string name = upper(std::u16string(cut == std::u16string_view::npos ? path : path.substr(cut + 1)));
    // The extension goes before trailing blanks are stripped: "c:\tmp\com1.txt" gives "COM1", and
    // "nul .log" gives "NUL ", then "NUL".
    name = name.substr(0, name.find(u'.'));
    while (!name.empty() && name.back() == u' ') name.pop_back();
    static const std::array<std::u16string_view, 6> plain = {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"};
    if (std::find(plain.begin(), plain.end(), name) != plain.end()) return true;
    // Exactly three letters and one digit: "COM1" and "LPT9" match, "COM10" does not.
    bool numbered = name.size() == 4 && (name.rfind(u"COM", 0) == 0 || name.rfind(u"LPT", 0) == 0);
    return numbered && name[3] >= u'0' && name[3] <= u'9';
}

}  // namespace

FileFacts lookat(const std::string& path) {
    if (path.empty()) return {};
    std::u16string wide = toutf16(path);
    // The names are tested before the system is asked, so a device name reports as special
    // whatever the attribute call would say.
    if (devicenamespace(wide) || devicefile(wide)) return {FileKind::special, 0};
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // toutf16 gives 16-bit units, the width of wchar_t on Windows, so the cast only changes the
    // type. Any failure reads as missing.
    if (!GetFileAttributesExW(reinterpret_cast<LPCWSTR>(wide.c_str()), GetFileExInfoStandard, &data)) return {};
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return {FileKind::folder, 0};
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) return {FileKind::special, 0};
    // High 1 and low 5 give 4294967301 bytes.
    return {FileKind::regular, (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow};
}

}  // namespace hizlikdv::platform
