#include "label1.h"

#include "app/about.h"
#include "app/databasename.h"
#include "app/texts.h"
#include "previewdialog.h"
#include "progressdialog.h"
#include "settingsdialog.h"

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

void drawfocus(QPainter& painter, const QRect& face) {
    painter.save();
    painter.setPen(QPen(Qt::black, 0, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(face.adjusted(focusinset, focusinset, -focusinset - 1, -focusinset - 1));
    painter.restore();
}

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
      guide(app::guidepath()),
      ui_(ui),
      settings_(settings),
      sikistir_(new FaceButton(label1::sikistir, this)),
      framekapat_(new FaceButton(label1::framekapat, this)),
      menu_(std::make_unique<QMenu>()),
      session_(ui, settings, *this) {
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
    // The tooltip is read when it is about to show, so that it names what the
    // settings say then, whoever changed them.
    sikistir_->installEventFilter(this);

    connect(sikistir_, &QPushButton::clicked, this, [this] { guarded([this] { session_.click(); }); });
    connect(framekapat_, &QPushButton::clicked, this, [this] { guarded([this] { session_.close(); }); });
}

void Label1::buildmenu() {
    menu_->setObjectName(QStringLiteral("baglam"));
    const std::pair<const char*, std::function<void()>> entries[] = {
        {texts::menusettings, [this] { opensettings(); }}, {texts::menupreview, [this] { session_.preview(); }},
        {texts::menuundo, [this] { session_.undo(); }},    {texts::menuguide, [this] { openguide(); }},
        {texts::menuabout, [this] { showabout(); }},
    };
    for (const auto& [text, handler] : entries)
        connect(menu_->addAction(QString::fromUtf8(text)), &QAction::triggered, this,
                [this, handler = handler] { guarded(handler); });
}

void Label1::contextMenuEvent(QContextMenuEvent* event) {
    // The settings and the database belong to the worker while a change runs.
    for (QAction* action : menu_->actions()) action->setEnabled(!session_.busy());
    menu_->popup(event->globalPos());
    event->accept();
}

void Label1::closeEvent(QCloseEvent* event) {
    if (session_.running())
        event->ignore();
    else
        event->accept();
    guarded([this] { session_.close(); });
}

void Label1::post(std::function<void()> task) {
    QMetaObject::invokeMethod(
        this, [this, task = std::move(task)] { guarded(task); }, Qt::QueuedConnection);
}

// The window's own events go on while the session waits; a timer brings the
// tick, and what a handler raises waits in pending_ (the session sees it through
// leaving() and stops what runs).
void Label1::pump(const std::function<bool()>& done, const std::function<void()>& tick) {
    QTimer ticks;
    connect(&ticks, &QTimer::timeout, this, [&] { guarded(tick); });
    ticks.start(int(app::tickinterval.count()));
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

// Keeps sikistir out of reach while a change runs: a second click would start
// it again inside the first.
void Label1::setbusy(bool busy) {
    if (busy) {
        hadfocus_ = focusWidget() == sikistir_;
        sikistir_->setEnabled(false);
        // Busy, not waiting: the window still takes KAPAT and shows progress.
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
        return;
    }
    QGuiApplication::restoreOverrideCursor();
    sikistir_->setEnabled(true);
    // Disabling the button handed the focus on to framekapat, where a second
    // Space would end the program; give it back.
    if (hadfocus_) sikistir_->setFocus(Qt::OtherFocusReason);
}

void Label1::showprogress() {
    progress_ = std::make_unique<ProgressDialog>(this);
    connect(progress_.get(), &ProgressDialog::stopasked, this, [this] { guarded([this] { session_.stop(); }); });
    progress_->show();
}

void Label1::setprogress(const std::string& text, bool stopping) {
    if (progress_) progress_->settext(text, stopping);
}

void Label1::hideprogress() { progress_.reset(); }

void Label1::opensettings(const app::SettingsRequest& request) {
    SettingsDialog dialog(ui_, settings_, &session_, request, this);
    dialog.exec();
}

// sikistir's tooltip names the database that a press changes; QWidget shows it
// once it is set.
bool Label1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sikistir_ && event->type() == QEvent::ToolTip)
        guarded([this] { sikistir_->setToolTip(QString::fromStdString(app::buttontip(settings_))); });
    return QWidget::eventFilter(watched, event);
}

void Label1::openpreview(const app::Preview& preview) {
    PreviewDialog dialog(ui_, preview, this);
    dialog.exec();
}

void Label1::openguide() {
    const std::string& path = guide;
    if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile())
        ui_.messagebox(texts::guidemissing + path, platform::style::critical, std::nullopt);
    else if (!openfile(QString::fromStdString(path)))
        ui_.messagebox(texts::guidenotopened + path, platform::style::critical, std::nullopt);
}

void Label1::showabout() { ui_.messagebox(app::abouttext(settings_), platform::style::information, std::nullopt); }

}  // namespace hizlikdv::qtwindow
