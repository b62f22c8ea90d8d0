#include "app/runner.h"

#include "app/databasename.h"
#include "database/adodb.h"
#include "database/connection.h"
#include "database/connstring.h"
#include "platform/ascii.h"
#include "platform/filelocks.h"

#include <utility>

namespace hizlikdv::runner {

namespace {

// SQLite's locks lie on the bytes from 1 GiB on: the pending byte, the reserved
// byte and 510 bytes for readers. Another program holding any of them makes a
// change wait: for the write lock, or for its commit.
constexpr std::uint64_t sqlitelocksfirst = 0x40000000;
constexpr std::uint64_t sqlitelockslast = sqlitelocksfirst + 2 + 510 - 1;

// The file of an open database-file connection; "" for a server. The file is not
// opened to look at its header: closing a descriptor of it would drop the locks
// that the driver holds in this process. Where the file is no SQLite database
// (Access, on Windows only), nobody holds SQLite's lock bytes.
std::string databasefileof(const database::Connection& connection) {
    std::string file;
    ignorefailure([&] {
        auto keywords = database::parseoledb(connection.connectionstring());
        if (ascii::sameletters(database::keywordvalue(keywords, "Provider"), "Microsoft.Jet.OLEDB.4.0"))
            file = database::keywordvalue(keywords, "Data Source");
    });
    return file;
}

}  // namespace

Runner::Runner(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings, Listener& listener,
               Afterwards afterwards)
    : ui_(ui), settings_(settings), listener_(listener), afterwards_(std::move(afterwards)) {}

Runner::~Runner() {
    if (worker_.joinable()) {
        cancel();
        worker_.join();
    }
}

void Runner::start() {
    worker_ = std::thread([this] { work(); });
}

void Runner::work() {
    vatchange::Hooks hooks;
    hooks.started = [this](std::size_t step) { started(step); };
    hooks.ended = [this](std::size_t step, const vatchange::StepResult& result) {
        ended();
        listener_.stepended(step, result);
    };
    hooks.stop = [this] { return cancelled_.load(); };
    hooks.connected = [this] { connected(); };
    {
        std::lock_guard guard(lock_);
        since_ = std::chrono::steady_clock::now();
    }
    try {
        settingsread_ = database::readsettings(settings_);
        {
            std::lock_guard guard(lock_);
            database_ = app::databasename(settingsread_);
        }
        // The journal goes beside the settings file that the settings were read from.
        vatchange::Keeping keeping = keeping_;
        keeping.settingsfile = settings_.build();
        report_ = vatchange::run(ui_, settingsread_, hooks, keeping);
        afterwards();
    } catch (...) {
        raised_ = std::current_exception();
    }
    ended();
    listener_.finished();
}

// The hook may be stopped as a step is: the cancel reaches its statement.
void Runner::afterwards() {
    database::Connection& connection = *connection::conn;
    const auto outcome = report_->outcome;
    if (!afterwards_ || cancelled_ || !connection.isopen() || outcome == vatchange::Outcome::notconnected ||
        outcome == vatchange::Outcome::interrupted)
        return;
    {
        std::lock_guard guard(lock_);
        counting_ = true;
        running_ = &connection;
    }
    afterwards_(connection, *report_);
    ended();
}

// The copy of the database file comes next: a cancel reaches its statement, and
// the file's lock shows while it waits.
void Runner::connected() {
    database::Connection& connection = *connection::conn;
    std::string file = connection.isopen() ? databasefileof(connection) : std::string();
    std::lock_guard guard(lock_);
    running_ = &connection;
    sqlitefile_ = file;
}

void Runner::started(std::size_t step) {
    database::Connection& connection = *connection::conn;
    std::string file = sqlitefile_.empty() && connection.isopen() ? databasefileof(connection) : sqlitefile_;
    std::lock_guard guard(lock_);
    step_ = step;
    since_ = std::chrono::steady_clock::now();
    running_ = &connection;
    sqlitefile_ = file;
}

void Runner::ended() {
    std::lock_guard guard(lock_);
    step_.reset();
    running_ = nullptr;
    counting_ = false;
}

void Runner::cancel() noexcept {
    cancelled_ = true;
    std::lock_guard guard(lock_);
    if (running_) running_->cancel();
}

Status Runner::status() const {
    std::string file;
    Status status;
    {
        std::lock_guard guard(lock_);
        status.database = database_;
        status.counting = counting_;
        status.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - since_).count();
        if (!step_ && !running_) return status;
        status.step = step_;
        file = sqlitefile_;
        status.locked = running_ && running_->waitingforlock();
    }
    // The connection knows of the lock once a try has met it; the file's locks
    // (where the system tells them) show it from the start of the wait.
    status.locked =
        status.locked || (!file.empty() && platform::lockedbyother(file, sqlitelocksfirst, sqlitelockslast));
    return status;
}

vatchange::Report Runner::wait() {
    if (worker_.joinable()) worker_.join();
    if (raised_) std::rethrow_exception(raised_);
    return report_.value_or(vatchange::Report{});
}

}  // namespace hizlikdv::runner
