#include "app/vatchange.h"

#include "app/storedvalue.h"

#include "database/adodb.h"
#include "database/connection.h"
#include "database/transaction.h"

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

}  // namespace

ExitStatus Report::exitstatus() const {
    switch (outcome) {
    case Outcome::done: return exitdone;
    case Outcome::statementsfailed: return exitstepfailed;
    case Outcome::interrupted: return exitinterrupted;
    case Outcome::notconnected: break;
    }
    return exitnotconnected;
}

// A statement that fails changes nothing, so when none ran, no row changed.
bool Report::noneran() const {
    for (const auto& step : steps)
        if (step.rows) return false;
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
    return head + "hata: " + check::harmless(oneline(result.error));
}

std::string Report::line(std::size_t step) const { return stepline(step, steps.at(step)); }

std::vector<std::string> Report::lines() const {
    std::vector<std::string> result;
    std::size_t ended = outcome == Outcome::interrupted ? stoppedat : rates::stepcount;
    for (std::size_t i = 0; i < ended; ++i) result.push_back(line(i));
    if (!note.empty()) result.push_back("not: " + check::harmless(oneline(note)));
    return result;
}

std::string Report::summary() const {
    switch (outcome) {
    case Outcome::done: return donetext;
    case Outcome::statementsfailed:
        if (noneran()) return "hata: hiçbir adım yapılamadı; hiçbir kayıt değiştirilmedi";
        return "hata: bazı adımlar yapılamadı; yapılan adımların değişiklikleri veritabanında kaldı";
    case Outcome::interrupted: {
        bool last = stoppedat + 1 == rates::stepcount;
        if (steps[stoppedat].cancelled)
            return interruptedtext + rates::stepname(stoppedat) + " geri alındı" +
                   (last ? "" : "; sonraki adımlar çalışmadı");
        return interruptedtext + rates::stepname(stoppedat) + (last ? " çalışmadı" : " ve sonraki adımlar çalışmadı");
    }
    case Outcome::notconnected: break;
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
    return run(ui, database::readsettings(settings), hooks);
}

Report run(platform::UiServices& ui, const database::ConnectionSettings& settings, const Hooks& hooks) {
    std::optional<std::string> cause = connect(ui, settings);
    // A connection of an earlier click may still be open: the server path keeps
    // it and refuses a new string on it. The statements then run on it, so their
    // results tell the outcome; the reason stays in the report as a note.
    database::Connection& connection = *connection::conn;
    if (cause && connection.isopen()) {
        Report report = runstatements(connection, std::nullopt, hooks);
        report.note = "Ayarlardaki bağlantı açılamadı, önceki bağlantı kullanıldı: " + oneline(*cause);
        return report;
    }
    return runstatements(connection, cause, hooks);
}

Report runstatements(database::Connection& connection, const std::optional<std::string>& cause, const Hooks& hooks) {
    Report report;
    // Each step commits on its own; one that fails does not stop the next.
    for (std::size_t i = 0; i < rates::stepcount; ++i) {
        if (hooks.stop && hooks.stop()) {
            report.outcome = Outcome::interrupted;
            report.stoppedat = i;
            return report;
        }
        if (hooks.started) hooks.started(i);
        report.steps[i] = runstep(connection, i, hooks.stop);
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
    } else {
        report.outcome = anyfailed(report) ? Outcome::statementsfailed : Outcome::done;
    }
    return report;
}

namespace {

// The rows that statement i would change, counted with its own comparison.
long matching(database::Connection& connection, std::size_t i) {
    database::Recordset records;
    records.open(
        std::string("SELECT COUNT(*) FROM ") + rates::step(i).table + " where kdv = '" + rates::step(i).from + "'",
        connection);
    return static_cast<long>(records.field(0).number());
}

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

}  // namespace

StepResult runstep(database::Connection& connection, std::size_t i, const std::function<bool()>& stop) {
    StepResult result;
    // Leaving the scope without a commit, by a failure or a cancel, rolls back.
    auto failure = ignorefailure([&] {
        database::Transaction transaction(connection);
        long rows = connection.execute(rates::statement(i));
        if (!counttrue(connection, i, rows)) rows = recount(connection, transaction, i);
        if (stop && stop()) {
            result.cancelled = true;
            return;
        }
        transaction.commit();
        result.rows = rows;
    });
    if (failure) {
        result.rows.reset();
        result.error = failure->description();
        result.cancelled = result.cancelled || (stop && stop());
    }
    return result;
}

}  // namespace hizlikdv::vatchange
