// Saves pictures for the documentation: the window Label1, as the program first
// shows it, to the PNG file named first on the command line; the
// connection-settings dialog to the second file when one is named; the preview
// of an example shop's database to the third, and with its second tab (the rows
// that stay) to the fourth. scripts/screenshot-linux runs it on a virtual X
// display.
#include "app/databasename.h"
#include "app/previewmodel.h"
#include "application.h"
#include "label1.h"
#include "previewdialog.h"
#include "qtui.h"
#include "settings/ayarmodul.h"
#include "settingsdialog.h"
#include "window/examplepreview.h"

#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <QThread>

#include <iostream>

namespace {

// Shows widget and waits for its activation: without a window manager it comes
// late or not at all, and the focus rectangle only shows once it has come.
bool grab(QWidget& widget, const char* file) {
    widget.show();
    widget.activateWindow();
    for (int tries = 0; tries < 100 && !widget.isActiveWindow(); ++tries) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    QApplication::processEvents();
    if (widget.grab().save(QString::fromLocal8Bit(file), "PNG")) return true;
    std::cerr << "hizlikdv_screenshot: cannot write " << file << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    hizlikdv::qtwindow::Application application(argc, argv);
    if (argc < 2 || argc > 5) {
        std::cerr << "usage: hizlikdv_screenshot WINDOW.png [SETTINGS.png [PREVIEW.png [STAYING.png]]]\n";
        return 64;
    }
    hizlikdv::qtwindow::QtUi ui;
    hizlikdv::ayarmodul::DefaultLocation settings;
    hizlikdv::qtwindow::Label1 window(ui, settings);
    if (!grab(window, argv[1])) return 1;
    if (argc >= 3) {
        // An example shop's values, so that the picture shows a filled-in dialog.
        hizlikdv::app::ConnectionSettings example;
        example.path = "/home/dukkan/veri/dukkan.db";
        example.server = "MERKEZ\\SQLEXPRESS";
        example.port = "1433";
        example.database = "DUKKAN";
        hizlikdv::qtwindow::SettingsDialog dialog(ui, settings, nullptr, {true, {}}, &window);
        dialog.setvalues(example);
        if (!grab(dialog, argv[2])) return 1;
    }
    if (argc >= 4) {
        hizlikdv::app::ConnectionSettings example;
        example.path = "/home/dukkan/veri/market.db";
        const auto preview = hizlikdv::app::makepreview(hizlikdv::window::examplecheck(),
                                                        hizlikdv::app::databaselines(example, "/usr/bin"));
        hizlikdv::qtwindow::PreviewDialog dialog(ui, preview, &window);
        if (!grab(dialog, argv[3])) return 1;
        if (argc >= 5) {
            dialog.findChild<QTabWidget*>(QStringLiteral("sekmeler"))->setCurrentIndex(1);
            if (!grab(dialog, argv[4])) return 1;
        }
    }
    return 0;
}
