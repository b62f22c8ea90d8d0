// The system's dialogs that ask for a file to open or for a name to save under.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hizlikdv::win32window {

// A type of file that the dialog offers: its name and its patterns ("*.db;*.sqlite").
using FileType = std::pair<const char*, const char*>;

// The file that the user chose to open (one that exists), the dialog starting
// at initial; nothing when the user cancelled.
std::optional<std::wstring> askopenfile(HWND owner, const std::wstring& initial, const std::vector<FileType>& types);

// The name that the user chose to save under, the dialog starting at initial;
// extension is added to a name typed without one, and replacing a file is asked
// first. Nothing when the user cancelled.
std::optional<std::wstring> asksavefile(HWND owner, const std::wstring& initial, const std::vector<FileType>& types,
                                        const wchar_t* extension);

}  // namespace hizlikdv::win32window
