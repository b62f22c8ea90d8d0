#include "progress.h"

#include "app/progress.h"
#include "app/texts.h"
#include "dialogids.h"
#include "platform/failure.h"
#include "platform/uiservices.h"
#include "wide.h"

#include <string>

namespace hizlikdv::win32window {

ProgressWindow::ProgressWindow(HINSTANCE instance, HWND owner) : owner_(owner) {
    hwnd_ =
        CreateDialogParamW(instance, MAKEINTRESOURCEW(IDD_PROGRESS), owner, dialogproc, reinterpret_cast<LPARAM>(this));
    if (!hwnd_) throw Failure(static_cast<long>(GetLastError()), "İlerleme penceresi açılamadı");
    SetWindowTextW(hwnd_, widen(platform::programtitle).c_str());
    ShowWindow(hwnd_, SW_SHOW);
    SetFocus(GetDlgItem(hwnd_, IDC_DURDUR));
}

ProgressWindow::~ProgressWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    if (owner_ && GetForegroundWindow() == nullptr) SetForegroundWindow(owner_);
}

void ProgressWindow::show(const runner::Status& status) {
    if (stopasked_) return;  // it says that it stops
    std::wstring text = widen(app::progresstext(status));
    if (text == shown_) return;  // no flicker from a text set again unchanged
    shown_ = std::move(text);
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
        self->stopasked_ = true;
        // Once is enough: the run ends by itself after the rollback.
        EnableWindow(GetDlgItem(hwnd, IDC_DURDUR), FALSE);
        SetDlgItemTextW(hwnd, IDC_PROGRESSTEXT, L"Durduruluyor, değişiklik geri alınıyor…");
        return TRUE;
    }
    return FALSE;
}

}  // namespace hizlikdv::win32window
