#include "app/session.h"

#include "app/check.h"
#include "app/databasename.h"
#include "app/progress.h"
#include "app/resultbox.h"
#include "app/settingsform.h"
#include "app/texts.h"
#include "app/undo.h"
#include "app/undobox.h"
#include "database/connection.h"
#include "platform/programfolder.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

namespace hizlikdv::app {

namespace {

constexpr int questionstyle = platform::style::yesno + platform::style::question;

// Tells the window's wait that a worker is done, and wakes it.
class Finished : public runner::Listener {
public:
    explicit Finished(Frontend& frontend) : frontend_(frontend) {}
    void stepended(std::size_t, const vatchange::StepResult&) override {}
    void finished() override {
        done_ = true;
        frontend_.post([] {});
    }
    bool done() const { return done_; }

private:
    Frontend& frontend_;
    std::atomic<bool> done_{false};
};

// The question of a failed database-file connection, with the reason under it.
std::string questionwithreason(const std::string& question, const std::string& reason) {
    if (reason.empty()) return question;
    return question + "\n\n" + reason;
}

int trialstyle(const Trial& trial) {
    switch (trial.verdict) {
    case Trial::Verdict::ready: return platform::style::information;
    case Trial::Verdict::lacking: return platform::style::warning;
    case Trial::Verdict::notconnected: break;
    }
    return platform::style::critical;
}

}  // namespace

// What a No to the question of a failed connection raises on the way back to
// the window, where nothing is to end the program.
namespace {
struct BackToWindow {};
}  // namespace

// The UI services as a worker sees them: a box is shown on the window's thread
// while the worker waits for the answer. The question of a failed connection
// gets the reason under it; a Yes to it asks for the settings dialog. A No ends
// the program on the green button's road (endsprogram), and raises BackToWindow
// on the others.
class Session::WorkerUi : public platform::UiServices {
public:
    explicit WorkerUi(Session& session, bool endsprogram = true) : session_(session), endsprogram_(endsprogram) {}

    int messagebox(const std::string& text, int style, const std::optional<std::string>& title) override {
        const bool question = style == questionstyle;
        const std::string reason = std::exchange(reason_, {});
        const std::string shown = question ? questionwithreason(text, reason) : text;
        const int answer = onwindow([&] { return session_.ui_.messagebox(shown, style, title); });
        if (question && answer == platform::answer::yes) {
            settingswanted_ = true;
            wantedreason_ = reason;
        }
        return answer;
    }
    // The window's own loop keeps it alive while the worker runs.
    void doevents() override {}
    // On the worker: a test's double raises here, where the worker's owner
    // catches it, and the real services end the process from any thread.
    [[noreturn]] void endprogram() override {
        if (!endsprogram_) throw BackToWindow{};
        session_.ui_.endprogram();
        std::abort();  // not reached: the services do not return from it
    }
    void connectionfailed(const std::string& reason) override { reason_ = reason; }

    bool asking() const { return asking_; }
    // Read once the worker is over.
    bool settingswanted() const { return settingswanted_; }
    const std::string& wantedreason() const { return wantedreason_; }

private:
    // Runs ask on the window's thread and waits for it; hands on what it raised.
    int onwindow(const std::function<int()>& ask) {
        std::mutex lock;
        std::condition_variable answered;
        bool done = false;
        int answer = 0;
        std::exception_ptr raised;
        asking_ = true;
        session_.frontend_.post([&] {
            try {
                answer = ask();
            } catch (...) {
                raised = std::current_exception();
            }
            std::lock_guard guard(lock);
            done = true;
            answered.notify_one();
        });
        std::unique_lock wait(lock);
        answered.wait(wait, [&] { return done; });
        asking_ = false;
        if (raised) std::rethrow_exception(raised);
        return answer;
    }

    Session& session_;
    const bool endsprogram_;
    std::string reason_;  // the worker's own
    std::atomic<bool> asking_{false};
    bool settingswanted_ = false;
    std::string wantedreason_;
};

// sikistir out of reach for as long as it lives, also when the change ends by
// an exception.
class Session::BusyState {
public:
    explicit BusyState(Session& session) : session_(session) {
        session_.busy_ = true;
        session_.frontend_.setbusy(true);
    }
    ~BusyState() {
        session_.busy_ = false;
        session_.frontend_.setbusy(false);
    }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

private:
    Session& session_;
};

Session::Session(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings, Frontend& frontend)
    : ui_(ui), settings_(settings), frontend_(frontend) {}

void Session::click() {
    if (busy_) return;  // a second click while the first runs
    BusyState busy(*this);
    WorkerUi worker(*this);
    Finished finished(frontend_);
    vatchange::Report report;
    AfterChange after;
    {
        // After the steps, on their connection: the rows that they left, counted
        // cheaply (no row is read). A count that fails leaves the line out.
        std::optional<long> leftbehind;
        auto count = [&leftbehind](database::Connection& connection, const vatchange::Report& done) {
            if (done.outcome != vatchange::Outcome::done && done.outcome != vatchange::Outcome::statementsfailed)
                return;
            ignorefailure([&] { leftbehind = check::leftbehind(connection); });
        };
        runner::Runner run(worker, settings_, finished, count);
        // A copy of the database file that cannot be made is the owner's call.
        vatchange::Keeping keeping;
        keeping.withoutbackup = [&worker](const std::string& reason) {
            return worker.messagebox(reason + "\n\n" + texts::nobackupquestion,
                                     platform::style::yesno + platform::style::warning,
                                     std::string(texts::nobackuptitle)) == platform::answer::yes;
        };
        run.keep(keeping);
        running_ = &run;
        progressshown_ = stopping_ = closing_ = false;
        struct Over {
            Session& session;
            ~Over() {
                if (session.progressshown_) session.frontend_.hideprogress();
                session.progressshown_ = false;
                session.running_ = nullptr;
            }
        } over{*this};
        const auto started = std::chrono::steady_clock::now();
        run.start();
        frontend_.pump([&] { return finished.done(); }, [&] { tick(run, started, worker); });
        report = run.wait();  // the runner's destructor cancels and waits, should this raise
        after.databaselines = databaselines(run.settingsread(), platform::programfolder());
        after.leftbehind = leftbehind;
    }
    if (frontend_.leaving()) return;
    if (closing_) ui_.endprogram();
    end(report, after, worker);
}

// While the change runs: the cancel said again once a stop is wanted (a cancel
// that came before the driver had the statement does not stop it), and the
// progress window once the change has taken a while, not over a question.
void Session::tick(runner::Runner& run, std::chrono::steady_clock::time_point started, const WorkerUi& worker) {
    if (frontend_.leaving()) stopping_ = true;
    if (stopping_) run.cancel();
    if (!progressshown_ && !worker.asking() && !asking_ && !frontend_.leaving() &&
        std::chrono::steady_clock::now() - started >= progressdelay) {
        progressshown_ = true;
        frontend_.showprogress();
    }
    if (progressshown_) frontend_.setprogress(progresstext(run.status(), stopping_), stopping_);
}

// After a Yes to the question of a failed connection the settings dialog opens
// with the reason in it: the question has said why, and a box would say it
// again. A change that ran all the same (on an earlier connection) tells first
// what it did.
void Session::end(const vatchange::Report& report, const AfterChange& after, const WorkerUi& worker) {
    const SettingsRequest wanted{false, worker.wantedreason()};
    if (worker.settingswanted() && report.outcome == vatchange::Outcome::notconnected) {
        frontend_.opensettings(wanted);
        return;
    }
    const EndBox box = endbox(report, settings_.build(), after);
    const int answer = ui_.messagebox(box.text, box.style, std::nullopt);
    if (box.offerscreate && answer == platform::answer::yes)
        frontend_.opensettings({true, {}});
    else if (worker.settingswanted())
        frontend_.opensettings(wanted);
}

void Session::close() {
    if (!running_) ui_.endprogram();
    if (closing_ || asking_) return;
    asking_ = true;
    int answer = platform::answer::no;
    try {
        answer = ui_.messagebox(texts::closequestion, questionstyle, std::nullopt);
    } catch (...) {
        asking_ = false;
        throw;
    }
    asking_ = false;
    if (answer != platform::answer::yes) return;
    // The change may have ended while the user was asked: nothing to stop.
    if (!running_) ui_.endprogram();
    closing_ = true;
    stop();
}

void Session::stop() {
    if (undoing_) {
        undostop_ = true;
        stopping_ = true;
        if (progressshown_) frontend_.setprogress(std::string(texts::undoing) + "\n" + texts::stopping, true);
        return;
    }
    if (!running_) return;
    stopping_ = true;
    running_->cancel();
    if (progressshown_) frontend_.setprogress(progresstext(running_->status(), true), true);
}

void Session::offthread(const std::function<void()>& job) {
    std::atomic<bool> done{false};
    std::exception_ptr raised;
    std::thread worker([&] {
        try {
            job();
        } catch (...) {
            raised = std::current_exception();
        }
        done = true;
        frontend_.post([] {});
    });
    frontend_.pump([&] { return done.load(); }, [] {});
    worker.join();
    if (raised) std::rethrow_exception(raised);
}

// Off the window's thread as the change is: a database that another program
// holds locked must not freeze the window. A No to the question of a failed
// connection goes back to the window: a preview changes nothing, so nothing is
// to end.
void Session::preview() {
    if (busy_) return;
    WorkerUi worker(*this, false);
    Preview shown;
    try {
        BusyState busy(*this);
        offthread([&] {
            const database::ConnectionSettings values = database::readsettings(settings_);
            shown = makepreview(check::run(worker, values), databaselines(values, platform::programfolder()));
        });
    } catch (const BackToWindow&) {
        return;
    }
    if (frontend_.leaving()) return;
    frontend_.openpreview(shown);
    if (worker.settingswanted()) frontend_.opensettings({false, worker.wantedreason()});
}

void Session::undo() {
    if (busy_) return;
    journal::Journal journal;
    std::string named;  // the database, in the question and the end box
    std::optional<Failure> missing;
    {
        BusyState busy(*this);
        offthread([&] {
            missing = ignorefailure([&] {
                journal = undo::find(settings_, std::nullopt);
                named = databaselines(database::readsettings(settings_), platform::programfolder());
            });
        });
    }
    if (frontend_.leaving()) return;
    if (missing) {
        const bool none = missing->number() == failurenumber::filenotfound;
        ui_.messagebox(missing->description(), none ? platform::style::information : platform::style::critical,
                       std::string(texts::undotitle));
        return;
    }
    if (ui_.messagebox(undoquestion(journal, named), platform::style::yesno + platform::style::question,
                       std::string(texts::undotitle)) != platform::answer::yes)
        return;
    WorkerUi worker(*this, false);
    undo::Report report;
    std::atomic<bool> done{false};
    std::exception_ptr raised;
    {
        BusyState busy(*this);
        undoing_ = true;
        undostop_ = false;
        progressshown_ = stopping_ = false;
        struct Over {
            Session& session;
            ~Over() {
                if (session.progressshown_) session.frontend_.hideprogress();
                session.progressshown_ = session.undoing_ = false;
            }
        } over{*this};
        undo::Hooks hooks;
        hooks.stop = [this] { return undostop_.load() || frontend_.leaving(); };
        std::thread work([&] {
            try {
                report = undo::run(worker, settings_, journal.file, false, hooks);
            } catch (...) {
                raised = std::current_exception();
            }
            done = true;
            frontend_.post([] {});
        });
        const auto started = std::chrono::steady_clock::now();
        frontend_.pump(
            [&] { return done.load(); },
            [&] {
                if (progressshown_ || worker.asking() || std::chrono::steady_clock::now() - started < progressdelay)
                    return;
                progressshown_ = true;
                frontend_.showprogress();
                frontend_.setprogress(texts::undoing, false);
            });
        work.join();
    }
    if (raised) {
        try {
            std::rethrow_exception(raised);
        } catch (const BackToWindow&) {
            return;
        }
    }
    if (frontend_.leaving()) return;
    const EndBox box = undoendbox(report, named);
    ui_.messagebox(box.text, box.style, std::string(texts::undotitle));
    if (worker.settingswanted()) frontend_.opensettings({false, worker.wantedreason()});
}

void Session::tryconnection(const ConnectionSettings& values) {
    if (trying_) return;
    const std::vector<std::string> problems = validate(values);
    if (!problems.empty()) {
        ui_.messagebox(problemstext(problems), platform::style::critical, std::string(texts::trybutton));
        return;
    }
    Trial trial;
    trying_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{trying_};
    offthread([&] { trial = app::tryconnection(values); });
    if (frontend_.leaving()) return;
    ui_.messagebox(trial.text, trialstyle(trial), std::string(texts::trybutton));
}

}  // namespace hizlikdv::app
