// The preview from the template IDD_PREVIEW: the summary over three tabs, the
// rows that will change, the rows that stay although they look like 8 or 18
// (list views sorted by a click on a column's heading and filtered by "Ara:"),
// and the check's report in a read-only text field ("Ayrıntılar"), which
// "Kaydet…" writes and "Kopyala" copies; "Yazdır…" prints the summary and both
// lists through the system's print dialog. What it shows and prints is decided
// by app::Preview, made by the caller off the window's thread; this draws it.
#pragma once

#include "app/previewmodel.h"
#include "app/texts.h"
#include "platform/uiservices.h"

#include <windows.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace hizlikdv::win32window {

// Lines ended by '\n' as an edit control shows them: ended by CR LF.
std::wstring editlines(const std::string& text);

// Where printed pages go: the printer that the system's print dialog chose
// (a document of StartDocW's), or a test's own device context.
class PrintTarget {
public:
    virtual ~PrintTarget() = default;
    virtual HDC dc() const = 0;
    // Each raises Failure when the device refuses.
    virtual void begin(const std::wstring& name) = 0;
    virtual void startpage() = 0;
    virtual void endpage() = 0;
    virtual void end() = 0;
};

// The system's print dialog; nothing when the user cancelled.
std::unique_ptr<PrintTarget> systemprinter(HWND owner);

class PreviewWindow {
public:
    // ui shows the failure of a save or a print and must outlive the window.
    PreviewWindow(HINSTANCE instance, HWND owner, platform::UiServices& ui, app::Preview preview);

    // Shows the preview, modal; returns once closed.
    void run();

    // Asks for the printer (systemprinter); nothing: the user cancelled. A test
    // may replace it.
    std::function<std::unique_ptr<PrintTarget>(HWND owner)> askprinter;

private:
    template <class Dialog>
    friend INT_PTR CALLBACK modaldialogproc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    static constexpr const char* title = texts::previewtitle;

    struct List {
        const app::RowList* rows;
        int id;
        std::size_t column = app::RowList::nocolumn;
        bool descending = false;
        std::vector<std::size_t> shown;
    };

    INT_PTR handle(UINT message, WPARAM wparam, LPARAM lparam);
    void init();
    void layout();
    void columns(List& list);
    void fill(List& list);
    void refill();
    void sortby(List& list, std::size_t column);
    void showtab(int tab);
    void save();
    void copy();
    void print();
    void printto(PrintTarget& target) const;

    HINSTANCE instance_;
    HWND owner_;
    platform::UiServices& ui_;
    app::Preview preview_;
    List changes_;
    List nearmisses_;
    HWND hwnd_ = nullptr;
};

}  // namespace hizlikdv::win32window
