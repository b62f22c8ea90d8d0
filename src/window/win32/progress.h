// The progress window of a running change: which step runs, for how many
// seconds, and whether the database is locked by another program, with a button
// that stops the run. It stays above its owner, which is left enabled: the
// owner's KAPAT must still be heard (the owner keeps its own button that
// starts a change out of reach).
#pragma once

#include "app/runner.h"

#include <windows.h>

#include <string>

namespace hizlikdv::win32window {

class ProgressWindow {
public:
    // From the template IDD_PROGRESS, titled with the program's title, shown at once.
    ProgressWindow(HINSTANCE instance, HWND owner);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    HWND hwnd() const noexcept { return hwnd_; }
    void show(const runner::Status& status);
    // Durdur was pressed (or the window's close box, or Escape).
    bool stopasked() const noexcept { return stopasked_; }

private:
    static INT_PTR CALLBACK dialogproc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    HWND owner_;
    HWND hwnd_ = nullptr;
    bool stopasked_ = false;
    std::wstring shown_;
};

}  // namespace hizlikdv::win32window
