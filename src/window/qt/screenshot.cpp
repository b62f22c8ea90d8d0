// Saves pictures for the documentation: the window Label1, as the program first
// shows it, to the PNG file named first on the command line; the
// connection-settings dialog to the second file when one is named; the preview
// of an example shop's database to the third, and with its second tab (the rows
// that stay) to the fourth. scripts/screenshot-linux runs it on a virtual X
// display.
//
// With --shop SETTINGS, it takes the boxes of the owner's road on the real
// database that the settings file SETTINGS names, through the window's own
// session: the answer of "Bağlantıyı sına", the end box of a change, the
// question of "Geri al" (answered Yes) and its end box, one file each.
#include "app/connectionsettings.h"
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
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <deque>
#include <iostream>
#include <string>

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

// The window's own message boxes, each saved to the next file as it comes up
// and then answered: Yes where it asks, else its default button. A box beyond
// the files is answered unsaved and named on the standard error.
class CapturingUi : public hizlikdv::qtwindow::QtUi {
public:
    explicit CapturingUi(std::deque<std::string> files) : files_(std::move(files)) {}

    int messagebox(const std::string& text, int style, const std::optional<std::string>& title) override {
        std::string file;
        if (files_.empty()) {
            std::cerr << "hizlikdv_screenshot: a box more than expected: " << text << "\n";
        } else {
            file = files_.front();
            files_.pop_front();
        }
        QTimer::singleShot(0, [this, file] { answer(file); });
        return QtUi::messagebox(text, style, title);
    }

    bool allsaved() const { return files_.empty() && saved_; }

private:
    // Runs inside the box's own event loop: once it is the modal widget, saves
    // and answers it.
    void answer(const std::string& file) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(20, [this, file] { answer(file); });
            return;
        }
        if (!file.empty()) saved_ = grab(*box, file.c_str()) && saved_;
        QAbstractButton* button = box->button(QMessageBox::Yes);
        if (!button) button = box->defaultButton();
        if (button) button->click();
    }

    std::deque<std::string> files_;
    bool saved_ = true;
};

// The owner's road on the shop's database that settingsfile names.
int shop(const char* settingsfile, std::deque<std::string> files) {
    CapturingUi ui(std::move(files));
    const hizlikdv::ayarmodul::NamedFile settings(settingsfile);
    hizlikdv::qtwindow::Label1 window(ui, settings);
    window.show();
    {
        hizlikdv::qtwindow::SettingsDialog dialog(ui, settings, &window.session(), {false, {}}, &window);
        dialog.setvalues(hizlikdv::app::loadsettings(settings));
        dialog.show();
        QApplication::processEvents();
        dialog.tryconnection();
    }
    window.session().click();
    window.session().undo();
    window.rethrowpending();
    return ui.allsaved() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    hizlikdv::qtwindow::Application application(argc, argv);
    if (argc == 7 && std::string(argv[1]) == "--shop") return shop(argv[2], {argv[3], argv[4], argv[5], argv[6]});
    if (argc < 2 || argc > 5) {
        std::cerr << "usage: hizlikdv_screenshot WINDOW.png [SETTINGS.png [PREVIEW.png [STAYING.png]]]\n"
                     "       hizlikdv_screenshot --shop SETTINGS TRIAL.png END.png UNDOQUESTION.png UNDOEND.png\n";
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
