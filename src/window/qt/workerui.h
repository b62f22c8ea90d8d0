// The UI services as the worker thread of a change sees them. A message box is
// shown on the user-interface thread, and the worker waits for the answer: Qt's
// widgets belong to that thread alone.
#pragma once

#include "platform/uiservices.h"

#include <QObject>

#include <atomic>
#include <optional>
#include <string>

namespace hizlikdv::qtwindow {

class WorkerUi : public platform::UiServices {
public:
    // ui is called on the thread of home, which must be running an event loop
    // whenever the worker asks something.
    WorkerUi(platform::UiServices& ui, QObject& home) : ui_(ui), home_(home) {}

    // Blocks until the box has been answered on the home thread. The question of
    // a failed database-file connection gets the reason under it, and a Yes to
    // it is noted (settingswanted): it offers the connection settings.
    int messagebox(const std::string& text, int style, const std::optional<std::string>& title) override;
    // The home thread's own loop keeps the window alive; nothing to do here.
    void doevents() override {}
    // On the calling thread: a test's double raises there, where the runner
    // catches it, and the real one ends the process from any thread.
    [[noreturn]] void endprogram() override;
    void connectionfailed(const std::string& reason) override { reason_ = reason; }

    bool settingswanted() const { return settingswanted_; }
    // True while a box asked for by the worker is up.
    bool asking() const { return asking_; }

private:
    platform::UiServices& ui_;
    QObject& home_;
    std::string reason_;  // the worker's own: set and read on its thread
    std::atomic<bool> settingswanted_{false};
    std::atomic<bool> asking_{false};
};

// The question of a failed database-file connection, with the reason under it.
std::string questionwithreason(const std::string& question, const std::string& reason);

}  // namespace hizlikdv::qtwindow
