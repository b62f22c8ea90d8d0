#include "win32ui.h"

#include "label1.h"
#include "wide.h"

#include <cstdio>
#include <string>

namespace hizlikdv::win32window {

namespace {

// While one of the window's modal dialogs is up (the window is disabled), a box
// that it asks for belongs to that dialog: owned by the window, the box would
// hand the activation to the window when it closes, above the dialog that still
// waits for an answer.
HWND boxowner(HWND window) {
    HWND active = GetActiveWindow();
    if (window && !IsWindowEnabled(window) && active && GetWindow(active, GW_OWNER) == window) return active;
    return window;
}

}  // namespace

int Win32Ui::messagebox(const std::string& text, int style, const std::optional<std::string>& title) {
    const std::wstring boxtext = widen(text);
    const std::wstring boxtitle = widen(title.value_or(platform::programtitle));
    return MessageBoxW(boxowner(owner_), boxtext.c_str(), boxtitle.c_str(), static_cast<UINT>(style));
}

void Win32Ui::doevents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        dispatch(message, owner_);
    }
}

void Win32Ui::endprogram() {
    std::fflush(nullptr);
    ExitProcess(0);
}

}  // namespace hizlikdv::win32window
