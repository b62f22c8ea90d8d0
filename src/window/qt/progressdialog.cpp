#include "progressdialog.h"

#include "app/progress.h"
#include "app/texts.h"
#include "platform/uiservices.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace hizlikdv::qtwindow {

namespace {

// How often the text is brought up to date, and a stop is said again.
constexpr int tickms = 100;

const char* const stoppingtext = "Durduruluyor; çalışan adım geri alınıyor…";

}  // namespace

ProgressDialog::ProgressDialog(runner::Runner& run, QWidget* parent)
    : QDialog(parent),
      run_(run),
      text_(new QLabel(this)),
      durdur_(new QPushButton(QString::fromUtf8(texts::stopbutton), this)) {
    setObjectName(QStringLiteral("ilerleme"));
    setWindowTitle(QString::fromUtf8(platform::programtitle));
    text_->setObjectName(QStringLiteral("ilerlemetext"));
    text_->setMinimumWidth(420);
    text_->setWordWrap(true);
    durdur_->setObjectName(QStringLiteral("durdur"));
    durdur_->setDefault(true);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(durdur_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addLayout(buttons);

    connect(durdur_, &QPushButton::clicked, this, &ProgressDialog::stop);
    connect(&timer_, &QTimer::timeout, this, &ProgressDialog::tick);
    timer_.start(tickms);
    tick();
}

void ProgressDialog::stop() {
    stopping_ = true;
    durdur_->setEnabled(false);
    run_.cancel();
    tick();
}

void ProgressDialog::reject() { stop(); }

void ProgressDialog::tick() {
    if (stopping_) run_.cancel();
    QString text = QString::fromStdString(app::progresstext(run_.status()));
    if (stopping_) text += QLatin1Char('\n') + QString::fromUtf8(stoppingtext);
    if (text_->text() != text) text_->setText(text);
}

}  // namespace hizlikdv::qtwindow
