#include "previewwindow.h"

#include "app/preview.h"
#include "app/texts.h"
#include "dialogids.h"
#include "filedialog.h"
#include "modaldialog.h"
#include "platform/failure.h"
#include "wide.h"

#include <cstring>
#include <exception>
#include <utility>

namespace hizlikdv::win32window {

std::wstring editlines(const std::string& text) {
    std::wstring lines;
    for (wchar_t c : widen(text)) {
        if (c == L'\n') lines += L'\r';
        lines += c;
    }
    return lines;
}

PreviewWindow::PreviewWindow(HINSTANCE instance, HWND owner, platform::UiServices& ui, std::string report)
    : instance_(instance), owner_(owner), ui_(ui), report_(std::move(report)) {}

void PreviewWindow::run() {
    if (DialogBoxParamW(instance_, MAKEINTRESOURCEW(IDD_PREVIEW), owner_, modaldialogproc<PreviewWindow>,
                        reinterpret_cast<LPARAM>(this)) == -1)
        throw Failure(static_cast<long>(GetLastError()), texts::previewfailed);
}

INT_PTR PreviewWindow::handle(UINT message, WPARAM wparam) {
    if (message == WM_INITDIALOG) {
        SetDlgItemTextW(hwnd_, IDC_PREVIEWTEXT, editlines(report_).c_str());
        // The focus in the report, at its start: the dialog manager would select
        // the whole text, as it does in a field to be typed over.
        HWND report = GetDlgItem(hwnd_, IDC_PREVIEWTEXT);
        SetFocus(report);
        SendMessageW(report, EM_SETSEL, 0, 0);
        return FALSE;
    }
    if (message != WM_COMMAND) return FALSE;
    switch (LOWORD(wparam)) {
    case IDC_PREVIEWSAVE: save(); return TRUE;
    case IDC_PREVIEWCOPY: copy(); return TRUE;
    case IDOK:
    case IDCANCEL: EndDialog(hwnd_, IDCANCEL); return TRUE;
    }
    return FALSE;
}

void PreviewWindow::save() {
    const auto file =
        asksavefile(hwnd_, widen(texts::reportfilename), {{texts::reportfilter, texts::reportfilterpatterns}}, L"txt");
    if (!file) return;
    try {
        app::savereport(narrow(*file), report_);
    } catch (const Failure& failure) {
        ui_.messagebox(failure.description(), platform::style::critical, std::string(texts::previewtitle));
    }
}

// The whole report as Unicode text.
void PreviewWindow::copy() {
    const std::wstring text = editlines(report_);
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    if (!OpenClipboard(hwnd_)) return;
    EmptyClipboard();
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);  // the clipboard owns it once set
    }
    CloseClipboard();
}

}  // namespace hizlikdv::win32window
