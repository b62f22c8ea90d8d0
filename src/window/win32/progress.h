// The progress window of a running change: which step runs, for how many
// seconds, and whether the database is locked by another program, with a button
// that stops the run. It stays above its owner, which is left enabled: the
// owner's KAPAT must still be heard (the owner keeps its own button that
// starts a change out of reach).
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace hizlikdv::win32window {

class ProgressWindow {
public:
    // From the template IDD_PROGRESS, titled with the program's title, shown at
    // once. Durdur, the window's close box and Escape call stop.
    ProgressWindow(HINSTANCE instance, HWND owner, std::function<void()> stop);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    HWND hwnd() const noexcept { return hwnd_; }
    // The text; once stopping, Durdur has been heard and is out of reach.
    void show(const std::string& text, bool stopping);

private:
    static INT_PTR CALLBACK dialogproc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    HWND owner_;
    std::function<void()> stop_;
    HWND hwnd_ = nullptr;
    std::wstring shown_;
};

}  // namespace hizlikdv::win32window
