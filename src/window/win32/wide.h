// UTF-8 <-> the wide text of the W functions. wchar_t is 16 bits on Windows, so
// the UTF-16 conversions of the code page module serve.
#pragma once

#include "platform/codepage.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace hizlikdv::win32window {

static_assert(sizeof(wchar_t) == sizeof(char16_t));

inline std::wstring widen(std::string_view utf8) {
    const std::u16string text = platform::toutf16(utf8);
    return std::wstring(text.begin(), text.end());
}

inline std::string narrow(std::wstring_view wide) {
    return platform::fromutf16(std::u16string_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

// The text of a window or control: a caption, or what an edit field holds.
inline std::wstring windowtext(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

}  // namespace hizlikdv::win32window
