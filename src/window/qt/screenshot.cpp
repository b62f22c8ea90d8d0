// Saves pictures for the documentation: the window Label1, as the program first
// shows it, to the PNG file named first on the command line; the
// connection-settings dialog to the second file when one is named; the preview
// of an example shop's database to the third, and with its second tab (the rows
// that stay) to the fourth. scripts/screenshot-linux runs it on a virtual X
// display.
#include "app/check.h"
#include "app/databasename.h"
#include "app/previewmodel.h"
#include "application.h"
#include "label1.h"
#include "previewdialog.h"
#include "qtui.h"
#include "settings/ayarmodul.h"
#include "settingsdialog.h"

#include <QApplication>
#include <QPixmap>
#include <QTabWidget>
#include <QThread>

#include <iostream>

namespace {

using hizlikdv::check::KdvCount;
using hizlikdv::check::ListedRow;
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
ListedRow row(const char* id, const char* name, const char* kdv) {
    return {{{"id", number(id)}, {"ad", text(name)}}, text(kdv)};
}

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
    grub.changes = {row("1", "GIDA", "8"),  row("2", "TEMİZLİK", "18"), row("3", "KIRTASİYE", "18"),
                    row("4", "KASAP", "8"), row("5", "ŞARKÜTERİ", "8"), row("6", "ELEKTRONİK", "18")};

    hizlikdv::check::TableCheck urunler;
    urunler.table = "urunler";
    urunler.would8 = 4;
    urunler.would18 = 3;
    urunler.values = {{Stored{}, 1, 0, 0},   {text("08"), 1, 0, 0},  {text("1"), 2, 0, 0},
                      {text("18"), 3, 0, 3}, {text("18 "), 1, 0, 0}, {text("8"), 4, 4, 0}};
    urunler.nearmisses = {{text("08"), 1, 0, 0}, {text("18 "), 1, 0, 0}};
    urunler.rows = {ListedRow{{{"id", number("7")}, {"ad", text("SUCUK 250 G")}}, text("08")},
                    ListedRow{{{"id", number("8")}, {"ad", text("KULAKLIK")}}, text("18 ")}};
    urunler.changes = {row("1", "EKMEK", "8"),       row("2", "SÜT 1 L", "8"),  row("3", "DETERJAN 3 KG", "18"),
                       row("4", "PİRİNÇ 1 KG", "8"), row("5", "ŞAMPUAN", "18"), row("6", "PEYNİR 500 G", "8"),
                       row("9", "PİL AA", "18")};

    hizlikdv::check::Result result;
    result.tables = {grub, urunler};
    return result;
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
        const auto preview =
            hizlikdv::app::makepreview(examplecheck(), hizlikdv::app::databaselines(example, "/usr/bin"));
        hizlikdv::qtwindow::PreviewDialog dialog(ui, preview, &window);
        if (!grab(dialog, argv[3])) return 1;
        if (argc >= 5) {
            dialog.findChild<QTabWidget*>(QStringLiteral("sekmeler"))->setCurrentIndex(1);
            if (!grab(dialog, argv[4])) return 1;
        }
    }
    return 0;
}
