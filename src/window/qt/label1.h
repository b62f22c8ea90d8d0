// The main window of the Qt front end: two large coloured buttons at fixed places.
// sikistir runs the VAT-rate change, framekapat ends the program.
#pragma once

#include "platform/uiservices.h"
#include "settings/ayarmodul.h"
#include "window/label1layout.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <exception>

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

class Label1 : public QWidget {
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

protected:
    // The only window: closing it ends the program, as framekapat does.
    void closeEvent(QCloseEvent* event) override;

private:
    template <class Handler>
    void guarded(Handler&& handler);
    void changevat();

    std::exception_ptr pending_;
    platform::UiServices& ui_;
    const ayarmodul::SettingsLocation& settings_;
    FaceButton* sikistir_;
    FaceButton* framekapat_;
};

}  // namespace hizlikdv::qtwindow
