// The ANSI code page conversions on Windows go through the system, so that the
// texts handed to the A routines are in whatever code page those routines use.
#include "platform/codepage.h"

#include "platform/failure.h"

#include <windows.h>
#include <climits>

namespace hizlikdv::platform {

namespace {

Failure conversionfailure() {
    return Failure(static_cast<long>(GetLastError()), "Metin ANSI kod sayfasına çevrilemedi");
}

int checkedlength(std::size_t size) {
    if (size > static_cast<std::size_t>(INT_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        throw conversionfailure();
    }
    return static_cast<int>(size);
}

// Without best-fit mapping a character that the code page lacks becomes the
// default character '?' instead of a look-alike ("Ā" would otherwise read "A").
// Some code pages (UTF-8 as the ANSI code page among them) refuse the flag, and
// then the plain call is the only one there is.
int widetoansi(const wchar_t* wide, int widelength, char* ansi, int ansilength) {
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, widelength, ansi, ansilength, nullptr, nullptr);
    if (n == 0 && GetLastError() == ERROR_INVALID_FLAGS)
        n = WideCharToMultiByte(CP_ACP, 0, wide, widelength, ansi, ansilength, nullptr, nullptr);
    return n;
}

}  // namespace

std::string toansi(std::string_view utf8) {
    if (utf8.empty()) return {};
    std::u16string utf16 = toutf16(utf8);
    auto wide = reinterpret_cast<const wchar_t*>(utf16.data());
    int widelength = checkedlength(utf16.size());
    int n = widetoansi(wide, widelength, nullptr, 0);
    if (n <= 0) throw conversionfailure();
    std::string ansi(static_cast<std::size_t>(n), '\0');
    if (widetoansi(wide, widelength, ansi.data(), n) != n) throw conversionfailure();
    return ansi;
}

std::string fromansi(std::string_view ansi) {
    if (ansi.empty()) return {};
    int ansilength = checkedlength(ansi.size());
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), ansilength, nullptr, 0);
    if (n <= 0) throw conversionfailure();
    std::u16string utf16(static_cast<std::size_t>(n), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, ansi.data(), ansilength, reinterpret_cast<wchar_t*>(utf16.data()), n) != n)
        throw conversionfailure();
    return fromutf16(utf16);
}

}  // namespace hizlikdv::platform
