// The main window of the Qt front end: two large coloured buttons at fixed places.
// sikistir runs the VAT-rate change on a worker thread while the window stays
// alive, framekapat ends the program. A right-click anywhere opens the menu of
// the connection settings, the preview, the guide and the about box.
#pragma once

#include "app/session.h"
#include "platform/uiservices.h"
#include "progressdialog.h"
#include "settings/ayarmodul.h"
#include "window/label1layout.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace hizlikdv::qtwindow {

// family when it is installed, else fallback: fontconfig would otherwise hand us
// whatever it thinks is close, and the caption's line break depends on the metrics.
QFont buttonfont(const QString& family, const QString& fallback);

// The program's icon, 32 x 32 and 16 x 16.
QIcon programicon();

// Breaks text into lines at spaces (inside a word only when the word alone is
// wider than width). Spaces are kept as they stand; those at a break stay at the
// end of the line before it.
QStringList wrapcaption(const QString& text, const QFont& font, int width);

// A push button that paints its whole face in its own colour and its caption
// centred, wrapped at spaces. QPushButton neither wraps nor lets a style keep a
// face colour, hence the own painting. Enter and Return press it like Space.
class FaceButton : public QPushButton {
    Q_OBJECT
public:
    // The button as the layout describes it, at its place on parent.
    FaceButton(const label1::Button& button, QWidget* parent);

    QColor face() const { return face_; }
    // The part of the face that the caption may use.
    QRect textrect() const;
    // The caption's lines as they are painted.
    QStringList captionlines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QColor face_;
};

// The window draws and forwards; what a click, a Yes or KAPAT leads to is the
// change session's to decide (app::Session), for which the window is the
// front end.
class Label1 : public QWidget, private app::Frontend {
    Q_OBJECT
public:
    // ui and settings must outlive the window.
    Label1(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings, QWidget* parent = nullptr);

    // Hands on an exception that left one of the window's handlers; does
    // nothing when none did. Qt cannot carry an exception through its own frames
    // (it is built without their cleanups), so a handler keeps what escapes it
    // and stops the event loop, and the caller of exec() - or a test, after
    // sending an event - goes on with it from here. Only the first is kept: the
    // program would have ended there.
    void rethrowpending();

    // The context menu, built once; right-click pops it up.
    QMenu* contextmenu() const { return menu_.get(); }
    // The change session behind the window.
    app::Session& session() { return session_; }

    // The menu's entries. opensettings shows the connection-settings dialog:
    // with empty values instead of the file's when the request says so, and the
    // reason why the database could not be reached when there is one.
    void opensettings(const app::SettingsRequest& request = {}) override;
    void openguide();
    void showabout();

    // Opens a file or folder with the desktop's program for it; a test may
    // replace it. Returns false when nothing could open it.
    std::function<bool(const QString& path)> openfile;
    // The guide that "Kullanım kılavuzu" opens (app::guidepath); a test may replace it.
    std::string guide;

protected:
    // The only window: closing it ends the program, as framekapat does; during a
    // change, after asking.
    void closeEvent(QCloseEvent* event) override;
    // On the window or on either button.
    void contextMenuEvent(QContextMenuEvent* event) override;
    // sikistir's tooltip, read as it is about to show.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class Handler>
    void guarded(Handler&& handler);
    void buildmenu();

    // The session's front end.
    void post(std::function<void()> task) override;
    void pump(const std::function<bool()>& done, const std::function<void()>& tick) override;
    bool leaving() const override { return pending_ != nullptr; }
    void setbusy(bool busy) override;
    void showprogress() override;
    void setprogress(const std::string& text, bool stopping) override;
    void hideprogress() override;
    void openpreview(const app::Preview& preview) override;

    std::exception_ptr pending_;
    platform::UiServices& ui_;
    const ayarmodul::SettingsLocation& settings_;
    FaceButton* sikistir_;
    FaceButton* framekapat_;
    // No child of the window: its contents are the two buttons alone.
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<ProgressDialog> progress_;  // while it is up
    bool hadfocus_ = false;                     // sikistir had the focus when it was put out of reach
    app::Session session_;
};

}  // namespace hizlikdv::qtwindow
