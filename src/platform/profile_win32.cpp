// On Windows the profile-string routines are the system's own: our Linux
// routines are measured against these. The wide ones are called, so that the
// file's path reaches the system whole whatever the ANSI code page lacks; the
// other texts are converted from and to that code page here, as the A routines
// convert them around the same wide ones inside the system.
#include "platform/profile.h"

#include "platform/codepage.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace hizlikdv::platform {

namespace {

// ANSI text to UTF-16 by the system's ANSI code page; nothing for a null pointer
// (the routines give those a meaning of their own).
std::optional<std::wstring> wide(const char* ansi) {
    if (!ansi) return std::nullopt;
    const int length = static_cast<int>(std::min<std::size_t>(std::strlen(ansi), INT_MAX));
    if (length == 0) return std::wstring();
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi, length, nullptr, 0);
    std::wstring text(static_cast<std::size_t>(std::max(n, 0)), L'\0');
    if (n > 0) MultiByteToWideChar(CP_ACP, 0, ansi, length, text.data(), n);
    return text;
}

std::optional<std::wstring> widepath(const char* utf8) {
    if (!utf8) return std::nullopt;
    std::u16string text = toutf16(utf8);
    return std::wstring(text.begin(), text.end());
}

const wchar_t* pointer(const std::optional<std::wstring>& text) { return text ? text->c_str() : nullptr; }

// UTF-16 to the ANSI code page, as the A routine hands its buffer back.
std::string narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
    const int n = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(std::max(n, 0)), '\0');
    if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.data(), length, ansi.data(), n, nullptr, nullptr);
    return ansi;
}

// The wide routine writes into an empty file in UTF-16, where the A routine
// writes the code page; into a missing file both write the code page. So an
// empty file goes first, and the routine makes it anew as the A routine would.
void removeifempty(const std::optional<std::wstring>& file) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!file || !GetFileAttributesExW(file->c_str(), GetFileExInfoStandard, &data)) return;
    bool empty = data.nFileSizeHigh == 0 && data.nFileSizeLow == 0;
    if (empty &&
        !(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY)))
        DeleteFileW(file->c_str());
}

}  // namespace

unsigned long getprivateprofilestring(const char* section, const char* key, const char* deflt, char* buffer,
                                      unsigned long size, const char* file) {
    if (!buffer || size == 0) return 0;
    std::wstring value(size, L'\0');
    const auto wsection = wide(section), wkey = wide(key), wdeflt = wide(deflt), wfile = widepath(file);
    DWORD n = GetPrivateProfileStringW(pointer(wsection), pointer(wkey), pointer(wdeflt), value.data(),
                                       static_cast<DWORD>(size), pointer(wfile));
    std::string ansi = narrow(std::wstring_view(value.data(), std::min<std::size_t>(n, size - 1)));
    const std::size_t count = std::min<std::size_t>(ansi.size(), size - 1);
    std::memcpy(buffer, ansi.data(), count);
    buffer[count] = '\0';
    return static_cast<unsigned long>(count);
}

bool writeprivateprofilestring(const char* section, const char* key, const char* value, const char* file) {
    const auto wsection = wide(section), wkey = wide(key), wvalue = wide(value), wfile = widepath(file);
    if (section && key && value) removeifempty(wfile);
    return WritePrivateProfileStringW(pointer(wsection), pointer(wkey), pointer(wvalue), pointer(wfile)) != FALSE;
}

}  // namespace hizlikdv::platform
