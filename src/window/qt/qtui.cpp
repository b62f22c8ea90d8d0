#include "qtui.h"

#include "turkish.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QString>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>
#include <vector>

namespace hizlikdv::qtwindow {

namespace {

using Button = QMessageBox::StandardButton;

constexpr int buttonsetmask = 0x0F;
constexpr int iconmask = 0xF0;
constexpr int defaultmask = 0xF00;

// The buttons of each button set, in the order in which they stand in the box.
const std::array<std::vector<Button>, 6> buttonsets = {{
    {Button::Ok},
    {Button::Ok, Button::Cancel},
    {Button::Abort, Button::Retry, Button::Ignore},
    {Button::Yes, Button::No, Button::Cancel},
    {Button::Yes, Button::No},
    {Button::Retry, Button::Cancel},
}};

QMessageBox::Icon iconof(int style) {
    switch (style & iconmask) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// A wait cursor set by a running operation would stay over the box; the user is
// asked something, so show the ordinary arrow while the box is up.
class ArrowWhileAsking {
public:
    ArrowWhileAsking() : pushed_(QGuiApplication::overrideCursor() != nullptr) {
        if (pushed_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowWhileAsking() {
        if (pushed_) QGuiApplication::restoreOverrideCursor();
    }
    ArrowWhileAsking(const ArrowWhileAsking&) = delete;
    ArrowWhileAsking& operator=(const ArrowWhileAsking&) = delete;

private:
    bool pushed_;
};

}  // namespace

BoxShape boxshape(int style) {
    const auto set = std::size_t(style & buttonsetmask);
    const std::vector<Button>& buttons = set < buttonsets.size() ? buttonsets[set] : buttonsets[0];
    const auto wanteddefault = std::size_t((style & defaultmask) >> 8);

    BoxShape shape;
    shape.icon = iconof(style);
    shape.buttons = {};
    for (Button button : buttons) shape.buttons |= button;
    // A default beyond the last button falls back to the first, as the first
    // button is the default unless asked otherwise.
    shape.defaultbutton = wanteddefault < buttons.size() ? buttons[wanteddefault] : buttons.front();
    return shape;
}

int answerof(QMessageBox::StandardButton button) {
    switch (button) {
    case Button::Ok: return platform::answer::ok;
    case Button::Cancel: return 2;
    case Button::Abort: return 3;
    case Button::Retry: return 4;
    case Button::Ignore: return 5;
    case Button::Yes: return platform::answer::yes;
    case Button::No: return platform::answer::no;
    default: return 2;  // closed without a button: what Escape means on such a box
    }
}

int QtUi::messagebox(const std::string& text, int style, const std::optional<std::string>& title) {
    const BoxShape shape = boxshape(style);
    QMessageBox box(shape.icon, QString::fromStdString(title.value_or(platform::programtitle)),
                    QString::fromStdString(text), shape.buttons, QApplication::activeWindow());
    box.setDefaultButton(shape.defaultbutton);
    turkishbuttons(box);
    ArrowWhileAsking arrow;
    box.exec();
    return answerof(box.standardButton(box.clickedButton()));
}

void QtUi::doevents() { QCoreApplication::processEvents(); }

void QtUi::endprogram() {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(0);
}

}  // namespace hizlikdv::qtwindow
