// The Linux program: the window Label1, or the headless mode when the command
// line asks for it. The headless mode must work without a display, so it is
// decided before Qt is started.
#include "label1.h"
#include "qtui.h"
#include "settings/ayarmodul.h"
#include "app/headless.h"

#include <QApplication>

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (hizlikdv::headless::wanted(arguments)) return hizlikdv::headless::run(arguments, std::cout, std::cerr);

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
