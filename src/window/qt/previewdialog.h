// The preview: a summary over three tabs, the rows that will change, the rows
// that stay although they look like 8 or 18 (both sortable by a click on a
// heading and filtered by "Ara:"), and the check's report ("Ayrıntılar"), which
// "Kaydet…" writes and "Kopyala" copies; "Yazdır…" prints the summary and both
// lists. What it shows and prints is decided by app::Preview; this draws it.
#pragma once

#include "app/previewmodel.h"
#include "platform/uiservices.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QString>
#include <QTableWidget>

#include <cstddef>
#include <functional>
#include <vector>

namespace hizlikdv::qtwindow {

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    // ui must outlive the dialog.
    PreviewDialog(platform::UiServices& ui, app::Preview preview, QWidget* parent = nullptr);

    // "Kaydet…": asks where, then writes the report (UTF-8 with a mark).
    void save();
    // "Kopyala": the whole report onto the clipboard.
    void copy();
    // "Yazdır…": asks for the printer, then prints the summary and both lists
    // as they are sorted and filtered now.
    void print();
    // The pages on printer, already set up.
    void printto(QPrinter& printer) const;
    // The pages on painter's device, each on area; newpage turns to the next.
    void paint(QPainter& painter, const QRect& area, const std::function<void()>& newpage) const;

    // Asks where to save; a test may replace it. Empty: the user cancelled.
    std::function<QString()> asksavepath;
    // Sets up printer with the print dialog; false: the user cancelled. A test
    // may replace it (a PDF file in place of a printer).
    std::function<bool(QPrinter&)> askprinter;

private:
    struct List {
        const app::RowList* rows;
        QTableWidget* table;
        std::vector<std::size_t> shown;
    };
    QWidget* listpage(List& list, const char* name, const char* notesname);
    void fill(List& list);
    void refill();

    platform::UiServices& ui_;
    app::Preview preview_;
    QLineEdit* search_;
    QPlainTextEdit* report_;
    List changes_;
    List nearmisses_;
};

}  // namespace hizlikdv::qtwindow
