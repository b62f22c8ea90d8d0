// The Linux program: the window Label1, or the headless mode when the command
// line asks for it. The headless mode must work without a display, so it is
// decided before Qt is started; it never takes the user's locale, so the C
// library keeps its "C" rules there. The window runs under the user's locale,
// with C's case rules for the ODBC driver manager and drivers (Application).
#include "app/exitstatus.h"
#include "app/headless.h"
#include "application.h"
#include "label1.h"
#include "platform/interruptions.h"
#include "qtui.h"
#include "settings/ayarmodul.h"
#include "turkish.h"

#include <QApplication>
#include <QMessageBox>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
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

int window(int argc, char** argv) {
    hizlikdv::qtwindow::Application application(argc, argv);
    hizlikdv::qtwindow::installturkish(application);
    QApplication::setWindowIcon(hizlikdv::qtwindow::programicon());
    try {
        hizlikdv::qtwindow::QtUi ui;
        hizlikdv::ayarmodul::DefaultLocation settings;
        hizlikdv::qtwindow::Label1 label1(ui, settings);
        label1.show();
        const int status = QApplication::exec();
        label1.rethrowpending();
        return status;
    } catch (const std::exception& failure) {
        QMessageBox::critical(nullptr, QString::fromUtf8(hizlikdv::platform::programtitle),
                              QString::fromUtf8(failure.what()));
        return hizlikdv::exitstepfailed;  // as a failed step: what ran before it stays
    }
}

}  // namespace

// What nothing below caught ends the program with its reason: in a critical box
// for the window, on the error output without one.
int main(int argc, char** argv) {
    const bool output = guardstandardstreams();
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        if (hizlikdv::headless::wanted(arguments)) {
            hizlikdv::platform::nobrokenpipesignal();
            hizlikdv::headless::Streams streams;
            streams.terminal = ::isatty(2) == 1;
            streams.outputclosed = !output;
            return hizlikdv::headless::run(arguments, std::cout, std::cerr, streams);
        }
    } catch (const std::exception& failure) {
        std::cerr << "hata: " << failure.what() << "\n";
        return hizlikdv::exitstepfailed;  // as a failed step: what ran before it stays
    }
    if (!hasdisplay()) {
        std::cerr << "hizlikdv: ekran yok, pencere açılamıyor; pencere olmadan: hizlikdv --check ya da "
                     "hizlikdv --apply (hizlikdv --help)\n";
        return hizlikdv::headless::exitnotconnected;
    }
    return window(argc, argv);
}
