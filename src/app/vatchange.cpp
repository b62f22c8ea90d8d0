#include "app/vatchange.h"

#include "app/backup.h"
#include "app/checksql.h"
#include "app/rowkeys.h"
#include "app/storedvalue.h"

#include "database/adodb.h"
#include "database/connection.h"
#include "database/transaction.h"
#include "platform/clock.h"
#include "platform/fspath.h"

#include <algorithm>

namespace hizlikdv::vatchange {

namespace {

const char* const donetext = "İŞLEMİNİZ YAPILDI";

const char* const interruptedtext = "kesildi: ";

bool anyfailed(const Report& report) {
    for (const auto& step : report.steps)
        if (!step.rows) return true;
    return false;
}

const StepResult* firstunknown(const Report& report) {
    for (const auto& step : report.steps)
        if (step.unknown) return &step;
    return nullptr;
}

// A step that a lost connection kept from running.
StepResult notrun() {
    StepResult result;
    result.error = "Çalıştırılmadı: bağlantı koptu ya da işlemin durumu bilinemedi; bağlantı kapatıldı";
    return result;
}

}  // namespace

ExitStatus Report::exitstatus() const {
    switch (outcome) {
    case Outcome::done: return exitdone;
    case Outcome::statementsfailed: return exitstepfailed;
    case Outcome::commitunknown: return exitoutcomeunknown;
    case Outcome::interrupted: return exitinterrupted;
    case Outcome::notconnected:
    case Outcome::notstarted: break;
    }
    return exitnotconnected;
}

// A statement that fails changes nothing, so when none ran, no row changed;
// a commit whose outcome is unknown may have changed rows.
bool Report::noneran() const {
    for (const auto& step : steps)
        if (step.rows || step.unknown) return false;
    return true;
}

long Report::changed() const {
    long total = 0;
    for (const auto& step : steps)
        if (step.rows && *step.rows > 0) total += *step.rows;
    return total;
}

std::size_t Report::stepsended() const { return outcome == Outcome::interrupted ? stoppedat + 1 : rates::stepcount; }

std::string stepline(std::size_t step, const StepResult& result) {
    std::string head = rates::stepname(step) + ": ";
    if (result.rows) return head + std::to_string(*result.rows) + " satır";
    // A driver's or a trigger's text: nothing in it reaches the terminal as a control.
    if (result.unknown) return head + "sonucu bilinmiyor: " + check::harmless(oneline(result.error));
    return head + "hata: " + check::harmless(oneline(result.error));
}

std::string Report::line(std::size_t step) const { return stepline(step, steps.at(step)); }

std::vector<std::string> Report::lines() const {
    std::vector<std::string> result;
    std::size_t ended = outcome == Outcome::interrupted ? stoppedat : rates::stepcount;
    for (std::size_t i = 0; i < ended; ++i) result.push_back(line(i));
    if (!note.empty()) result.push_back("not: " + check::harmless(oneline(note)));
    for (auto& line : keptlines()) result.push_back(std::move(line));
    return result;
}

std::vector<std::string> Report::keptlines() const {
    std::vector<std::string> result;
    if (!backup.empty()) {
        result.push_back("yedek: " + check::harmless(platform::utf8path(backup)));
    }
    if (!nobackup.empty()) result.push_back("not: yedek alınmadı: " + check::harmless(oneline(nobackup)));
    if (journal.empty() || changed() == 0) return result;
    result.push_back("günlük: " + check::harmless(platform::utf8path(journal)) + " (geri almak için: hizlikdv --undo)");
    for (std::size_t i = 0; i < stepsended() && i < rates::stepcount; ++i)
        if (steps[i].rows && *steps[i].rows > 0 && !steps[i].nokey.empty())
            result.push_back("not: " + rates::stepname(i) + " geri alınamaz: " + steps[i].nokey);
    return result;
}

std::string Report::summary() const {
    switch (outcome) {
    case Outcome::done: return donetext;
    case Outcome::statementsfailed:
        if (noneran()) return "hata: hiçbir adım yapılamadı; hiçbir kayıt değiştirilmedi";
        return "hata: bazı adımlar yapılamadı; yapılan adımların değişiklikleri veritabanında kaldı";
    case Outcome::commitunknown:
        for (std::size_t i = 0; i < rates::stepcount; ++i)
            if (steps[i].unknown)
                return "hata: " + rates::stepname(i) +
                       " adımının sonucu bilinmiyor: bağlantı, değişiklik onaylanırken koptu; veritabanında ne "
                       "olduğuna --check ile bakın";
        break;
    case Outcome::interrupted: {
        bool last = stoppedat + 1 == rates::stepcount;
        if (steps[stoppedat].cancelled)
            return interruptedtext + rates::stepname(stoppedat) + " geri alındı" +
                   (last ? "" : "; sonraki adımlar çalışmadı");
        return interruptedtext + rates::stepname(stoppedat) + (last ? " çalışmadı" : " ve sonraki adımlar çalışmadı");
    }
    case Outcome::notconnected:
    case Outcome::notstarted: break;
    }
    return "hata: " + check::harmless(oneline(cause));
}

std::string oneline(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

std::optional<std::string> connect(platform::UiServices& ui, const database::ConnectionSettings& settings,
                                   bool readonly) {
    try {
        if (auto failure = connection::opendatabase(ui, settings, readonly))
            return "Veritabanına bağlanılamadı: " + failure->description();
    } catch (const Failure& failure) {
        return failure.description();  // the settings: it names the file or the value
    }
    return std::nullopt;
}

Report run(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings, const Hooks& hooks) {
    Keeping keeping;
    keeping.settingsfile = settings.build();
    return run(ui, database::readsettings(settings), hooks, keeping);
}

namespace {

// The journal of a change about to be made on the database of settings, or why
// it cannot be kept; nothing at all when it is not to be kept.
std::optional<journal::Writer> startjournal(const database::ConnectionSettings& settings, const Keeping& keeping,
                                            const journal::Database& database, std::string& cause) {
    if (keeping.settingsfile.empty() || !settings.journal) return std::nullopt;
    try {
        const std::string file = ayarmodul::fullpath(keeping.settingsfile);
        return journal::Writer::start(journal::folderof(file), journal::header(file, database));
    } catch (const Failure& failure) {
        cause = "Değişiklik başlamadı: günlüğü yazılamadı, oysa değişiklik ancak onunla geri alınabilir.\n" +
                failure.description();
    }
    return std::nullopt;
}

// The copy of a database file before the change (app::backup), into report:
// its path, or why there is none. False when the change is not to start: no
// copy, and nobody said to go on without one (report then says why).
bool backupfirst(database::Connection& connection, const database::ConnectionSettings& settings, const Keeping& keeping,
                 const Hooks& hooks, Report& report) {
    if (keeping.settingsfile.empty() || !app::backup::wanted(settings)) return true;
    // A stop while the copy waited for another program's lock ends its wait: the
    // run stops there, with nothing changed, rather than ask to go on without it.
    auto stopped = [&] {
        if (!hooks.stop || !hooks.stop()) return false;
        report.outcome = Outcome::interrupted;
        report.stoppedat = 0;
        return true;
    };
    if (stopped()) return false;
    const app::backup::Result copy =
        app::backup::make(connection, platform::fspath(ayarmodul::fullpath(settings.path)), platform::localnow());
    if (copy.made()) {
        report.backup = copy.path;
        return true;
    }
    if (stopped()) return false;
    if (keeping.nobackup || (keeping.withoutbackup && keeping.withoutbackup(copy.reason))) {
        report.nobackup = copy.reason;
        return true;
    }
    report.outcome = Outcome::notstarted;
    report.cause = "Değişiklik başlamadı: veritabanının yedeği alınamadı.\n" + copy.reason;
    return false;
}

// A change that committed no row, and has no step whose commit may have been
// made, leaves nothing to take back.
bool nothingtotakeback(const Report& report) {
    for (const auto& step : report.steps)
        if ((step.rows && *step.rows > 0) || step.unknown) return false;
    return true;
}

// A journal with nothing to take back goes, and its folder with it when the
// folder holds nothing else; failures leave them, which harms nothing.
void discard(const std::filesystem::path& file) {
    std::error_code error;
    std::filesystem::remove(file, error);
    if (std::filesystem::is_empty(file.parent_path(), error)) std::filesystem::remove(file.parent_path(), error);
}

}  // namespace

namespace {

// The statements with their journal, on the database that connection is on;
// before holds the copy made first. A journal that cannot be started ends the
// run before any step.
Report journalled(database::Connection& connection, const database::ConnectionSettings& settings,
                  const journal::Database& database, const Hooks& hooks, const Keeping& keeping, Report before) {
    std::string journalfailure;
    std::optional<journal::Writer> journal = startjournal(settings, keeping, database, journalfailure);
    if (!journalfailure.empty()) {
        before.outcome = Outcome::notstarted;
        before.cause = journalfailure;
        return before;
    }
    Report report = runstatements(connection, std::nullopt, hooks, journal ? &*journal : nullptr);
    report.backup = before.backup;
    report.nobackup = before.nobackup;
    if (journal) report.journal = journal->file();
    // A copy made for a change that changed nothing is the database as it is.
    if (!report.backup.empty() && nothingtotakeback(report)) {
        std::error_code error;
        std::filesystem::remove(report.backup, error);
        if (!error) report.backup.clear();
    }
    if (journal && nothingtotakeback(report)) {
        // Closed first: Windows does not delete a file that is still open.
        const std::filesystem::path file = journal->file();
        journal.reset();
        discard(file);
        report.journal.clear();
    }
    return report;
}

}  // namespace

Report run(platform::UiServices& ui, const database::ConnectionSettings& settings, const Hooks& hooks,
           const Keeping& keeping) {
    std::optional<std::string> cause = connect(ui, settings);
    // A connection of an earlier click may still be open: the server path keeps
    // it and refuses a new string on it. The statements then run on it, so their
    // results tell the outcome; the reason stays in the report as a note. Its
    // journal names the database that the connection is on, which the settings
    // may no longer name.
    database::Connection& connection = *connection::conn;
    if ((!cause || connection.isopen()) && hooks.connected) hooks.connected();
    if (cause && connection.isopen()) {
        const journal::Database kept = journal::databaseofconnection(connection.connectionstring());
        Report report = journalled(connection, settings, kept, hooks, keeping, {});
        report.note = "Ayarlardaki bağlantı açılamadı, önceki bağlantı kullanıldı: " + oneline(*cause);
        return report;
    }
    if (cause) return runstatements(connection, cause, hooks);
    Report before;
    if (!backupfirst(connection, settings, keeping, hooks, before)) return before;
    return journalled(connection, settings, journal::databaseof(settings), hooks, keeping, std::move(before));
}

Report runstatements(database::Connection& connection, const std::optional<std::string>& cause, const Hooks& hooks,
                     journal::Writer* journal) {
    Report report;
    const bool wasopen = connection.isopen();
    // Each step commits on its own; one that fails does not stop the next, unless
    // it left the connection closed: nothing may run where the state of a
    // transaction is not known.
    for (std::size_t i = 0; i < rates::stepcount; ++i) {
        if (hooks.stop && hooks.stop()) {
            report.outcome = Outcome::interrupted;
            report.stoppedat = i;
            return report;
        }
        if (hooks.started) hooks.started(i);
        report.steps[i] = wasopen && !connection.isopen() ? notrun() : runstep(connection, i, hooks, journal);
        if (report.steps[i].cancelled) {
            report.outcome = Outcome::interrupted;
            report.stoppedat = i;
            return report;
        }
        if (hooks.ended) hooks.ended(i, report.steps[i]);
    }
    if (cause) {
        report.outcome = Outcome::notconnected;
        report.cause = *cause;
    } else if (firstunknown(report)) {
        report.outcome = Outcome::commitunknown;
    } else {
        report.outcome = anyfailed(report) ? Outcome::statementsfailed : Outcome::done;
    }
    return report;
}

long matching(database::Connection& connection, std::size_t i) {
    database::Recordset records;
    records.open(
        std::string("SELECT COUNT(*) FROM ") + rates::step(i).table + " where kdv = '" + rates::step(i).from + "'",
        connection);
    return static_cast<long>(records.field(0).number());
}

namespace {

// Whether the engine's count of changed rows can be taken as it is. 0 from a
// view is no answer: SQLite counts no row changed through an INSTEAD OF trigger.
// -1 is none either. A plain table keeps its count, with no second scan.
bool counttrue(database::Connection& connection, std::size_t i, long rows) {
    if (rows > 0) return true;
    if (rows < 0) return false;
    bool view = false;
    ignorefailure([&] { view = connection.isview(rates::step(i).table); });
    return !view;
}

// The change is undone and made again in a new transaction between two counts
// of the matching rows: those that matched before and no longer match after are
// the ones that it changed (none where a trigger ignores the change).
long recount(database::Connection& connection, database::Transaction& transaction, std::size_t i) {
    transaction.restart();
    long before = matching(connection, i);
    if (before == 0) return 0;
    connection.execute(rates::statement(i));
    return std::max(0L, before - matching(connection, i));
}

// Whether a commit that failed so may have been made all the same: the line to
// the server was lost (08S01, also given by the access layer when the driver
// finds the connection gone after the failure), the connection failed during the commit (08007,
// which ODBC defines as exactly this doubt), the connection was found gone
// (08003: drivers differ in which of these they give when the write of the
// request fails), or the driver stopped waiting for the answer (HYT00, HYT01).
// In each the request may have reached the server, and the server then commits
// whether the answer comes back or not. Any other failure is the engine's own
// refusal: nothing was committed, and the rollback that follows undoes the step.
bool outcomeunknown(const Failure& failure) {
    for (const char* state : {"08S01", "08007", "08003", "HYT00", "HYT01"})
        if (failure.sqlstate() == state) return true;
    return false;
}

// The keys of the rows that step i will change, read in its transaction by its
// own condition and given to the journal; their number, or nothing when the
// table has no column that names a row (why goes to nokey).
std::optional<long> journalkeys(database::Connection& connection, std::size_t i, journal::Writer& journal,
                                std::string& nokey) {
    std::string dbms;
    ignorefailure([&] { dbms = connection.dbmsname(); });
    const check::Engine engine = check::engineof(dbms);
    const journal::KeyColumns key = rowkeys::keycolumns(connection, rates::step(i).table);
    journal.beginstep(i, key);
    if (key.columns.empty()) {
        nokey = key.nokey;
        return std::nullopt;
    }
    long count = 0;
    database::Recordset records;
    records.open(rowkeys::keysquery(engine, i, key.columns), connection);
    for (; records.isopen() && !records.eof(); records.movenext(), ++count)
        journal.addkey(rowkeys::keyof(engine, records, key.columns.size()));
    return count;
}

Failure changedbetween(std::size_t i, long keys, long rows) {
    return Failure(failurenumber::changedmeanwhile, "Tablo, değişecek kayıtlar okunduktan sonra değişti (" +
                                                        std::to_string(keys) + " kayıt okundu, " +
                                                        std::to_string(rows) + " kayıt değişti); " +
                                                        rates::stepname(i) + " adımı geri alındı, yeniden deneyin");
}

}  // namespace

StepResult runstep(database::Connection& connection, std::size_t i, const Hooks& hooks, journal::Writer* journal) {
    StepResult result;
    bool committing = false;
    const auto& stop = hooks.stop;
    auto passed = [&](Hooks::Point point) {
        if (journal && hooks.passed) hooks.passed(i, point);
    };
    // Leaving the scope without a commit, by a failure or a cancel, rolls back.
    auto failure = ignorefailure([&] {
        database::Transaction transaction(connection);
        std::optional<long> keys;
        if (journal) keys = journalkeys(connection, i, *journal, result.nokey);
        passed(Hooks::Point::keysread);
        long rows = connection.execute(rates::statement(i));
        if (!counttrue(connection, i, rows)) rows = recount(connection, transaction, i);
        if (keys && rows != *keys) throw changedbetween(i, *keys, rows);
        if (stop && stop()) {
            result.cancelled = true;
            return;
        }
        if (journal) journal->endstep();
        passed(Hooks::Point::journalled);
        committing = true;
        transaction.commit();
        result.rows = rows;
    });
    if (journal && !result.rows) journal->abandonstep();
    if (result.rows) passed(Hooks::Point::committed);
    // The mark after the commit: should it fail, the step stays done, and the
    // undo checks an unmarked step against the database.
    if (journal && result.rows && !ignorefailure([&] { journal->committed(i); })) passed(Hooks::Point::marked);
    if (failure) {
        result.rows.reset();
        result.error = failure->description();
        result.unknown = committing && outcomeunknown(*failure);
        // A cancel rolls back; a commit that may have been made was not rolled back.
        result.cancelled = !result.unknown && (result.cancelled || (stop && stop()));
    }
    return result;
}

}  // namespace hizlikdv::vatchange
