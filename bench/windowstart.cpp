// Prints the seconds from the start of this process until the window Label1 has
// painted itself for the first time: the time a shop's operator waits for the
// program to appear.
#include "label1.h"
#include "qtui.h"
#include "settings/ayarmodul.h"

#include <QApplication>
#include <QEvent>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Seconds since boot at which this process started (field 22 of /proc/self/stat).
double processstart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i) fields >> field;
    return std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double sinceboot() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            QMetaObject::invokeMethod(
                qApp,
                [] {
                    std::printf("%.3f\n", sinceboot() - processstart());
                    QApplication::quit();
                },
                Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setWindowIcon(hizlikdv::qtwindow::programicon());
    hizlikdv::qtwindow::QtUi ui;
    hizlikdv::ayarmodul::DefaultLocation settings;
    hizlikdv::qtwindow::Label1 window(ui, settings);
    FirstPaint watcher;
    window.installEventFilter(&watcher);
    window.show();
    return QApplication::exec();
}
