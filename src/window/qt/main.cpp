// The Linux program: the window Label1, or the headless mode when the command
// line asks for it. The headless mode must work without a display, so it is
// decided before Qt is started.
#include "label1.h"
#include "qtui.h"
#include "platform/interruptions.h"
#include "settings/ayarmodul.h"
#include "window/headless.h"

#include <QApplication>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Descriptors 0 to 2 that the program was started without are opened on
// /dev/null: a file that the program opens must never take one of their
// numbers, or the report would be written into it. Tells whether standard
// output was open.
bool guardstandardstreams() {
    bool output = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        if (fd == 1) output = false;
        int null = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            ::dup2(null, fd);
            ::close(null);
        }
    }
    return output;
}

bool hasdisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const bool output = guardstandardstreams();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (hizlikdv::headless::wanted(arguments)) {
        hizlikdv::platform::nobrokenpipesignal();
        hizlikdv::headless::Streams streams;
        streams.terminal = ::isatty(2) == 1;
        streams.outputclosed = !output;
        return hizlikdv::headless::run(arguments, std::cout, std::cerr, streams);
    }
    if (!hasdisplay()) {
        std::cerr << "hizlikdv: ekran yok, pencere açılamıyor; pencere olmadan: hizlikdv --check ya da "
                     "hizlikdv --apply (hizlikdv --help)\n";
        return hizlikdv::headless::exitnotconnected;
    }

    QApplication application(argc, argv);
    QApplication::setWindowIcon(hizlikdv::qtwindow::programicon());
    hizlikdv::qtwindow::QtUi ui;
    hizlikdv::ayarmodul::BesideProgram settings;
    hizlikdv::qtwindow::Label1 window(ui, settings);
    window.show();
    const int status = QApplication::exec();
    window.rethrowpending();
    return status;
}
