// The preview: the check's report in a read-only text view, to save or copy.
#pragma once

#include "platform/uiservices.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QString>

#include <functional>

namespace hizlikdv::qtwindow {

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    // ui must outlive the dialog.
    PreviewDialog(platform::UiServices& ui, const QString& report, QWidget* parent = nullptr);

    // "Kaydet…": asks where, then writes the report (UTF-8 with a mark).
    void save();
    // "Kopyala": the whole report onto the clipboard.
    void copy();

    // Asks where to save; a test may replace it. Empty: the user cancelled.
    std::function<QString()> asksavepath;

private:
    platform::UiServices& ui_;
    QPlainTextEdit* report_;
};

}  // namespace hizlikdv::qtwindow
