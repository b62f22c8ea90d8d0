#include "label1.h"

#include "app/about.h"
#include "app/databasename.h"
#include "app/texts.h"
#include "dialogids.h"
#include "platform/failure.h"
#include "platform/fspath.h"
#include "previewwindow.h"
#include "progress.h"
#include "resource.h"
#include "settingsdialog.h"
#include "wide.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

namespace hizlikdv::win32window {

namespace {

constexpr DWORD windowstyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr DWORD windowexstyle = 0;

using label1::captionmargin;
using label1::focusinset;

Failure systemfailure(const char* what) { return Failure(static_cast<long>(GetLastError()), what); }

int screendpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : 96;
}

// Bold, neither italic nor underlined nor struck through, Turkish character set.
// FF_SWISS lets the font mapper choose a metric twin where the face is missing.
Font buttonfont(const label1::Button& button, int dpi) {
    return Font(CreateFontW(-MulDiv(label1::pointsize, dpi, 72), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, TURKISH_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                            widen(button.fontface).c_str()));
}

COLORREF colourref(const label1::Colour& colour) { return RGB(colour.red, colour.green, colour.blue); }

// The atom of the class Label1, or 0 while it is not registered.
ATOM registeredclass(HINSTANCE instance) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    return static_cast<ATOM>(GetClassInfoExW(instance, classname, &existing));
}

// The class of Label1, registered on first use.
ATOM windowclass(HINSTANCE instance, WNDPROC procedure) {
    if (ATOM atom = registeredclass(instance)) return atom;

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_HIZLIKDV), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_HIZLIKDV), IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = classname;
    return RegisterClassExW(&wc);
}

// Puts the device context back as the drawing found it.
class SavedDc {
public:
    explicit SavedDc(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
    ~SavedDc() {
        if (saved_) RestoreDC(dc_, saved_);
    }
    SavedDc(const SavedDc&) = delete;
    SavedDc& operator=(const SavedDc&) = delete;

private:
    HDC dc_;
    int saved_;
};

// Measures texts in the font selected into a device context.
struct Measure {
    HDC dc;
    int width;

    bool fits(const std::wstring& text) const {
        SIZE size{};
        GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
        return size.cx <= width;
    }
};

// Puts a word at the end of the current line when it fits there, else on a new
// line; a word wider than a whole line is cut where it must be.
void placeword(const Measure& measure, std::wstring_view word, std::vector<std::wstring>& lines, std::wstring& line) {
    if (!line.empty() && !measure.fits(line + std::wstring(word))) lines.push_back(std::exchange(line, {}));
    while (word.size() > 1 && !measure.fits(line + std::wstring(word))) {
        std::size_t take = 1;
        while (take < word.size() && measure.fits(line + std::wstring(word.substr(0, take + 1)))) ++take;
        lines.push_back(std::exchange(line, {}) + std::wstring(word.substr(0, take)));
        word.remove_prefix(take);
    }
    line += word;
}

}  // namespace

RECT captionarea(const RECT& face) {
    RECT area = face;
    InflateRect(&area, -captionmargin, -captionmargin);
    return area;
}

std::vector<std::wstring> wrapcaption(HDC dc, const std::wstring& caption, int width) {
    const Measure measure{dc, width};
    std::vector<std::wstring> lines;
    std::wstring line;
    std::size_t at = 0;
    while (at < caption.size()) {
        // The next word with the spaces before it (leading ones on the first
        // line), then the spaces after it.
        const std::size_t wordstart = caption.find_first_not_of(L' ', at);
        if (wordstart == std::wstring::npos) {
            line += caption.substr(at);  // spaces at the end hang off the last line
            break;
        }
        const std::size_t wordend = std::min(caption.find(L' ', wordstart), caption.size());
        const std::size_t next = std::min(caption.find_first_not_of(L' ', wordend), caption.size());
        placeword(measure, std::wstring_view(caption).substr(at, wordend - at), lines, line);
        line += std::wstring_view(caption).substr(wordend, next - wordend);
        at = next;
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// IsDialogMessage takes only the messages of the window and its children.
void dispatch(MSG& message, HWND label1) {
    if (label1 && IsDialogMessageW(label1, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

void appendentries(HMENU menu) {
    AppendMenuW(menu, MF_STRING, IDM_SETTINGS, widen(texts::menusettings).c_str());
    AppendMenuW(menu, MF_STRING, IDM_PREVIEW, widen(texts::menupreview).c_str());
    AppendMenuW(menu, MF_STRING, IDM_UNDO, widen(texts::menuundo).c_str());
    AppendMenuW(menu, MF_STRING, IDM_GUIDE, widen(texts::menuguide).c_str());
    AppendMenuW(menu, MF_STRING, IDM_ABOUT, widen(texts::menuabout).c_str());
}

Label1::Label1(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings, HINSTANCE instance)
    : ui_(ui),
      settings_(settings),
      instance_(instance),
      dpi_(screendpi()),
      sikistirfont_(buttonfont(label1::sikistir, dpi_)),
      framekapatfont_(buttonfont(label1::framekapat, dpi_)),
      session_(ui, settings, *this) {
    if (!windowclass(instance_, windowproc)) throw systemfailure(texts::windowclassfailed);

    RECT frame = {0, 0, scaled(label1::clientwidth), scaled(label1::clientheight)};
    AdjustWindowRectEx(&frame, windowstyle, FALSE, windowexstyle);
    const std::wstring title = widen(platform::programtitle);
    // Created through WM_NCCREATE, which stores this and sets hwnd_.
    CreateWindowExW(windowexstyle, classname, title.c_str(), windowstyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance_, this);
    if (!hwnd_) throw systemfailure(texts::windowfailed);
    try {
        HMENU system = GetSystemMenu(hwnd_, FALSE);
        AppendMenuW(system, MF_SEPARATOR, 0, nullptr);
        appendentries(system);
        // Tab order is creation order: sikistir first.
        sikistir_ = createbutton(control::sikistir, label1::sikistir, sikistirfont_.get());
        framekapat_ = createbutton(control::framekapat, label1::framekapat, framekapatfont_.get());
    } catch (...) {
        DestroyWindow(hwnd_);
        throw;
    }
    focus_ = sikistir_;
    maketooltip();
}

// A tooltip of its own over sikistir: an owned popup, so the window and its two
// buttons stay as they are; it goes with the window. Its text is asked for
// (TTN_GETDISPINFOW) each time it is about to show, so that it names what the
// settings say then.
void Label1::maketooltip() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    tooltip_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr, instance_, nullptr);
    if (!tooltip_) return;
    // The size that both the common controls of the manifest and the older ones
    // that a program without it gets take.
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd_;
    tool.uId = reinterpret_cast<UINT_PTR>(sikistir_);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // A long path breaks into lines rather than running across the screen.
    SendMessageW(tooltip_, TTM_SETMAXTIPWIDTH, 0, scaled(420));
}

// The tooltip's text, kept until it is asked for again.
LRESULT Label1::tooltiptext(NMTTDISPINFOW& info) {
    tooltiptext_ = widen(app::buttontip(settings_));
    info.lpszText = tooltiptext_.data();
    return 0;
}

Label1::~Label1() {
    if (hwnd_) DestroyWindow(hwnd_);
}

void Label1::show(int how) {
    ShowWindow(hwnd_, how);
    UpdateWindow(hwnd_);
    SetFocus(focus_);
}

HWND Label1::progress() const noexcept { return progress_ ? progress_->hwnd() : nullptr; }

void Label1::rethrowpending() {
    if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
}

// The program ends through endprogram, from a handler; only a WM_QUIT that the
// system posts ends the loop itself.
int Label1::run() {
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return 1;
        dispatch(message, hwnd_);
        rethrowpending();
    }
}

int Label1::scaled(int pixels) const { return MulDiv(pixels, dpi_, 96); }

HWND Label1::createbutton(int id, const label1::Button& button, HFONT font) {
    const label1::Place& place = button.place;
    HWND made =
        CreateWindowExW(0, L"BUTTON", widen(button.caption).c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW,
                        scaled(place.left), scaled(place.top), scaled(place.width), scaled(place.height), hwnd_,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    if (!made) throw systemfailure(texts::buttonfailed);
    SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return made;
}

LRESULT CALLBACK Label1::windowproc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) noexcept {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<Label1*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Label1*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wparam, lparam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->hwnd_ = self->sikistir_ = self->framekapat_ = self->focus_ = self->tooltip_ = nullptr;
        return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    try {
        return self->handlemessage(message, wparam, lparam);
    } catch (...) {
        if (!self->pending_) self->pending_ = std::current_exception();
        return 0;
    }
}

LRESULT Label1::handlemessage(UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(wparam) == BN_CLICKED) command(LOWORD(wparam));
        return 0;
    case WM_SYSCOMMAND:
        // The system's own commands have ids from 0xF000; the low four bits are its own.
        if ((wparam & 0xFFF0) < 0xF000) {
            menucommand(static_cast<int>(wparam & 0xFFF0));
            return 0;
        }
        break;
    case WM_CONTEXTMENU: contextmenu(lparam); return 0;
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lparam);
        if (tooltip_ && header->hwndFrom == tooltip_ && header->code == TTN_GETDISPINFOW)
            return tooltiptext(*reinterpret_cast<NMTTDISPINFOW*>(lparam));
        break;
    }
    case wm_task: {
        std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
        (*task)();
        return 0;
    }
    case DM_GETDEFID: {
        // IsDialogMessage asks this when Enter is pressed: the default button is
        // whichever of ours has the focus, so that Enter presses it as Space does.
        HWND focus = GetFocus();
        const int id = focus == framekapat_ ? control::framekapat : control::sikistir;
        return MAKELRESULT(id, DC_HASDEFID);
    }
    case WM_DRAWITEM: drawbutton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam)); return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wparam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus == sikistir_ || focus == framekapat_) focus_ = focus;
        }
        break;
    case WM_SETFOCUS:
        if (focus_) SetFocus(focus_);
        return 0;
    case WM_SETCURSOR:
        if (busy_) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_CLOSE:
        // The only window: closing it ends the program, as framekapat does.
        session_.close();
        return 0;
    }
    return DefWindowProcW(hwnd_, message, wparam, lparam);
}

void Label1::command(int id) {
    switch (id) {
    case control::sikistir: session_.click(); break;
    case control::framekapat: session_.close(); break;
    default: menucommand(id);
    }
}

void Label1::post(std::function<void()> task) {
    auto* posted = new std::function<void()>(std::move(task));
    if (!PostMessageW(hwnd_, wm_task, 0, reinterpret_cast<LPARAM>(posted))) delete posted;
}

// Keeps the window alive while the session waits: handles messages, and ticks at
// least every tickinterval. A WM_QUIT meanwhile makes the window one that is
// leaving, and goes to the loop outside once the wait is over. An exception that
// a handler raises here waits in pending_ (a worker may be waiting on this
// thread: leaving now could hang whoever waits for it).
void Label1::pump(const std::function<bool()>& done, const std::function<void()>& tick) {
    bool quit = false;
    int quitcode = 0;
    quitting_ = false;
    const auto interval = static_cast<DWORD>(app::tickinterval.count());
    while (!done()) {
        MsgWaitForMultipleObjectsEx(0, nullptr, interval, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit = quitting_ = true;
                quitcode = static_cast<int>(message.wParam);
                continue;
            }
            if (progress_ && IsDialogMessageW(progress_->hwnd(), &message)) continue;
            dispatch(message, hwnd_);
        }
        tick();
    }
    if (quit) PostQuitMessage(quitcode);
}

// Keeps sikistir out of reach while a change runs: a second click would start
// it again inside the first.
void Label1::setbusy(bool busy) {
    busy_ = busy;
    if (busy) {
        hadfocus_ = GetFocus() == sikistir_;
        EnableWindow(sikistir_, FALSE);
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return;
    }
    EnableWindow(sikistir_, TRUE);
    // A disabled window cannot keep the focus; give it back, so that a second
    // Space runs the change again rather than nothing.
    if (hadfocus_) SetFocus(sikistir_);
    SetCursor(LoadCursorW(nullptr, IDC_ARROW));
}

void Label1::showprogress() {
    progress_ = std::make_unique<ProgressWindow>(instance_, hwnd_, [this] { session_.stop(); });
}

void Label1::setprogress(const std::string& text, bool stopping) {
    if (progress_) progress_->show(text, stopping);
}

void Label1::hideprogress() { progress_.reset(); }

void Label1::menucommand(int id) {
    switch (id) {
    case IDM_SETTINGS:
        if (!session_.busy()) opensettings({});
        break;
    case IDM_PREVIEW: session_.preview(); break;
    case IDM_UNDO: session_.undo(); break;
    case IDM_GUIDE: openguide(); break;
    case IDM_ABOUT: showabout(); break;
    }
}

// Where the mouse was, or, from the keyboard (-1, -1), the window's top left.
void Label1::contextmenu(LPARAM where) {
    POINT at{static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    if (where == static_cast<LPARAM>(-1) || (at.x == -1 && at.y == -1)) {
        at = {0, 0};
        ClientToScreen(hwnd_, &at);
    }
    struct MenuDestroyer {
        void operator()(HMENU menu) const noexcept { DestroyMenu(menu); }
    };
    std::unique_ptr<std::remove_pointer_t<HMENU>, MenuDestroyer> menu(CreatePopupMenu());
    if (!menu) return;
    appendentries(menu.get());
    const int id = static_cast<int>(
        TrackPopupMenu(menu.get(), TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, at.x, at.y, 0, hwnd_, nullptr));
    if (id) menucommand(id);
}

void Label1::opensettings(const app::SettingsRequest& request) {
    SettingsDialog dialog(instance_, hwnd_, ui_, settings_, &session_);
    dialog.run(request);
}

void Label1::openpreview(const app::Preview& shown) {
    PreviewWindow preview(instance_, hwnd_, ui_, shown);
    preview.askprinter = askprinter;
    preview.run();
}

void Label1::openguide() {
    const std::string path = app::guidepath();
    std::error_code error;
    if (!std::filesystem::is_regular_file(platform::fspath(path), error)) {
        ui_.messagebox(texts::guidemissing + path, platform::style::critical, std::nullopt);
        return;
    }
    const auto result =
        reinterpret_cast<INT_PTR>(ShellExecuteW(hwnd_, L"open", widen(path).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    // The file is there: what failed is finding a program for it.
    if (result <= 32) ui_.messagebox(texts::guidenotopened + path, platform::style::critical, std::nullopt);
}

void Label1::showabout() {
    ui_.messagebox(app::abouttext(settings_), platform::style::ok, std::string(texts::menuabout));
}

void Label1::drawbutton(const DRAWITEMSTRUCT& item) const {
    HDC dc = item.hDC;
    SavedDc saved(dc);
    const bool pushed = item.itemState & ODS_SELECTED;
    const bool enabled = !(item.itemState & ODS_DISABLED);
    RECT face = item.rcItem;

    // The whole face in the button's own colour, then a bevel that looks raised,
    // or pressed in while the button is down.
    SetDCBrushColor(dc, colourref(item.CtlID == control::sikistir ? label1::sikistir.face : label1::framekapat.face));
    FillRect(dc, &face, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    RECT bevel = face;
    DrawEdge(dc, &bevel, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);

    // The caption wrapped at spaces, centred both ways; a pushed button's caption
    // moves a pixel down and right, as the face seems to. Spaces at a break do
    // not count for centring; leading spaces do.
    HFONT font = item.CtlID == control::sikistir ? sikistirfont_.get() : framekapatfont_.get();
    SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    RECT area = captionarea(face);
    if (pushed) OffsetRect(&area, 1, 1);
    const std::vector<std::wstring> lines = wrapcaption(dc, windowtext(item.hwndItem), area.right - area.left);
    const int height = metrics.tmHeight * static_cast<int>(lines.size());
    RECT line = area;
    line.top += std::max(0, (static_cast<int>(area.bottom - area.top) - height) / 2);
    for (const std::wstring& text : lines) {
        const std::size_t shown = text.find_last_not_of(L' ') + 1;
        line.bottom = line.top + metrics.tmHeight;
        DrawTextW(dc, text.c_str(), static_cast<int>(shown), &line,
                  DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        line.top = line.bottom;
    }

    if (item.itemState & ODS_FOCUS) {
        RECT focus = face;
        InflateRect(&focus, -focusinset, -focusinset);
        DrawFocusRect(dc, &focus);
    }
}

}  // namespace hizlikdv::win32window
