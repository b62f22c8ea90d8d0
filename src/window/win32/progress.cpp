#include "progress.h"
#include "app/texts.h"

#include "dialogids.h"
#include "platform/failure.h"
#include "platform/uiservices.h"
#include "wide.h"

#include <string>
#include <utility>

namespace hizlikdv::win32window {

ProgressWindow::ProgressWindow(HINSTANCE instance, HWND owner, std::function<void()> stop)
    : owner_(owner), stop_(std::move(stop)) {
    hwnd_ =
        CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_PROGRESS), owner, dialogproc, reinterpret_cast<LPARAM>(this));
    if (!hwnd_) throw Failure(static_cast<long>(GetLastError()), texts::progressfailed);
    SetWindowTextW(hwnd_, widen(platform::programtitle).c_str());
    ShowWindow(hwnd_, SW_SHOW);
    SetFocus(GetDlgItem(hwnd_, IDC_DURDUR));
}

ProgressWindow::~ProgressWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    if (owner_ && GetForegroundWindow() == nullptr) SetForegroundWindow(owner_);
}

void ProgressWindow::show(const std::string& text, bool stopping) {
    // Once is enough: the run ends by itself after the rollback.
    if (stopping) EnableWindow(GetDlgItem(hwnd_, IDC_DURDUR), FALSE);
    std::wstring shown = widen(text);
    if (shown == shown_) return;  // no flicker from a text set again unchanged
    shown_ = std::move(shown);
    SetDlgItemTextW(hwnd_, IDC_PROGRESSTEXT, shown_.c_str());
}

INT_PTR CALLBACK ProgressWindow::dialogproc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(hwnd, DWLP_USER, lparam);
        return FALSE;  // the focus is set by the constructor
    }
    auto* self = reinterpret_cast<ProgressWindow*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    if (!self || message != WM_COMMAND) return FALSE;
    const int id = LOWORD(wparam);
    if (id == IDC_DURDUR || id == IDCANCEL) {
        // Passed on; the session answers with the text that says it stops.
        try {
            if (self->stop_) self->stop_();
        } catch (...) {
            // Nothing may leave a dialog procedure; the stop is asked again by
            // the next press.
        }
        return TRUE;
    }
    return FALSE;
}

}  // namespace hizlikdv::win32window
