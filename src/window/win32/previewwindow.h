// The preview from the template IDD_PREVIEW: the check's report, made without
// changing anything, in a read-only text field, with "Kaydet…" and "Kopyala".
// The report is made by the caller, off the window's thread.
#pragma once

#include "app/texts.h"
#include "platform/uiservices.h"

#include <windows.h>

#include <string>

namespace hizlikdv::win32window {

// Lines ended by '\n' as an edit control shows them: ended by CR LF.
std::wstring editlines(const std::string& text);

class PreviewWindow {
public:
    // ui shows the failure of a save and must outlive the window.
    PreviewWindow(HINSTANCE instance, HWND owner, platform::UiServices& ui, std::string report);

    // Shows the report, modal; returns once closed.
    void run();

private:
    template <class Dialog>
    friend INT_PTR CALLBACK modaldialogproc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static constexpr const char* title = texts::previewtitle;
    INT_PTR handle(UINT message, WPARAM wparam);
    void save();
    void copy();

    HINSTANCE instance_;
    HWND owner_;
    platform::UiServices& ui_;
    std::string report_;
    HWND hwnd_ = nullptr;
};

}  // namespace hizlikdv::win32window
