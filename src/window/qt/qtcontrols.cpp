#include "qtcontrols.h"
#include "app/texts.h"

#include "platform/failure.h"

#include <QString>
#include <QWindow>

#include <climits>

namespace hizlikdv::qtwindow {

namespace {

// Changes the window manager's state of the window as it stands. QWidget's own
// setWindowFlags would create the native window anew: hidden, shown and placed
// again, which is the very thing the stacking routines must not do.
void setstaysontop(QWidget& window, bool on) {
    Qt::WindowFlags flags = window.windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, on);
    window.overrideWindowFlags(flags);
    window.windowHandle()->setFlags(flags);
}

}  // namespace

short QtListBox::count() const {
    const int count = widget_.count();
    if (count > SHRT_MAX)
        throw Failure(failurenumber::overflow, texts::listoverflow + std::to_string(count) + texts::listoverflowend);
    return static_cast<short>(count);
}

std::string QtListBox::item(short index) const {
    const QListWidgetItem* entry = widget_.item(index);
    if (!entry) throw Failure(failurenumber::badindex, texts::badlistindex + std::to_string(index));
    return entry->text().toStdString();
}

void QtListBox::additem(const std::string& text) {
    if (widget_.count() >= SHRT_MAX) throw Failure(failurenumber::overflow, texts::listfull);
    widget_.addItem(QString::fromStdString(text));
}

bool QtNativeWindow::setwindowpos(long insertafter, int x, int y, int width, int height, unsigned flags) {
    QWidget& window = *window_.window();
    // The native handle: made now if the window has none yet, as reading a
    // window's handle makes it on Windows.
    window.winId();
    bool done = true;
    if (!(flags & platform::swpnozorder)) {
        const bool ontop = window.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        switch (insertafter) {
        case platform::hwndtopmost:
            if (!ontop) setstaysontop(window, true);
            window.raise();
            break;
        case platform::hwndnotopmost:
            if (ontop) {
                setstaysontop(window, false);
                window.raise();
            }
            break;
        case platform::hwndtop: window.raise(); break;
        case platform::hwndbottom: window.lower(); break;
        default: done = false;
        }
    }
    if (!(flags & platform::swpnomove)) window.move(x, y);
    if (!(flags & platform::swpnosize)) window.resize(width, height);
    return done;
}

}  // namespace hizlikdv::qtwindow
