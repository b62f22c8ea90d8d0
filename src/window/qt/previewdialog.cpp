#include "previewdialog.h"

#include "app/preview.h"
#include "app/texts.h"
#include "platform/failure.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace hizlikdv::qtwindow {

namespace {

QString qs(const char* text) { return QString::fromUtf8(text); }

QPushButton* button(const char* text, const char* name, QWidget* parent) {
    auto* button = new QPushButton(qs(text), parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    return button;
}

}  // namespace

PreviewDialog::PreviewDialog(platform::UiServices& ui, const QString& report, QWidget* parent)
    : QDialog(parent), ui_(ui), report_(new QPlainTextEdit(report, this)) {
    setObjectName(QStringLiteral("onizleme"));
    setWindowTitle(qs(texts::previewtitle));
    report_->setObjectName(QStringLiteral("rapor"));
    report_->setReadOnly(true);
    report_->setLineWrapMode(QPlainTextEdit::NoWrap);
    report_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    QPushButton* save = button(texts::previewsave, "kaydet", this);
    QPushButton* copy = button(texts::previewcopy, "kopyala", this);
    QPushButton* close = button(texts::previewclose, "kapat", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addWidget(copy);
    buttons->addStretch();
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(report_);
    layout->addLayout(buttons);
    resize(640, 480);

    asksavepath = [this] {
        const QString suggested = QDir::home().filePath(qs(texts::reportfilename));
        return QFileDialog::getSaveFileName(
            this, qs(texts::previewtitle), suggested,
            qs(texts::reportfilter) + QStringLiteral(" (") + qs(texts::reportfilterpatterns) + QLatin1Char(')'));
    };
    connect(save, &QPushButton::clicked, this, &PreviewDialog::save);
    connect(copy, &QPushButton::clicked, this, &PreviewDialog::copy);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void PreviewDialog::save() {
    const QString path = asksavepath();
    if (path.isEmpty()) return;
    try {
        app::savereport(path.toStdString(), report_->toPlainText().toStdString());
    } catch (const Failure& failure) {
        ui_.messagebox(failure.description(), platform::style::critical, std::nullopt);
    }
}

void PreviewDialog::copy() { QGuiApplication::clipboard()->setText(report_->toPlainText()); }

}  // namespace hizlikdv::qtwindow
