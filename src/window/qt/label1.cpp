#include "label1.h"

#include "app/about.h"
#include "app/check.h"
#include "app/preview.h"
#include "app/progress.h"
#include "app/resultbox.h"
#include "app/runner.h"
#include "app/texts.h"
#include "app/vatchange.h"
#include "previewdialog.h"
#include "progressdialog.h"
#include "settingsdialog.h"
#include "workerui.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPen>
#include <QTextLayout>
#include <QTextOption>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <qdrawutil.h>

#include <thread>
#include <utility>

// Q_INIT_RESOURCE must be used outside any namespace. The front end is a static
// library, so nothing would pull the resources in without this call.
static void initresources() { Q_INIT_RESOURCE(resources); }

namespace hizlikdv::qtwindow {

namespace {

using label1::captionmargin;
using label1::focusinset;

// The face taken where a button's own is not installed.
const char* const fallbackfont = "Liberation Sans";

// Keeps sikistir out of reach while a change runs: on its way the change may
// process window events, and a second click would start it again inside the
// first. The destructor puts things back also when the change ends by an exception.
class Busy {
public:
    explicit Busy(QPushButton& button) : button_(button), hadfocus_(button.window()->focusWidget() == &button) {
        button_.setEnabled(false);
        // Busy, not waiting: the window still takes KAPAT and shows progress.
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    }
    ~Busy() {
        QGuiApplication::restoreOverrideCursor();
        button_.setEnabled(true);
        // Disabling the button handed the focus on to framekapat, where a second
        // Space would end the program; give it back.
        if (hadfocus_) button_.setFocus(Qt::OtherFocusReason);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    QPushButton& button_;
    bool hadfocus_;
};

void drawfocus(QPainter& painter, const QRect& face) {
    painter.save();
    painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(face.adjusted(focusinset, focusinset, -focusinset - 1, -focusinset - 1));
    painter.restore();
}

// Tells the window's wait that the worker has finished, on the window's thread.
class FinishedFlag : public runner::Listener {
public:
    explicit FinishedFlag(QObject& home) : home_(home) {}
    void stepended(std::size_t, const vatchange::StepResult&) override {}
    void finished() override {
        QMetaObject::invokeMethod(
            &home_, [this] { done = true; }, Qt::QueuedConnection);
    }
    bool done = false;  // read and written on the window's thread only

private:
    QObject& home_;
};

// Sets a pointer for as long as it lives.
template <class T>
class Setting {
public:
    Setting(T*& place, T* value) : place_(place) { place_ = value; }
    ~Setting() { place_ = nullptr; }
    Setting(const Setting&) = delete;
    Setting& operator=(const Setting&) = delete;

private:
    T*& place_;
};

constexpr int questionstyle = platform::style::yesno + platform::style::question;

QString withouttrailingspaces(QString line) {
    while (line.endsWith(QLatin1Char(' '))) line.chop(1);
    return line;
}

}  // namespace

QFont buttonfont(const QString& family, const QString& fallback) {
    // QFontDatabase::hasFamily would answer yes through fontconfig's aliases, so
    // look for the family among those really installed.
    const bool installed = QFontDatabase::families().contains(family, Qt::CaseInsensitive);
    QFont font(installed ? family : fallback, label1::pointsize, QFont::Bold);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

QIcon programicon() {
    initresources();
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/hizlikdv32.png"), QSize(32, 32));
    icon.addFile(QStringLiteral(":/icons/hizlikdv16.png"), QSize(16, 16));
    return icon;
}

QStringList wrapcaption(const QString& text, const QFont& font, int width) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);

    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

FaceButton::FaceButton(const label1::Button& button, QWidget* parent)
    : QPushButton(QString::fromUtf8(button.caption), parent),
      face_(button.face.red, button.face.green, button.face.blue) {
    setObjectName(QString::fromUtf8(button.name));
    setGeometry(button.place.left, button.place.top, button.place.width, button.place.height);
    setFont(buttonfont(QString::fromUtf8(button.fontface), QString::fromUtf8(fallbackfont)));
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
}

QRect FaceButton::textrect() const {
    return rect().adjusted(captionmargin, captionmargin, -captionmargin, -captionmargin);
}

QStringList FaceButton::captionlines() const { return wrapcaption(text(), font(), textrect().width()); }

void FaceButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const bool pushed = isDown();
    painter.fillRect(rect(), face_);
    qDrawWinButton(&painter, rect(), palette(), pushed, nullptr);

    // A pushed button's caption moves a pixel down and right, as the face seems to.
    const QRect area = textrect().translated(pushed ? QPoint(1, 1) : QPoint(0, 0));
    const QFontMetrics metrics(font(), this);
    const QStringList lines = captionlines();
    const int lineheight = metrics.height();
    int baseline = area.top() + (area.height() - lineheight * int(lines.size())) / 2 + metrics.ascent();

    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    for (const QString& line : lines) {
        // Spaces at a break do not count for centring; leading spaces do.
        const QString shown = withouttrailingspaces(line);
        const int left = area.left() + (area.width() - metrics.horizontalAdvance(shown)) / 2;
        painter.drawText(QPoint(left, baseline), shown);
        baseline += lineheight;
    }
    if (hasFocus()) drawfocus(painter, rect());
}

void FaceButton::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return;
    if (!enter) {
        QPushButton::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat()) click();
}

void Label1::rethrowpending() {
    if (std::exception_ptr pending = std::exchange(pending_, nullptr)) std::rethrow_exception(pending);
}

template <class Handler>
void Label1::guarded(Handler&& handler) {
    try {
        handler();
    } catch (...) {
        if (!pending_) pending_ = std::current_exception();
        // Without a running loop exit() would make the next one (a message
        // box's) return at once.
        if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(1);
    }
}

Label1::Label1(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings, QWidget* parent)
    : QWidget(parent),
      openfile([](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }),
      ui_(ui),
      settings_(settings),
      sikistir_(new FaceButton(label1::sikistir, this)),
      framekapat_(new FaceButton(label1::framekapat, this)),
      menu_(std::make_unique<QMenu>()) {
    setObjectName(QStringLiteral("Label1"));
    setWindowTitle(QString::fromUtf8(platform::programtitle));
    setWindowIcon(programicon());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    // No layout: the buttons keep their places and sizes when the window is resized.
    resize(label1::clientwidth, label1::clientheight);
    setTabOrder(sikistir_, framekapat_);
    sikistir_->setFocus(Qt::OtherFocusReason);
    buildmenu();

    connect(sikistir_, &QPushButton::clicked, this, [this] { guarded([this] { changevat(); }); });
    connect(framekapat_, &QPushButton::clicked, this, [this] { guarded([this] { closeprogram(); }); });
}

void Label1::buildmenu() {
    menu_->setObjectName(QStringLiteral("baglam"));
    const std::pair<const char*, std::function<void()>> entries[] = {
        {texts::menusettings, [this] { opensettings(); }},
        {texts::menupreview, [this] { openpreview(); }},
        {texts::menuguide, [this] { openguide(); }},
        {texts::menuabout, [this] { showabout(); }},
    };
    for (const auto& [text, handler] : entries)
        connect(menu_->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                [this, handler = handler] { guarded(handler); });
}

void Label1::contextMenuEvent(QContextMenuEvent* event) {
    // The settings and the database belong to the worker while a change runs.
    for (QAction* action : menu_->actions()) action->setEnabled(!running_ && !previewing_);
    menu_->popup(event->globalPos());
    event->accept();
}

void Label1::closeEvent(QCloseEvent* event) {
    if (running_) {
        event->ignore();
        guarded([this] { closeprogram(); });
        return;
    }
    event->accept();
    guarded([this] { ui_.endprogram(); });
}

void Label1::closeprogram() {
    if (!running_) ui_.endprogram();
    if (closing_ || asking_) return;
    asking_ = true;
    const int answer = ui_.messagebox(texts::closequestion, questionstyle, std::nullopt);
    asking_ = false;
    if (answer != platform::answer::yes || !running_) {
        // The change ended while the user was asked: there is nothing to stop.
        if (answer == platform::answer::yes) ui_.endprogram();
        return;
    }
    closing_ = true;
    if (progress_) progress_->stop();
}

void Label1::changevat() {
    if (running_) return;  // the re-entry guard, besides the disabled button
    Busy busy(*sikistir_);
    WorkerUi worker(ui_, *this);
    std::optional<vatchange::Report> report = runchange(worker);
    if (!report) return;
    if (closing_) ui_.endprogram();
    showresult(*report, worker.settingswanted());
}

std::optional<vatchange::Report> Label1::runchange(WorkerUi& worker) {
    FinishedFlag finished(*this);
    runner::Runner run(worker, settings_, finished);
    ProgressDialog progress(run, this);
    closing_ = false;
    Setting<runner::Runner> running(running_, &run);
    Setting<ProgressDialog> shown(progress_, &progress);

    // The progress window only for a change that takes a while, and not over a
    // question that is being asked.
    QTimer delay;
    delay.setSingleShot(true);
    connect(&delay, &QTimer::timeout, this, [&] {
        if (worker.asking() || asking_) {
            delay.start(100);
            return;
        }
        progress.show();
    });
    delay.start(int(std::chrono::duration_cast<std::chrono::milliseconds>(app::progressdelay).count()));
    run.start();

    // The window's own events go on while the worker runs; a handler that raises
    // (a test's end of the program) stops the change and waits for its rollback.
    while (!finished.done) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (pending_ && !progress.stopping()) progress.stop();
    }
    delay.stop();
    progress.hide();
    vatchange::Report report = run.wait();
    if (pending_) return std::nullopt;
    return report;
}

void Label1::showresult(const vatchange::Report& report, bool settingswanted) {
    const app::EndBox box = app::endbox(report, settings_.build());
    const int answer = ui_.messagebox(box.text, box.style, std::nullopt);
    if (box.offerscreate && answer == platform::answer::yes)
        opensettings(true);
    else if (settingswanted)
        opensettings();
}

void Label1::opensettings(bool empty) {
    SettingsDialog dialog(ui_, settings_, empty, this);
    dialog.exec();
}

void Label1::openpreview() {
    if (running_ || previewing_) return;
    WorkerUi worker(ui_, *this);
    check::Result result;
    {
        Busy busy(*sikistir_);
        previewing_ = true;
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{previewing_};
        // Off this thread as the change is: a database that another program
        // holds locked must not freeze the window.
        bool finished = false;
        std::exception_ptr raised;
        std::thread reader([&] {
            try {
                result = check::run(worker, settings_);
            } catch (...) {
                raised = std::current_exception();
            }
            QMetaObject::invokeMethod(
                this, [&finished] { finished = true; }, Qt::QueuedConnection);
        });
        while (!finished) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        reader.join();
        if (raised) std::rethrow_exception(raised);
    }
    PreviewDialog dialog(ui_, QString::fromStdString(app::previewtext(result)), this);
    dialog.exec();
    if (worker.settingswanted()) opensettings();
}

void Label1::openguide() {
    const std::string path = app::guidepath();
    if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile() || !openfile(QString::fromStdString(path)))
        ui_.messagebox(texts::guidemissing + path, platform::style::critical, std::nullopt);
}

void Label1::showabout() { ui_.messagebox(app::abouttext(settings_), platform::style::information, std::nullopt); }

}  // namespace hizlikdv::qtwindow
