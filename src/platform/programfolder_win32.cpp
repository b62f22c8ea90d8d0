#include "platform/programfolder.h"

#include "platform/codepage.h"

#include <windows.h>
#include <string>

namespace hizlikdv::platform {

namespace {

// The full path of the running program. GetModuleFileNameW cuts a path that does
// not fit and says so only by filling the buffer, so grow it until it does fit.
std::wstring programpath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::string toutf8(const std::wstring& wide) {
    return fromutf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace

std::string programfolder() {
    const std::wstring path = programpath();
    const std::size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return ".";
    // A program in a drive's root keeps the separator ("C:\"), as the system
    // gives a root folder; the settings path then holds two in a row.
    const bool root = slash == 2 && path[1] == L':';
    return toutf8(path.substr(0, root ? slash + 1 : slash));
}

}  // namespace hizlikdv::platform
