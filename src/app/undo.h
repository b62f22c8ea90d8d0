// Taking a change back from its journal: for each step, in reverse order and in
// a transaction of its own, the rows that the step changed get back the value
// that it found, each named by its key (bound, never pasted into the SQL), and
// only where they still hold the value that the step wrote. A row changed by
// hand since is left alone and listed; a row that is gone is counted. Knows no
// toolkit.
#pragma once

#include "app/exitstatus.h"
#include "app/journal.h"
#include "app/storedvalue.h"
#include "platform/uiservices.h"
#include "settings/ayarmodul.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::undo {

// A row that the undo left alone: its key, and the value it holds now.
struct LeftRow {
    journal::Key key;
    check::Stored kdv;
};

struct StepResult {
    std::size_t step = 0;          // rates::step
    std::vector<std::string> key;  // the journal's key columns
    bool done = false;             // taken back now (with check: read); counts tell how
    journal::UndoCounts counts;
    std::uint64_t foundvalue = 0;  // of the rows left alone, those that hold the value the step found
    std::vector<LeftRow> left;  // the first listedrows of the rows left alone
    std::string skipped;        // why the step was not taken back (nothing to do for it)
    std::string error;          // why it failed; its transaction was rolled back
    bool cancelled = false;     // stopped by a cancel; its transaction was rolled back
};

inline constexpr std::size_t listedrows = 50;

enum class Outcome {
    done,          // every step that could be taken back was
    nothingtodo,   // no journal left to take back, or every step was taken back before
    stepsfailed,   // a step could not be taken back
    refused,       // the journal cannot be used here (another database, unreadable, cannot be marked)
    notconnected,  // the settings or the connection failed
    interrupted,   // cancelled: the running step was rolled back, the ones before it stay taken back
};

struct Report {
    Outcome outcome = Outcome::notconnected;
    bool check = false;  // nothing was changed: what the undo would do
    std::string cause;   // refused, notconnected, nothingtodo: why
    std::filesystem::path journal;
    std::string madeat;             // the change's local time, as the journal gives it
    std::vector<StepResult> steps;  // in the order they were taken back

    ExitStatus exitstatus() const;
    // The rows the change's steps changed that a complete undo would set back.
    std::uint64_t rows() const;
    std::vector<std::string> lines() const;  // the headless report, summary last
    std::string summary() const;
};

struct Hooks {
    std::function<void(std::size_t step)> started;  // a step begins (rates::step)
    std::function<bool()> stop;                     // asked between batches of rows
};

// The journal that an undo would take: the one given, else the newest journal
// of the settings' database not yet taken back. Raises Failure when none is
// there or it cannot be read; the text says why and where.
journal::Journal find(const ayarmodul::SettingsLocation& settings, const std::optional<std::filesystem::path>& given);

// Takes back the journal's change (find) on the database of settings, opened as
// the change opens it (read-only with check, which changes nothing and counts
// what an undo would do). Ends the program when the user answers No to the
// question of a failed database-file connection, as the change does.
Report run(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings,
           const std::optional<std::filesystem::path>& journal, bool check, const Hooks& hooks = {});

}  // namespace hizlikdv::undo
