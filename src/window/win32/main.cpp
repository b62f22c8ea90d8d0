// The Windows program: the window Label1, or the headless mode when the command
// line asks for it. The headless mode writes to the console that started the
// program and returns the mode's exit status.
#include "app/exitstatus.h"
#include "app/headless.h"
#include "console.h"
#include "label1.h"
#include "settings/ayarmodul.h"
#include "wide.h"
#include "win32ui.h"

#include <windows.h>
#include <shellapi.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

struct LocalFreer {
    void operator()(LPWSTR* memory) const noexcept { LocalFree(memory); }
};

// The arguments after the program's name, in UTF-8.
std::vector<std::string> commandarguments() {
    int count = 0;
    std::unique_ptr<LPWSTR, LocalFreer> argv(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> arguments;
    for (int i = 1; argv && i < count; ++i) arguments.push_back(hizlikdv::win32window::narrow(argv.get()[i]));
    return arguments;
}

int window(HINSTANCE instance, int show) {
    hizlikdv::win32window::Win32Ui ui;
    hizlikdv::ayarmodul::DefaultLocation settings;
    hizlikdv::win32window::Label1 label1(ui, settings, instance);
    ui.owner(label1.hwnd());
    label1.show(show);
    return label1.run();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int show) {
    try {
        const std::vector<std::string> arguments = commandarguments();
        if (hizlikdv::headless::wanted(arguments)) {
            hizlikdv::win32window::ParentConsole console;
            hizlikdv::headless::Streams streams;
            streams.terminal = console.errconsole();
            streams.outputclosed = !console.outopen();
            return hizlikdv::headless::run(arguments, console.out(), console.err(), streams);
        }
        return window(instance, show);
    } catch (const std::exception& failure) {
        const std::wstring text = hizlikdv::win32window::widen(failure.what());
        const std::wstring title = hizlikdv::win32window::widen(hizlikdv::platform::programtitle);
        MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_ICONERROR);
        return hizlikdv::exitstepfailed;  // as a failed step: what ran before it stays
    }
}
