#include "win32ui.h"

#include "label1.h"
#include "wide.h"

#include <cstdio>
#include <string>

namespace hizlikdv::win32window {

int Win32Ui::messagebox(const std::string& text, int style, const std::optional<std::string>& title) {
    const std::wstring boxtext = widen(text);
    const std::wstring boxtitle = widen(title.value_or(platform::programtitle));
    return MessageBoxW(owner_, boxtext.c_str(), boxtitle.c_str(), static_cast<UINT>(style));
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
