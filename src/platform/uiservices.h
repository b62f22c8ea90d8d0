// The services of the window system that the modules call: message boxes,
// processing pending window events and ending the program. Each front end
// implements them; tests replace them with a scripted double, so that no test
// ever waits on a real modal box.
#pragma once

#include <optional>
#include <string>

namespace hizlikdv::platform {

// The program's title: the title bar of the window and of every box given no title.
inline constexpr const char* programtitle = "HIZLI KDV DEĞİŞİMİ";

// Message box styles: a button set (0 OK, 4 Yes and No) plus an icon (16 critical,
// 32 question, 48 warning, 64 information).
namespace style {
inline constexpr int ok = 0;
inline constexpr int yesno = 4;
inline constexpr int critical = 16;
inline constexpr int question = 32;
inline constexpr int warning = 48;
inline constexpr int information = 64;
}  // namespace style

// Buttons as a message box returns them.
namespace answer {
inline constexpr int ok = 1;
inline constexpr int yes = 6;
inline constexpr int no = 7;
}  // namespace answer

class UiServices {
public:
    virtual ~UiServices() = default;

    // A modal box; returns only when the user has pressed a button, and returns
    // that button. Without a title the box shows the program's title.
    virtual int messagebox(const std::string& text, int style, const std::optional<std::string>& title) = 0;

    // Handles the window events already queued, each by its own handler. A handler
    // that runs here may end the program or enter the running operation again.
    virtual void doevents() = 0;

    // Ends the program at once: nothing after the call runs.
    [[noreturn]] virtual void endprogram() = 0;

    // Told why a connection failed, just before the user is asked whether to go
    // on. A window has no use for it (its report names the reason once the user
    // has answered); a front end that answers No for the user keeps it to say why.
    virtual void connectionfailed(const std::string& reason) { (void)reason; }
};

}  // namespace hizlikdv::platform
