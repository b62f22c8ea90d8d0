// The Linux program: the window Label1, or the headless mode when the command
// line asks for it. The headless mode must work without a display, so it is
// decided before Qt is started.
#include "label1.h"
#include "qtui.h"
#include "settings/ayarmodul.h"
#include "app/headless.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

int window(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(hizlikdv::qtwindow::programicon());
    try {
        hizlikdv::qtwindow::QtUi ui;
        hizlikdv::ayarmodul::BesideProgram settings;
        hizlikdv::qtwindow::Label1 label1(ui, settings);
        label1.show();
        const int status = QApplication::exec();
        label1.rethrowpending();
        return status;
    } catch (const std::exception& failure) {
        QMessageBox::critical(nullptr, QString::fromUtf8(hizlikdv::platform::programtitle),
                              QString::fromUtf8(failure.what()));
        return 1;
    }
}

}  // namespace

// What nothing below caught ends the program with its reason: in a critical box
// for the window, on the error output without one.
int main(int argc, char** argv) {
    try {
        const std::vector<std::string> arguments(argv + 1, argv + argc);
        if (hizlikdv::headless::wanted(arguments)) return hizlikdv::headless::run(arguments, std::cout, std::cerr);
    } catch (const std::exception& failure) {
        std::cerr << "hata: " << failure.what() << "\n";
        return 1;
    }
    return window(argc, argv);
}
