// The main window of the Win32 front end: two large owner-drawn buttons at fixed
// places. sikistir runs the VAT-rate change on a worker thread while the window
// stays alive (a progress window shows after a moment), framekapat ends the
// program, and so does the close box. A right-click anywhere, or the system
// menu, offers the connection settings, the preview, the guide and the about box.
#pragma once

#include "app/session.h"
#include "platform/uiservices.h"
#include "previewwindow.h"
#include "settings/ayarmodul.h"
#include "window/label1layout.h"

#include <windows.h>

#include <commctrl.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hizlikdv::win32window {

// The window class, which is also the window's name.
inline constexpr const wchar_t* classname = L"Label1";

// The buttons' control identifiers; they stand for the buttons' names. Not IDOK
// (1) or IDCANCEL (2): IsDialogMessage sends those for Enter and Escape.
namespace control {
inline constexpr int sikistir = 101;
inline constexpr int framekapat = 102;
}  // namespace control

// The part of a button's face that its caption may use: inside the bevel, the
// focus rectangle and a pixel of air.
RECT captionarea(const RECT& face);

// Breaks a caption into the lines that the button shows, as the font selected
// into dc measures them: at spaces, inside a word only when the word alone is
// wider than width. Spaces are kept as they stand; those at a break stay at the
// end of the line before it. (DrawText's own word break is not used: Wine's
// breaks this caption in three, before "10".)
std::vector<std::wstring> wrapcaption(HDC dc, const std::wstring& caption, int width);

// Hands a message from the queue on to its window. Keys reach the buttons of
// label1 (the window Label1's handle, or null while there is none) as they would
// in a dialog: Tab and Shift+Tab move the focus, Space and Enter press the button
// that has it.
void dispatch(MSG& message, HWND label1);

// Appends the four entries of the context menu (which the system menu holds too):
// the settings, the preview, the guide and the about box.
void appendentries(HMENU menu);

// The private message of the window: a task posted from any thread (lparam: a
// std::function<void()> made with new), run and deleted on the window's thread.
inline constexpr UINT wm_task = WM_APP + 1;

// Closes a GDI object when it goes.
struct GdiDeleter {
    void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
using Font = std::unique_ptr<std::remove_pointer_t<HFONT>, GdiDeleter>;

class ProgressWindow;

// The window draws and forwards; what a click, a Yes or KAPAT leads to is the
// change session's to decide (app::Session), for which the window is the
// front end.
class Label1 : private app::Frontend {
public:
    // Creates the window, hidden; ui and settings must outlive it.
    Label1(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings, HINSTANCE instance);
    ~Label1() override;
    Label1(const Label1&) = delete;
    Label1& operator=(const Label1&) = delete;

    void show(int how);
    // The progress window while one is up, else null.
    HWND progress() const noexcept;
    HWND hwnd() const noexcept { return hwnd_; }
    HWND sikistir() const noexcept { return sikistir_; }
    HWND framekapat() const noexcept { return framekapat_; }
    // The tooltip control that names the database on sikistir; null when the
    // system could not make it (the window works without it).
    HWND tooltip() const noexcept { return tooltip_; }
    // The change session behind the window.
    app::Session& session() { return session_; }

    // An exception cannot travel through the window system's frames that call the
    // window procedure, so the procedure keeps the first one that a handler raised
    // (the test double's ProgramEnded, an allocation failure) and this raises it
    // again. Whoever dispatches messages calls it afterwards.
    void rethrowpending();

    // The message loop: runs until WM_QUIT and returns its exit code.
    int run();

    // The preview's printer (PreviewWindow::askprinter); the system's print
    // dialog unless a test sets its own.
    std::function<std::unique_ptr<PrintTarget>(HWND owner)> askprinter = systemprinter;

private:
    static LRESULT CALLBACK windowproc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    LRESULT handlemessage(UINT message, WPARAM wparam, LPARAM lparam);
    HWND createbutton(int id, const label1::Button& button, HFONT font);
    void command(int id);
    void menucommand(int id);
    void contextmenu(LPARAM where);
    void openguide();
    void showabout();
    void drawbutton(const DRAWITEMSTRUCT& item) const;
    void maketooltip();
    LRESULT tooltiptext(NMTTDISPINFOW& info);
    int scaled(int pixels) const;

    // The session's front end.
    void post(std::function<void()> task) override;
    void pump(const std::function<bool()>& done, const std::function<void()>& tick) override;
    bool leaving() const override { return quitting_ || pending_; }
    void setbusy(bool busy) override;
    void showprogress() override;
    void setprogress(const std::string& text, bool stopping) override;
    void hideprogress() override;
    void opensettings(const app::SettingsRequest& request) override;
    void openpreview(const app::Preview& shown) override;

    platform::UiServices& ui_;
    const ayarmodul::SettingsLocation& settings_;
    HINSTANCE instance_;
    int dpi_;
    Font sikistirfont_;
    Font framekapatfont_;
    HWND hwnd_ = nullptr;
    HWND sikistir_ = nullptr;
    HWND framekapat_ = nullptr;
    HWND tooltip_ = nullptr;
    std::wstring tooltiptext_;  // what the tooltip shows; it reads it from here
    HWND focus_ = nullptr;      // the button that gets the focus back when the window does
    bool busy_ = false;         // a change or a preview is running
    bool hadfocus_ = false;     // sikistir had the focus when it was put out of reach
    bool quitting_ = false;     // a WM_QUIT came while the session waited
    std::unique_ptr<ProgressWindow> progress_;
    std::exception_ptr pending_;
    app::Session session_;
};

}  // namespace hizlikdv::win32window
