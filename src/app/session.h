// The life of a click on sikistir, and of a preview, whichever window draws
// them: the busy state, the worker thread, when progress shows, the cancel
// that Durdur and KAPAT ask for, the questions on the way and the box that ends
// it. A window only draws, forwards its input here and does what the session
// asks of it through Frontend. Knows no toolkit.
#pragma once

#include "app/connectionsettings.h"
#include "app/previewmodel.h"
#include "app/resultbox.h"
#include "app/runner.h"
#include "app/vatchange.h"
#include "platform/uiservices.h"
#include "settings/ayarmodul.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace hizlikdv::app {

// How the session opens the settings dialog.
struct SettingsRequest {
    bool empty = false;  // the fields start empty: the settings file is being made
    std::string reason;  // why the database could not be reached, shown in the dialog; may be empty
};

// What a window does for the session. Every call is made on the window's
// thread, except post.
class Frontend {
public:
    virtual ~Frontend() = default;

    // From any thread: task is to run on the window's thread soon, also while a
    // box or a dialog of the window is up.
    virtual void post(std::function<void()> task) = 0;
    // Handles the window's events until done() answers true; calls tick at least
    // every tickinterval meanwhile (and may call it more often).
    virtual void pump(const std::function<bool()>& done, const std::function<void()>& tick) = 0;
    // True once the window is to go without another word (the system asked the
    // program to end, or a handler of the window failed): the session then stops
    // what runs and shows nothing more.
    virtual bool leaving() const = 0;

    // sikistir out of reach while a change or a preview runs, or back.
    virtual void setbusy(bool busy) = 0;
    // The progress window: shown, told its text (stopping: Durdur has been heard
    // and is to be disabled), hidden.
    virtual void showprogress() = 0;
    virtual void setprogress(const std::string& text, bool stopping) = 0;
    virtual void hideprogress() = 0;

    virtual void opensettings(const SettingsRequest& request) = 0;
    virtual void openpreview(const Preview& preview) = 0;
};

// How often the session wants its tick while it waits.
inline constexpr auto tickinterval = std::chrono::milliseconds(100);

class Session {
public:
    // ui, settings and frontend must outlive the session. ui is the window's own
    // services: the session asks its boxes there, on the window's thread.
    Session(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings, Frontend& frontend);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // sikistir: the change on a worker while the window lives on, then its end
    // box. Does nothing while a change or a preview runs. Returns when all is
    // over; raises what the services raise (a test's end of the program).
    void click();
    // KAPAT, or the window's close box: ends the program, during a change after
    // asking; Yes stops the change and ends the program once it has been rolled back.
    void close();
    // Durdur: the running statement is cancelled and rolled back, no later step
    // starts. Nothing when no change runs.
    void stop();
    // The menu's preview: the check read off the window's thread, then shown. A
    // No to the question of a failed connection goes back to the window.
    void preview();
    // The menu's "Geri al": the newest change of the settings' database that has
    // not been taken back, after a question that says when it was made and how
    // many rows go back; taken back off the window's thread with progress and
    // Durdur, then its end box. A No to the question of a failed connection
    // goes back to the window.
    void undo();

    // "Bağlantıyı sına" for the values as entered: what is wrong with them, or
    // the answer of a connection made off the window's thread while the window
    // lives on; said in a box.
    void tryconnection(const ConnectionSettings& values);
    // Runs job on a thread of its own while the window's events go on; raises
    // here what job raised.
    void offthread(const std::function<void()>& job);

    // A change runs; a change or a preview runs (the menu's entries wait).
    bool running() const { return running_ != nullptr; }
    bool busy() const { return busy_; }

private:
    class WorkerUi;
    class BusyState;

    void tick(runner::Runner& run, std::chrono::steady_clock::time_point started, const WorkerUi& worker);
    void end(const vatchange::Report& report, const AfterChange& after, const WorkerUi& worker);

    platform::UiServices& ui_;
    const ayarmodul::SettingsLocation& settings_;
    Frontend& frontend_;

    bool busy_ = false;
    runner::Runner* running_ = nullptr;
    bool progressshown_ = false;
    bool stopping_ = false;              // a stop has been asked for: the cancel is said again every tick
    bool closing_ = false;               // KAPAT was answered Yes: the program ends once the change has stopped
    bool asking_ = false;                // the question of KAPAT is up
    bool trying_ = false;                // "Bağlantıyı sına" runs
    bool undoing_ = false;               // "Geri al" runs
    std::atomic<bool> undostop_{false};  // Durdur during "Geri al"
};

}  // namespace hizlikdv::app
