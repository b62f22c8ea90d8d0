// The Win32 window Label1 for real, driven through its messages: geometry, the
// owner-drawn faces, the keyboard, and the clicks with the scripted UI double
// answering. Needs a display (Xvfb under Wine).
//
// The double ends the program by throwing ProgramEnded. No exception crosses the
// window procedure (the window system's frames lie between): the window keeps it
// and rethrowpending() raises it after the message that caused it has returned,
// which is where these tests look for it.
#include "label1.h"
#include "win32ui.h"

#include "database/connection.h"
#include "support/freshstart.h"
#include "support/loopback.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"
#include "wide.h"
#include "window/label1expected.h"
#include "windowtest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace hizlikdv::testing {
namespace {

using win32window::Label1;
using win32window::widen;
using win32window::windowtext;
namespace expected = label1expected;

// Turns an expected button's left, top, width and height into the RECT that GetWindowRect mapped
// into the parent gives, right and bottom being exclusive: a button at left 8 and 100 wide ends at
// right 108.
RECT placeof(const expected::Button& button) {
    return {button.left, button.top, button.left + button.width, button.top + button.height};
}
// The expected face colour as a COLORREF, in the same form that Picture::at returns, so the two
// compare directly.
COLORREF faceof(const expected::Button& button) { return RGB(button.red, button.green, button.blue); }

RECT clientrect(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

// A child's place in its parent's client area.
RECT placeinparent(HWND child) {
    RECT rect{};
    GetWindowRect(child, &rect);
    // Passing nullptr as the source maps from screen coordinates, and the RECT is read as its two
    // corner POINTs, hence the count of 2.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Each side is checked on its own so that a failure names the side that is off.
void expectrect(const RECT& actual, const RECT& expected) {
    EXPECT_EQ(actual.left, expected.left);
    EXPECT_EQ(actual.top, expected.top);
    EXPECT_EQ(actual.right, expected.right);
    EXPECT_EQ(actual.bottom, expected.bottom);
}

LOGFONTW fontof(HWND button) {
    LOGFONTW font{};
    // WM_GETFONT hands back the HFONT that the button draws with, and GetObjectW copies that
    // font's LOGFONTW so the test can read its face, height and weight.
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)), sizeof font, &font);
    return font;
}

// What a window paints, as the window draws it for PrintWindow: independent of
// the display's depth and of other windows above it.
class Picture {
public:
    explicit Picture(HWND window) {
        RECT rect = clientrect(window);
        // The client rectangle always starts at 0,0, so its right and bottom are the width and
        // height.
        width_ = rect.right;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = rect.right;
        // A negative height makes the DIB top-down, so row 0 is the top row and at() can index
        // pixels_[y * width_ + x] without flipping.
        info.bmiHeader.biHeight = -rect.bottom;
        info.bmiHeader.biPlanes = 1;
        // With 32 bits per pixel each row is exactly width_ words with no padding, which is what
        // the indexing in at() relies on.
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap_.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        pixels_ = static_cast<const std::uint32_t*>(bits);
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap_.get());
        // PW_CLIENTONLY captures only the client area, matching the size taken from clientrect.
        PrintWindow(window, dc, PW_CLIENTONLY);
        // GDI may batch drawing, so the flush makes sure the bits are written before at() reads
        // them through pixels_.
        GdiFlush();
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    COLORREF at(int x, int y) const {
        // A 32-bit DIB pixel read as a little-endian word holds red in bits 16 to 23, green in 8
        // to 15 and blue in 0 to 7, so the channels are pulled out and rebuilt with RGB to match
        // GetSysColor and faceof.
        const std::uint32_t bgr = pixels_[y * width_ + x];
        return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
    }

private:
    // Owns the DIB section; pixels_ points into its memory and stays valid only while bitmap_
    // holds it.
    std::unique_ptr<std::remove_pointer_t<HBITMAP>, win32window::GdiDeleter> bitmap_;
    const std::uint32_t* pixels_ = nullptr;
    int width_ = 0;
};

class Win32Label1 : public Win32WindowTest {
protected:
    // Posting instead of sending puts the keys in the thread's queue, so they go through the same
    // message loop as real keystrokes before pump() handles them.
    void key(HWND target, WPARAM vk) {
        PostMessageW(target, WM_KEYDOWN, vk, 1);
        // This lParam is a key-up with a repeat count of 1, the previous-state bit and the
        // transition bit set, as the system sends for a released key.
        PostMessageW(target, WM_KEYUP, vk, static_cast<LPARAM>(0xC0000001u));
        pump();
    }
    void shopwithrates() {
        // The grub table gets rates 8 and 18, and urunler gets 8, 18 and 1, so a run can be seen
        // to change some rates and leave others.
        makeshopdb(db, {"'8'", "'18'"}, {"'8'", "'18'", "'1'"});
        writesettings(settingspath, {{"veritabani", "1"}, {"ip", db}});
    }
    void expectchanged() {
        // After the change, 8 has become 10 and 18 has become 20, while urunler's 1 stays 1
        // because no step covers it.
        EXPECT_EQ(kdvcolumn(db, "grub"), (std::vector<std::string>{"text:10", "text:20"}));
        EXPECT_EQ(kdvcolumn(db, "urunler"), (std::vector<std::string>{"text:10", "text:20", "text:1"}));
    }
};

TEST_F(Win32Label1, IsTheWindowLabel1WithTheProgramsTitle) {
    wchar_t name[16] = {};
    // Sixteen wide characters hold the expected class name and its terminator; a longer name would
    // be cut and fail the comparison.
    GetClassNameW(window->hwnd(), name, 16);
    EXPECT_STREQ(name, L"Label1");
    EXPECT_EQ(windowtext(window->hwnd()), widen(expected::title));
    EXPECT_TRUE(IsWindowVisible(window->hwnd()));
    // The ordinary frame: resizable, with the system menu and all three boxes.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window->hwnd(), GWL_STYLE));
    for (DWORD part :
         {DWORD{WS_CAPTION}, DWORD{WS_THICKFRAME}, DWORD{WS_SYSMENU}, DWORD{WS_MINIMIZEBOX}, DWORD{WS_MAXIMIZEBOX}})
        EXPECT_EQ(style & part, part) << std::hex << part;
    EXPECT_EQ(GetMenu(window->hwnd()), nullptr);
}

TEST_F(Win32Label1, ClientAreaAndButtonsHaveTheirPlaces) {
    // At 96 DPI, which Wine and Xvfb have.
    expectrect(clientrect(window->hwnd()), {0, 0, expected::clientwidth, expected::clientheight});
    expectrect(placeinparent(window->sikistir()), placeof(expected::sikistir));
    expectrect(placeinparent(window->framekapat()), placeof(expected::framekapat));
    EXPECT_EQ(GetDlgCtrlID(window->sikistir()), win32window::control::sikistir);
    EXPECT_EQ(GetDlgCtrlID(window->framekapat()), win32window::control::framekapat);
}

TEST_F(Win32Label1, ButtonsKeepTheirPlacesWhenTheWindowIsResizedOrMaximised) {
    // Only the size changes: the window keeps its place and its z-order.
    SetWindowPos(window->hwnd(), nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
    pump();
    // The window has really grown past its designed client width, so an unchanged button rectangle
    // shows that the buttons do not follow the size.
    EXPECT_EQ(clientrect(window->hwnd()).right > expected::clientwidth, true);
    expectrect(placeinparent(window->sikistir()), placeof(expected::sikistir));
    expectrect(placeinparent(window->framekapat()), placeof(expected::framekapat));
    ShowWindow(window->hwnd(), SW_MAXIMIZE);
    pump();
    expectrect(placeinparent(window->sikistir()), placeof(expected::sikistir));
    expectrect(placeinparent(window->framekapat()), placeof(expected::framekapat));
}

TEST_F(Win32Label1, ButtonsAreOwnerDrawnTabStopsWithTheirCaptionsAndFonts) {
    struct Expected {
        HWND button;
        expected::Button is;
    };
    for (const Expected& e :
         {Expected{window->sikistir(), expected::sikistir}, Expected{window->framekapat(), expected::framekapat}}) {
        SCOPED_TRACE(e.is.name);
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(e.button, GWL_STYLE));
        // BS_TYPEMASK isolates the button-type bits, since BS_OWNERDRAW is a value within that
        // field and not a flag.
        EXPECT_EQ(style & BS_TYPEMASK, static_cast<DWORD>(BS_OWNERDRAW));
        EXPECT_TRUE(style & WS_TABSTOP);
        EXPECT_EQ(windowtext(e.button), widen(e.is.caption));
        const LOGFONTW font = fontof(e.button);
        EXPECT_EQ(std::wstring(font.lfFaceName), widen(e.is.fontface));
        // A negative lfHeight is the character height in pixels, so points are scaled by 96 over
        // 72; 12 points, for example, give -16.
        EXPECT_EQ(font.lfHeight, -expected::pointsize * 96 / 72);  // points at 96 DPI
        EXPECT_EQ(font.lfWeight, FW_BOLD);
        EXPECT_EQ(font.lfCharSet, 162);
        EXPECT_FALSE(font.lfItalic || font.lfUnderline || font.lfStrikeOut);
    }
}

TEST_F(Win32Label1, FacesArePaintedInTheirOwnColours) {
    const Picture sikistir(window->sikistir());
    const Picture framekapat(window->framekapat());
    // Inside the bevel and the focus rectangle, away from the caption.
    EXPECT_EQ(sikistir.at(10, 10), faceof(expected::sikistir));
    EXPECT_EQ(sikistir.at(372, 212), faceof(expected::sikistir));
    EXPECT_EQ(framekapat.at(10, 10), faceof(expected::framekapat));
    EXPECT_EQ(framekapat.at(374, 78), faceof(expected::framekapat));
}

TEST_F(Win32Label1, CaptionIsDrawnOnTheFace) {
    const Picture picture(window->framekapat());
    int text = 0;
    for (int x = 0; x < 385; ++x)
        if (picture.at(x, 44) == GetSysColor(COLOR_BTNTEXT)) ++text;
    EXPECT_GT(text, 10) << "no caption across the middle of KAPAT";
}

TEST_F(Win32Label1, PushedButtonLooksPressedIn) {
    // The top-left pixel lies on the bevel, which is light when the button is raised and dark when
    // it is pushed.
    EXPECT_EQ(Picture(window->framekapat()).at(0, 0), GetSysColor(COLOR_3DLIGHT));
    // BM_SETSTATE sets the pushed look without clicking, so only the drawing changes and nothing
    // runs.
    SendMessageW(window->framekapat(), BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(Picture(window->framekapat()).at(0, 0), GetSysColor(COLOR_3DSHADOW));
    SendMessageW(window->framekapat(), BM_SETSTATE, FALSE, 0);
    EXPECT_EQ(Picture(window->framekapat()).at(0, 0), GetSysColor(COLOR_3DLIGHT));
}

TEST_F(Win32Label1, FocusRectangleShowsWhichButtonHasTheFocus) {
    // The focus rectangle is dotted, 3 pixels in: not all face there.
    auto dotted = [](HWND button) {
        const Picture picture(button);
        int notface = 0;
        for (int x = 10; x < 100; ++x)
            if (picture.at(x, 3) != picture.at(x, 10)) ++notface;
        return notface;
    };
    EXPECT_GT(dotted(window->sikistir()), 0);
    EXPECT_EQ(dotted(window->framekapat()), 0);
}

TEST_F(Win32Label1, SikistirCaptionWrapsInTheRunOfSpacesToTwoLines) {
    HDC dc = GetDC(window->sikistir());
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window->sikistir(), WM_GETFONT, 0, 0)));
    // The wrap width is the width inside the area that the caption is drawn in, not the whole
    // button, so the test measures what the button itself measures.
    const RECT area = win32window::captionarea(clientrect(window->sikistir()));
    const std::vector<std::wstring> lines =
        win32window::wrapcaption(dc, windowtext(window->sikistir()), area.right - area.left);
    ReleaseDC(window->sikistir(), dc);
    EXPECT_EQ(lines,
              (std::vector<std::wstring>{widen(expected::sikistirline1) + std::wstring(expected::sikistirgap, L' '),
                                         widen(expected::sikistirline2)}));
}

TEST_F(Win32Label1, WrappingBreaksAtSpacesAndInsideAWordOnlyWhenItMust) {
    HDC dc = GetDC(window->sikistir());
    SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window->sikistir(), WM_GETFONT, 0, 0)));
    SIZE kdv{};
    // The widths of the cases below are given in multiples of the width of "KDV" in the button's
    // font, so the cases hold whatever the font's metrics are. At kdv.cx + 1, for example, one
    // "KDV" fits but "KDV K" does not.
    GetTextExtentPoint32W(dc, L"KDV", 3, &kdv);
    struct Case {
        const char* name;
        std::wstring text;
        int width;
        std::vector<std::wstring> lines;
    };
    const Case cases[] = {
        {"fits", L"KDV KDV", kdv.cx * 3, {L"KDV KDV"}},
        {"breaks at the space", L"KDV KDV", kdv.cx + 1, {L"KDV ", L"KDV"}},
        {"spaces at a break stay on the line before", L"KDV    KDV", kdv.cx + 1, {L"KDV    ", L"KDV"}},
        {"leading spaces stay", L"  KDV", kdv.cx * 3, {L"  KDV"}},
        {"spaces at the end hang", L"KDV   ", kdv.cx + 1, {L"KDV   "}},
        {"a word wider than the line is cut", L"KDVKDV", kdv.cx + 1, {L"KDV", L"KDV"}},
        {"empty", L"", kdv.cx, {L""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(win32window::wrapcaption(dc, c.text, c.width), c.lines);
    }
    ReleaseDC(window->sikistir(), dc);
}

TEST_F(Win32Label1, FocusStartsOnSikistirAndTabMovesIt) {
    EXPECT_EQ(GetFocus(), window->sikistir());
    // Tab is given to the button that has the focus, as the keyboard would, and the two buttons
    // pass the focus back and forth.
    key(window->sikistir(), VK_TAB);
    EXPECT_EQ(GetFocus(), window->framekapat());
    key(window->framekapat(), VK_TAB);
    EXPECT_EQ(GetFocus(), window->sikistir());
}

TEST_F(Win32Label1, ClickOnSikistirChangesTheRatesAndSaysDone) {
    shopwithrates();
    // SendMessageW returns only after the click's handler has finished, so the change has already
    // run when the checks below look at the database.
    SendMessageW(window->sikistir(), BM_CLICK, 0, 0);
    // Nothing was kept from the click: the change ends without ending the program.
    EXPECT_NO_THROW(window->rethrowpending());
    expectchanged();
    ASSERT_EQ(ui.shown.size(), 1u);
    // rfind at position 0 is a test of whether the text starts with the done message, whatever
    // follows it.
    EXPECT_EQ(ui.shown[0].text.rfind("İŞLEMİNİZ YAPILDI", 0), 0u) << ui.shown[0].text;
    EXPECT_EQ(ui.shown[0].style, platform::style::ok + platform::style::information);
    // No title is passed, which leaves the choice of the box's title to the UI.
    EXPECT_EQ(ui.shown[0].title, std::nullopt);
    // Back to idle: the button takes clicks again and has the focus back.
    EXPECT_TRUE(IsWindowEnabled(window->sikistir()));
    EXPECT_EQ(GetFocus(), window->sikistir());
}

TEST_F(Win32Label1, SpaceAndEnterPressTheButtonThatHasTheFocus) {
    for (WPARAM vk : {WPARAM{VK_SPACE}, WPARAM{VK_RETURN}}) {
        SCOPED_TRACE(vk == VK_SPACE ? "Space" : "Enter");
        // Each key starts from a fresh shop and an empty record of boxes, so the two passes do not
        // see each other's results.
        ui.shown.clear();
        shopwithrates();
        key(window->sikistir(), vk);
        EXPECT_NO_THROW(window->rethrowpending());
        expectchanged();
        EXPECT_EQ(ui.shown.size(), 1u);
        freshstart();
        // The database file is removed at the end of each pass so that the next key works on a
        // database made afresh.
        std::filesystem::remove(std::filesystem::u8path(db));
    }
}

TEST_F(Win32Label1, EnterOnFramekapatEndsTheProgram) {
    // The focus starts on sikistir, so it is moved first to make Enter reach framekapat.
    SetFocus(window->framekapat());
    key(window->framekapat(), VK_RETURN);
    EXPECT_THROW(window->rethrowpending(), ProgramEnded);
    EXPECT_EQ(ui.events, std::vector<std::string>{"end"});
}

// What a timer of the test does while the window waits for a change.
std::function<void()> ontimer;
// A thread timer with no window has no place to carry context, so the test's action lives in the
// global ontimer. The timer fires only from a message loop that dispatches it, which here is the
// one the window runs while the change waits.
void CALLBACK timerproc(HWND, UINT, UINT_PTR, DWORD) {
    if (ontimer) ontimer();
}

TEST_F(Win32Label1, SikistirIsOutOfReachWhileTheChangeRuns) {
    // Another program holds the database, so the change waits and the window
    // takes clicks meanwhile: a second click must not start the change again
    // inside the first.
    shopwithrates();
    // Holding the lock makes the change wait on the database, which keeps the first click's
    // handler running while the timer fires.
    auto lock = std::make_unique<SqliteLock>(db);
    std::vector<bool> enabled;
    ontimer = [&] {
        enabled.push_back(IsWindowEnabled(window->sikistir()));
        // The first tick clicks again from inside the running change. The button is disabled then,
        // so this click must not start a second change.
        if (enabled.size() == 1) SendMessageW(window->sikistir(), BM_CLICK, 0, 0);
        // On the fifth tick the lock is dropped, so the waiting change can go on and finish; at
        // least five ticks therefore always come before the click returns.
        if (enabled.size() == 5) lock.reset();
    };
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, timerproc);
    SendMessageW(window->sikistir(), BM_CLICK, 0, 0);
    KillTimer(nullptr, timer);
    ontimer = nullptr;
    EXPECT_NO_THROW(window->rethrowpending());
    ASSERT_GE(enabled.size(), 5u);
    // Every tick saw the button disabled for the whole time the change ran.
    EXPECT_EQ(enabled, std::vector<bool>(enabled.size(), false));
    EXPECT_EQ(ui.shown.size(), 1u) << "the change ran more than once";
    expectchanged();
    EXPECT_TRUE(IsWindowEnabled(window->sikistir()));
    EXPECT_EQ(GetFocus(), window->sikistir());
}

TEST_F(Win32Label1, FramekapatEndsTheProgramAtOnce) {
    SendMessageW(window->framekapat(), BM_CLICK, 0, 0);
    EXPECT_THROW(window->rethrowpending(), ProgramEnded);
    EXPECT_EQ(ui.events, std::vector<std::string>{"end"});
    EXPECT_TRUE(ui.shown.empty());
}

TEST_F(Win32Label1, CloseBoxEndsTheProgramAsFramekapatDoes) {
    // This is the same message that the close box on the title bar sends.
    SendMessageW(window->hwnd(), WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_THROW(window->rethrowpending(), ProgramEnded);
    EXPECT_EQ(ui.events, std::vector<std::string>{"end"});
    EXPECT_TRUE(ui.shown.empty());
}

// The real UI services. The modal box is answered from inside its own message
// loop by a timer, as a user would press a button.
struct SeenBox {
    std::wstring title;
    bool yes = false, no = false, ok = false;
    HWND owner = nullptr;
};

// The property name under which a test hangs a pointer to its SeenBox on the window that may own
// the box.
constexpr const wchar_t* seenboxproperty = L"hizlikdv.seenbox";

// The box of this thread whose owner carries a SeenBox, when EnumThreadWindows
// has found it.
BOOL CALLBACK findbox(HWND window, LPARAM found) {
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    // Message boxes are system dialogs of the "#32770" class. Only a dialog whose owner carries
    // the property counts, so other dialogs of the thread are passed by.
    if (std::wstring(name) != L"#32770" || !GetPropW(GetWindow(window, GW_OWNER), seenboxproperty)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    // Returning FALSE stops EnumThreadWindows at the first box found.
    return FALSE;
}

// Finds the box, notes what it shows into the SeenBox that its owner window
// carries, and presses No where there is one, else OK.
void CALLBACK answerbox(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findbox, reinterpret_cast<LPARAM>(&box));
    auto* seen = box ? static_cast<SeenBox*>(GetPropW(GetWindow(box, GW_OWNER), seenboxproperty)) : nullptr;
    // The box may not be up yet when the timer fires; the timer then stays alive and tries again
    // on its next tick.
    if (!seen) return;
    // The timer is stopped only once the box is found, so it answers that box once and does not
    // outlive the case.
    KillTimer(nullptr, timer);
    seen->title = windowtext(box);
    seen->owner = GetWindow(box, GW_OWNER);
    seen->yes = GetDlgItem(box, IDYES);
    seen->no = GetDlgItem(box, IDNO);
    seen->ok = GetDlgItem(box, IDOK);
    // Posting the command instead of sending it lets answerbox return first. The box's own loop
    // then handles the command and closes the box with that button's id.
    PostMessageW(box, WM_COMMAND, seen->yes ? IDNO : IDOK, 0);
}

TEST_F(Win32Label1, RealMessageBoxShowsTheProgramTitleAndReturnsTheButton) {
    win32window::Win32Ui real;
    real.owner(window->hwnd());
    struct Case {
        const char* name;
        int style;
        std::optional<std::string> title;
        std::wstring expectedtitle;
        bool yesno;
        int answer;
    };
    const Case cases[] = {
        {"done message", platform::style::ok, std::nullopt, L"HIZLI KDV DEĞİŞİMİ", false, IDOK},
        {"question", platform::style::yesno + platform::style::question, "BAĞLANILAMIYOR", L"BAĞLANILAMIYOR", true,
         platform::answer::no},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeenBox seen;
        // The property is set before the timer starts so the first tick can find the SeenBox. It
        // is removed afterwards so no later box is matched to this case's local, which is gone by
        // then.
        SetPropW(window->hwnd(), seenboxproperty, &seen);
        SetTimer(nullptr, 0, 50, answerbox);
        // messagebox blocks in the box's modal loop, which is where the timer's answerbox runs,
        // and it returns the id of the button that was pressed.
        EXPECT_EQ(real.messagebox("İŞLEMİNİZ YAPILDI", c.style, c.title), c.answer);
        RemovePropW(window->hwnd(), seenboxproperty);
        EXPECT_EQ(seen.title, c.expectedtitle);
        EXPECT_EQ(seen.yes, c.yesno);
        EXPECT_EQ(seen.no, c.yesno);
        EXPECT_EQ(seen.ok, !c.yesno);
    }
}

// A box asked while a modal dialog of the window is up belongs to that dialog,
// so that closing it gives the activation back to the dialog, not to the window
// that the dialog keeps disabled.
TEST_F(Win32Label1, RealMessageBoxFromAModalDialogIsOwnedByTheDialog) {
    win32window::Win32Ui real;
    real.owner(window->hwnd());
    // A visible popup owned by the window takes the part of a modal dialog. Disabling the window
    // and activating the popup below give the state that a real modal dialog leaves.
    HWND dialog = CreateWindowExW(0, L"STATIC", L"dialog", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100, window->hwnd(),
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(dialog);
    EnableWindow(window->hwnd(), FALSE);
    SetActiveWindow(dialog);
    // Either may own the box; the one that does tells.
    SeenBox seen;
    SetPropW(dialog, seenboxproperty, &seen);
    // The same SeenBox hangs on both windows, so findbox matches the box whichever of them owns
    // it, and seen.owner tells which one did.
    SetPropW(window->hwnd(), seenboxproperty, &seen);
    SetTimer(nullptr, 0, 50, answerbox);
    EXPECT_EQ(real.messagebox("Bağlantı kuruldu.", platform::style::ok, std::nullopt), IDOK);
    RemovePropW(dialog, seenboxproperty);
    RemovePropW(window->hwnd(), seenboxproperty);
    EXPECT_EQ(seen.owner, dialog);
    EXPECT_EQ(GetActiveWindow(), dialog);
    EnableWindow(window->hwnd(), TRUE);
    DestroyWindow(dialog);
}

TEST_F(Win32Label1, RealDoEventsHandlesWhatIsQueuedAndKeepsTheQuit) {
    win32window::Win32Ui real;
    // The click is posted, not sent, so it waits in the queue until doevents handles it.
    PostMessageW(window->framekapat(), BM_CLICK, 0, 0);
    // The quit is posted after the click, with 3 as its exit code.
    PostQuitMessage(3);
    real.doevents();
    EXPECT_THROW(window->rethrowpending(), ProgramEnded);
    MSG quit{};
    // WM_QUIT is still in the queue after doevents, with its code of 3.
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 3u);
}

}  // namespace
}  // namespace hizlikdv::testing
