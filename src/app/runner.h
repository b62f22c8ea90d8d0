// Carries one VAT-rate change off the thread that asks for it: the connection
// and the four steps run on a worker thread of their own, which tells how far it
// got, while the asking thread shows progress and may cancel. Knows no toolkit:
// the headless mode drives it, and a window's progress dialog can.
#pragma once

#include "app/vatchange.h"
#include "database/connectionsettings.h"
#include "platform/uiservices.h"
#include "settings/ayarmodul.h"

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace hizlikdv::runner {

// What the worker tells, on the worker thread.
class Listener {
public:
    virtual ~Listener() = default;
    // A step ended: its change committed, or it failed and was rolled back. Not
    // called for a step that a cancel stopped.
    virtual void stepended(std::size_t step, const vatchange::StepResult& result) = 0;
    // The run is over; wait() returns at once from now on. Called last.
    virtual void finished() = 0;
};

// How far the run is, as the asking thread sees it.
struct Status {
    std::optional<std::size_t> step;  // the step that runs; nothing while connecting or when over
    double seconds = 0;               // since that step started; while connecting, since the run started
    bool locked = false;              // another program holds the database file's lock that the step (or the copy before the steps) waits for
    std::string database;             // the database that the settings name (app::databasename); empty until read
    bool counting = false;            // the steps are over, and the afterwards hook runs
};

// What a run does on its worker once the steps are over and before it
// finishes, on the connection that they ran on: given the report, when the run
// connected and was not cancelled.
using Afterwards = std::function<void(database::Connection& connection, const vatchange::Report& report)>;

class Runner {
public:
    // The UI services are called on the worker thread (the question of a failed
    // database-file connection). The settings are read once, on the worker.
    Runner(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings, Listener& listener,
           Afterwards afterwards = {});
    // Cancels a run that still goes, and waits for it.
    ~Runner();
    Runner(const Runner&) = delete;
    Runner& operator=(const Runner&) = delete;

    // What the change keeps beside the database (the journal beside the settings
    // file, always; the backup's answers from keeping). Before start.
    void keep(vatchange::Keeping keeping) { keeping_ = std::move(keeping); }

    // Starts the worker: vatchange::run with the connection module's state, which
    // belongs to the worker until it has finished.
    void start();

    // From any thread: the running statement is cancelled (the driver stops it and
    // its step is rolled back) and no later step starts. A statement that ended
    // before the cancel reached the driver is rolled back all the same. A step
    // that has been committed stays. Call it again now and then until the run has
    // finished: a statement that the driver had not quite begun when a cancel
    // came runs on, and only a later call stops it.
    void cancel() noexcept;
    bool cancelled() const noexcept { return cancelled_; }

    Status status() const;

    // Waits for the worker; its report, or what it raised (the UI services may end
    // the program by raising).
    vatchange::Report wait();

    // The settings that the run read; empty ones before it read them, or when
    // reading them raised. Read it once wait() has returned.
    const database::ConnectionSettings& settingsread() const { return settingsread_; }

private:
    void work();
    void afterwards();
    void connected();
    void started(std::size_t step);
    void ended();

    platform::UiServices& ui_;
    const ayarmodul::SettingsLocation& settings_;
    Listener& listener_;
    Afterwards afterwards_;
    vatchange::Keeping keeping_;
    std::atomic<bool> cancelled_{false};
    database::ConnectionSettings settingsread_;  // the worker's until it has finished

    mutable std::mutex lock_;  // guards what follows
    std::optional<std::size_t> step_;
    std::chrono::steady_clock::time_point since_;
    database::Connection* running_ = nullptr;
    std::string sqlitefile_;  // the database file, when SQLite's locks can be looked at
    std::string database_;    // Status::database
    bool counting_ = false;   // Status::counting

    std::optional<vatchange::Report> report_;
    std::exception_ptr raised_;
    std::thread worker_;
};

}  // namespace hizlikdv::runner
