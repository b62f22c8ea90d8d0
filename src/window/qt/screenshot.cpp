// Saves pictures for the documentation: the window Label1, as the program first
// shows it, to the PNG file named first on the command line; the
// connection-settings dialog to the second file when one is named; the preview
// of an example shop's database to the third; the question before "Geri al" and
// the box after it, for an example change, to the fourth and the fifth.
// scripts/screenshot-linux runs it on a virtual X display.
#include "app/check.h"
#include "app/preview.h"
#include "app/texts.h"
#include "application.h"
#include "label1.h"
#include "previewdialog.h"
#include "qtui.h"
#include "settings/ayarmodul.h"
#include "settingsdialog.h"
#include "turkish.h"
#include "window/undoexample.h"

#include <QApplication>
#include <QMessageBox>
#include <QPixmap>
#include <QThread>

#include <iostream>

namespace {

using hizlikdv::check::KdvCount;
using hizlikdv::check::NearMissRow;
using hizlikdv::check::Stored;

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

Stored text(const char* bytes) { return {Stored::Kind::text, bytes}; }
Stored number(const char* bytes) { return {Stored::Kind::number, bytes}; }

// What the check finds in an example shop's database, the one that the guide's
// --check example shows: a few rates written with a leading zero or a trailing
// blank, which the change will not match. The report itself is made by the
// program's own code.
hizlikdv::check::Result examplecheck() {
    hizlikdv::check::TableCheck grub;
    grub.table = "grub";
    grub.would8 = 3;
    grub.would18 = 3;
    grub.values = {{text("1"), 2, 0, 0}, {text("18"), 3, 0, 3}, {text("8"), 3, 3, 0}};

    hizlikdv::check::TableCheck urunler;
    urunler.table = "urunler";
    urunler.would8 = 4;
    urunler.would18 = 3;
    urunler.values = {{Stored{}, 1, 0, 0},   {text("08"), 1, 0, 0},  {text("1"), 2, 0, 0},
                      {text("18"), 3, 0, 3}, {text("18 "), 1, 0, 0}, {text("8"), 4, 4, 0}};
    urunler.nearmisses = {{text("08"), 1, 0, 0}, {text("18 "), 1, 0, 0}};
    urunler.rows = {NearMissRow{{{"id", number("7")}, {"ad", text("SUCUK 250 G")}}, text("08")},
                    NearMissRow{{{"id", number("8")}, {"ad", text("KULAKLIK")}}, text("18 ")}};

    hizlikdv::check::Result result;
    result.tables = {grub, urunler};
    return result;
}

// A message box as QtUi shows it, without waiting for an answer.
bool grabbox(const std::string& text, int style, const char* title, const char* file) {
    const hizlikdv::qtwindow::BoxShape shape = hizlikdv::qtwindow::boxshape(style);
    QMessageBox box(shape.icon, QString::fromUtf8(title), QString::fromStdString(text), shape.buttons);
    box.setDefaultButton(shape.defaultbutton);
    hizlikdv::qtwindow::turkishbuttons(box);
    return grab(box, file);
}

}  // namespace

int main(int argc, char** argv) {
    hizlikdv::qtwindow::Application application(argc, argv);
    if (argc < 2 || argc > 6) {
        std::cerr << "usage: hizlikdv_screenshot WINDOW.png [SETTINGS.png [PREVIEW.png [UNDO.png [UNDONE.png]]]]\n";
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
        const std::string report = hizlikdv::app::previewtext(examplecheck());
        hizlikdv::qtwindow::PreviewDialog dialog(ui, QString::fromStdString(report), &window);
        if (!grab(dialog, argv[3])) return 1;
    }
    namespace texts = hizlikdv::texts;
    namespace style = hizlikdv::platform::style;
    const std::string database = "Veritabanı: /home/dukkan/veri/dukkan.db";
    if (argc >= 5) {
        const std::string question = hizlikdv::app::undoquestion(hizlikdv::window::exampleundojournal(), database);
        if (!grabbox(question, style::yesno + style::question, texts::undotitle, argv[4])) return 1;
    }
    if (argc >= 6) {
        const hizlikdv::app::EndBox box = hizlikdv::app::undoendbox(
            hizlikdv::window::exampleundoreport("/home/dukkan/.config/hizlikdv/gunluk/2026-12-13-140211.jsonl"),
            database);
        if (!grabbox(box.text, box.style, texts::undotitle, argv[5])) return 1;
    }
    return 0;
}
