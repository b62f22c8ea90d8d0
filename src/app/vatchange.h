// The VAT-rate change that the button sikistir runs, and its report. Every front
// end calls this; it knows no toolkit.
#pragma once

#include "app/exitstatus.h"
#include "app/journal.h"
#include "app/rates.h"
#include "platform/uiservices.h"
#include "settings/ayarmodul.h"

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::database {
class Connection;
struct ConnectionSettings;
}  // namespace hizlikdv::database

namespace hizlikdv::vatchange {

struct StepResult {
    std::optional<long> rows;  // set when the statement ran and its change was committed
    std::string error;         // the database's reason when it did not
    bool cancelled = false;    // stopped by a cancel; its change was rolled back
    // The line to the database was lost while the commit was on its way: the
    // change may or may not have been made, and only a look at the data tells.
    bool unknown = false;
    // Why the journal keeps no keys of the step's table (it has no column that
    // names a row): its change cannot be taken back. Empty otherwise.
    std::string nokey;
};

enum class Outcome {
    done,              // connected, and all four statements ran
    statementsfailed,  // connected, and at least one statement failed
    commitunknown,     // connected, and whether a step's commit was made cannot be known
    notconnected,      // the settings or the connection failed
    notstarted,        // connected, but the journal could not be started: nothing ran
    interrupted,       // cancelled: a step was rolled back or never started, the later ones did not run
};

// What a run tells while it goes and asks before each step; every hook is called
// on the thread that runs the steps, and each may be left empty.
struct Hooks {
    // The connection is open; the copy of a database file and the steps follow.
    std::function<void()> connected;
    std::function<void(std::size_t step)> started;
    std::function<void(std::size_t step, const StepResult& result)> ended;
    // True once the run is to stop: asked before the copy of a database file,
    // after a copy that failed, before each step and after its statement.
    std::function<bool()> stop;
    // A journalled step has just passed a point on its way, for one who watches
    // the order of what reaches the database and the disk.
    enum class Point {
        keysread,   // its keys are read (in its transaction), its statement not run
        journalled, // its keys and end are on the disk; not committed
        committed,  // committed; the journal does not say so yet
        marked,     // the journal says that it committed
    };
    std::function<void(std::size_t step, Point point)> passed;
};

struct Report {
    Outcome outcome = Outcome::notconnected;
    std::string cause;              // why the connection failed (notconnected only)
    std::string note;               // why this click's connection failed while an earlier one served
    std::filesystem::path journal;  // the journal of the change; empty when none was kept
    std::filesystem::path backup;   // the copy of the database file made before it; empty when none
    std::string nobackup;           // why no copy was made although one was wanted
    std::array<StepResult, rates::stepcount> steps;
    // interrupted only: the step that was rolled back or never started; the steps
    // before it ended, the ones after it did not run.
    std::size_t stoppedat = 0;

    // done, a step failed, not connected, interrupted, a step's outcome unknown
    ExitStatus exitstatus() const;
    bool noneran() const;  // no step's change was committed, nor may have been
    long changed() const;  // the rows that the committed steps changed
    // The steps that the report has a word for: all of them, except those after
    // the one that a cancel stopped.
    std::size_t stepsended() const;
    // The line of one step: "<table> <from> -> <to>: <n> satır", "...: hata: <reason>"
    // or "...: sonucu bilinmiyor: <reason>".
    std::string line(std::size_t step) const;
    // One line per step that ended, then the note when there is one, then the
    // journal and each table whose change it cannot take back.
    std::vector<std::string> lines() const;
    // What the change kept for taking it back, when it changed rows: the
    // journal ("günlük: <file> (geri almak için: hizlikdv --undo)"), then a
    // "not: <step> geri alınamaz: <why>" for each step whose table has no key;
    // and the backup ("yedek: <file>", or "not: yedek alınmadı: <why>").
    std::vector<std::string> keptlines() const;
    // The closing message: "İŞLEMİNİZ YAPILDI" when all went through, else the cause
    // (for failed statements: whether the changes of some steps stayed; for a
    // step whose outcome is unknown: to look at the data with --check).
    std::string summary() const;
};

// The line of step i: "<table> <from> -> <to>: <n> satır", "...: hata: <reason>" or
// "...: sonucu bilinmiyor: <reason>".
std::string stepline(std::size_t step, const StepResult& result);

// opendatabase, and why it failed in words for the user: the settings file or
// value at fault, or the driver's reason for a failed connection. Nothing when
// the connection opened. With readonly, as opendatabase opens it read-only.
std::optional<std::string> connect(platform::UiServices& ui, const database::ConnectionSettings& settings,
                                   bool readonly = false);

// A driver's text may span lines; reports give every reason on one line.
std::string oneline(std::string text);

// What a change keeps beside the database: its journal, in the folder beside
// settingsfile, unless the settings turn it off.
struct Keeping {
    std::string settingsfile;  // the settings file's path; empty: no journal
    // A database file is copied beside itself first (app::backup), unless the
    // settings turn it off. When the copy cannot be made: with nobackup the
    // change goes on without it; otherwise withoutbackup is asked (the reason
    // given) and the change goes on only on true; none to ask: it does not start.
    bool nobackup = false;
    std::function<bool(const std::string& reason)> withoutbackup;
};

// opendatabase, then the journal, then the four statements, each on its own, on
// conn. Ends the program when the user answers No to the Jet question. A
// journal that cannot be started ends the run before any step (notstarted).
Report run(platform::UiServices& ui, const database::ConnectionSettings& settings, const Hooks& hooks = {},
           const Keeping& keeping = {});
// The same with the settings read once from location, for this click alone, and
// the journal beside it.
Report run(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings, const Hooks& hooks = {});

// The statements of run on connection as it stands, after a connection attempt
// that failed for cause (nothing: it opened). run is connect followed by this on
// conn; a caller that opens a connection another way (an ODBC string passed
// through) gets the same report. When a step leaves the connection closed (its
// transaction's state could not be told), the later steps do not run: each
// reports why.
Report runstatements(database::Connection& connection, const std::optional<std::string>& cause, const Hooks& hooks = {},
                     journal::Writer* journal = nullptr);

// The rows that step i would change now, counted with its statement's own
// comparison. Raises Failure where the table or its kdv column cannot be read.
long matching(database::Connection& connection, std::size_t i);

// Step i alone on connection, whole or nothing: in a transaction of its own, committed
// when the statement succeeds, rolled back when it fails or when stop answers
// true after it ran (hooks.stop; database::Transaction: also when the engine has ended the
// transaction by itself; where its state cannot be told the connection is
// closed). A commit that loses the line to the database is unknown. Where the engine's count of changed rows cannot be taken as
// it is (0 from a view, which SQLite gives for rows changed through an INSTEAD
// OF trigger; -1, a driver that cannot tell), the change is undone and
// made again in a new transaction between two counts of the matching rows: the
// rows that matched before and no longer match after are those that it changed.
// Plain tables keep the engine's count: no second scan.
// With a journal, the keys of the rows that the statement will change are read
// first in the same transaction, by the statement's own condition, and written
// through to the disk before the commit; the commit is marked after it. When
// the statement changes another number of rows than the keys read, the table
// changed between the two: the step is rolled back and fails.
StepResult runstep(database::Connection& connection, std::size_t i, const Hooks& hooks = {},
                   journal::Writer* journal = nullptr);

}  // namespace hizlikdv::vatchange
