/*
 * Takes back a journaled rate change. find picks the journal (a given file, or the latest in the
 * settings file's folder for the configured database); run refuses a journal of another database
 * or one already undone, connects, opens a writer on the same journal and walks the steps from
 * last to first. takeback handles one step in batches of keys inside one transaction: an UPDATE
 * sets kdv back only where it still holds the step's new value, and a SELECT of the batch counts
 * rows gone or left alone. A check makes no transaction, UPDATE or journal lines. Report turns the
 * outcome into an exit status and Turkish lines.
 */
#include "app/undo.h"

#include "app/checksql.h"
#include "app/rates.h"
#include "app/rowkeys.h"
#include "app/vatchange.h"
#include "database/connection.h"
#include "database/connectionsettings.h"
#include "database/transaction.h"
#include "platform/fspath.h"

#include <algorithm>

namespace hizlikdv::undo {

namespace {

// Rows named in one statement: a few hundred bound values stay within every
// engine's limit (SQLite's oldest is 999, SQL Server's 2,100).
constexpr std::size_t valuesperbatch = 500;

// "urunler 20 -> 18": the step as the undo runs it.
std::string undoname(std::size_t step) {
    // The arrow runs from the step's to to its from, the direction the undo sets values.
    const rates::Step s = rates::step(step);
    return std::string(s.table) + " " + s.to + " -> " + s.from;
}

// The condition that names the rows of keys, each value bound: "id IN (?, ?)",
// or for a key of several columns "((a = ? AND b = ?) OR (...))".
std::string keycondition(check::Engine engine, const std::vector<std::string>& columns, std::size_t rows) {
    // The placeholders are filled row by row, column by column, as parameters binds them: columns
    // {a, b} and two rows give "((a = ? AND b = ?) OR (a = ? AND b = ?))".
    std::string sql;
    if (columns.size() == 1) {
        sql = check::quotename(engine, columns[0]) + " IN (";
        for (std::size_t i = 0; i < rows; ++i) sql += i ? ", ?" : "?";
        return sql + ")";
    }
    std::string one = "(";
    for (std::size_t c = 0; c < columns.size(); ++c)
        one += (c ? " AND " : "") + check::quotename(engine, columns[c]) + " = ?";
    one += ")";
    sql = "(";
    for (std::size_t i = 0; i < rows; ++i) sql += (i ? " OR " : "") + one;
    return sql + ")";
}

// first + count must not pass keys.size(); each key gives one value per key column, in the order
// keycondition expects.
std::vector<database::Parameter> parameters(const std::vector<journal::Key>& keys, std::size_t first,
                                            std::size_t count) {
    std::vector<database::Parameter> bound;
    for (std::size_t i = first; i < first + count; ++i)
        for (const auto& value : keys[i]) bound.push_back(rowkeys::parameterof(value));
    return bound;
}

// What a batch of rows holds now: the rows that are there, with their kdv.
std::vector<LeftRow> present(database::Connection& connection, check::Engine engine, const journal::Step& step,
                             std::size_t first, std::size_t count) {
    // A row missing from the database yields nothing, so the result can hold fewer rows than
    // count.
    const std::string sql = "SELECT " + check::exactcolumns(engine, step.key.columns) + ", " +
                            check::exactcolumns(engine, {"kdv"}) + " FROM " + rates::step(step.index).table +
                            " WHERE " + keycondition(engine, step.key.columns, count);
    std::vector<LeftRow> rows;
    database::Recordset records;
    records.open(sql, connection, parameters(step.keys, first, count));
    // Each column read through exactcolumns takes columnwidth fields, so kdv starts after every
    // key column's fields: two key columns at a width of 2 put it at field 4.
    const int kdvcolumn = static_cast<int>(step.key.columns.size()) * check::columnwidth(engine);
    for (; records.isopen() && !records.eof(); records.movenext())
        rows.push_back(
            {rowkeys::keyof(engine, records, step.key.columns.size()), check::storedof(engine, records, kdvcolumn)});
    return rows;
}

// One batch: set back what still holds the step's value, then, when not every
// row was, look at what the others hold. With check, only the look.
void batch(database::Connection& connection, check::Engine engine, const journal::Step& step, std::size_t first,
           std::size_t count, bool check, StepResult& result) {
    const rates::Step s = rates::step(step.index);
    std::uint64_t back = 0;
    if (!check) {
        // Only rows still holding the step's to are set back, so rows changed by hand since are
        // left as they are; a negative count from execute is taken as zero.
        const std::string sql = "UPDATE " + std::string(s.table) + " SET kdv = '" + s.from + "' WHERE kdv = '" + s.to +
                                "' AND " + keycondition(engine, step.key.columns, count);
        back = static_cast<std::uint64_t>(std::max(0L, connection.execute(sql, parameters(step.keys, first, count))));
        // When every row of the batch went back, the SELECT is skipped: nothing is gone or left
        // alone there.
        if (back == count) {
            result.counts.back += back;
            return;
        }
    }
    const std::vector<LeftRow> rows = present(connection, engine, step, first, count);
    // In a check nothing was updated, so back counts the rows still holding to, those an undo
    // would set back; after an UPDATE, rows set back hold from.
    const std::string holds = check ? s.to : s.from;
    if (check)
        for (const auto& row : rows) back += row.kdv.bytes == holds;
    result.counts.back += back;
    // Example: 500 keys, 480 set back, 495 rows found gives gone 5 and leftalone 15.
    result.counts.gone += count - rows.size();
    result.counts.leftalone += rows.size() - std::min<std::uint64_t>(back, rows.size());
    // Rows that hold the value the step found and were not set back just now.
    const auto found = static_cast<std::uint64_t>(
        std::count_if(rows.begin(), rows.end(), [&](const LeftRow& row) { return row.kdv.bytes == s.from; }));
    // In the example, if 488 found rows hold from, 480 of them were just set back, so 8 already
    // held from before the undo.
    result.foundvalue += check ? found : found - std::min(back, found);
    // Rows already holding from are not listed; at most listedrows rows are kept over the whole
    // step.
    for (const auto& row : rows)
        if (row.kdv.bytes != holds && result.left.size() < listedrows) result.left.push_back(row);
}

// A step whose end is in the journal but not its commit: the program ended
// between the two. When every row that it names still holds the value that it
// found, nothing of it reached the database (or all of it was set back by hand
// since): there is nothing to take back, and its rows are no hand edits.
void nevercommitted(const journal::Step& step, StepResult& result) {
    // Applies only to an uncommitted step where nothing went back and every row left alone holds
    // from; gone stays as counted.
    if (step.committed || result.counts.back != 0 || result.counts.leftalone == 0 ||
        result.foundvalue != result.counts.leftalone)
        return;
    result.skipped = "günlükte işlendiği yazılı değil ve kayıtlarının hepsi hâlâ '" + step.from +
                     "': değişiklik veritabanına işlenmemiş, geri alınacak bir şey yok";
    result.counts.leftalone = 0;
    result.foundvalue = 0;
    result.left.clear();
}

// Why a step of the journal is not to be taken back, or nothing.
std::optional<std::string> skipreason(const journal::Step& step) {
    // The tests run in this order, so an undone step is reported as undone even if it never ended
    // or has no key.
    if (step.undone) return "daha önce geri alındı";
    if (!step.ended) return "değişikliği yapılmadı (adım tamamlanmadan geri çevrildi)";
    if (step.key.columns.empty()) return "geri alınamaz: " + step.key.nokey;
    const rates::Step s = rates::step(step.index);
    if (step.table != s.table || step.from != s.from || step.to != s.to)
        return "günlükteki adım bu programın adımı değil (" + step.table + " " + step.from + " -> " + step.to + ")";
    return std::nullopt;
}

StepResult takeback(database::Connection& connection, check::Engine engine, const journal::Step& step, bool check,
                    const Hooks& hooks) {
    StepResult result;
    result.step = step.index;
    result.key = step.key.columns;
    // Rows per batch keep the bound values near valuesperbatch: three key columns give 166 rows,
    // 498 values; a wide key still gets one row.
    const std::size_t rows =
        std::max<std::size_t>(1, valuesperbatch / std::max<std::size_t>(1, step.key.columns.size()));
    auto failure = ignorefailure([&] {
        std::optional<database::Transaction> transaction;
        // A check opens no transaction and runs only SELECTs.
        if (!check) transaction.emplace(connection);
        for (std::size_t first = 0; first < step.keys.size(); first += rows) {
            if (hooks.stop && hooks.stop()) {
                result.cancelled = true;
                return;  // not committed: the transaction rolls back
            }
            batch(connection, engine, step, first, std::min(rows, step.keys.size() - first), check, result);
        }
        // Checked once more after the last batch, so a stop asked during it still ends without
        // commit.
        if (hooks.stop && hooks.stop()) {
            result.cancelled = true;
            return;
        }
        // Runs before the commit; for such a step the UPDATE changed nothing, back being zero.
        nevercommitted(step, result);
        if (transaction) transaction->commit();
        result.done = true;
    });
    if (failure) {
        result.error = failure->description();
        // A failure that comes once stop has been asked counts as a cancel too, so run reports
        // interrupted rather than a failed step.
        result.cancelled = result.cancelled || (hooks.stop && hooks.stop());
    }
    return result;
}

std::string notfound(const std::filesystem::path& folder, const journal::Database& database) {
    return "Geri alınacak bir değişiklik yok: " + platform::utf8path(folder) + " klasöründe " +
           journal::describe(database) + " için geri alınmamış bir günlük yok.";
}

}  // namespace

journal::Journal find(const ayarmodul::SettingsLocation& settings, const std::optional<std::filesystem::path>& given) {
    // A given file is read as it is, whatever database it names; run compares that next.
    if (given) return journal::read(*given);
    const std::string file = ayarmodul::fullpath(settings.build());
    const journal::Database database = journal::databaseof(database::readsettings(settings));
    const std::filesystem::path folder = journal::folderof(file);
    if (auto latest = journal::latest(folder, database)) return std::move(*latest);
    throw Failure(failurenumber::filenotfound, notfound(folder, database));
}

Report run(platform::UiServices& ui, const ayarmodul::SettingsLocation& settings,
           const std::optional<std::filesystem::path>& journalfile, bool check, const Hooks& hooks) {
    Report report;
    report.check = check;
    const database::ConnectionSettings values = database::readsettings(settings);
    journal::Journal journal;
    if (auto failure = ignorefailure([&] { journal = find(settings, journalfile); })) {
        report.outcome =
            failure->number() == failurenumber::filenotfound && !journalfile ? Outcome::nothingtodo : Outcome::refused;
        report.cause = failure->description();
        return report;
    }
    report.journal = journal.file;
    report.madeat = journal.header.time;
    // otherdatabase yields a reason when the journal's database differs from the one the settings
    // name.
    if (auto other = journal::otherdatabase(journal.header.database, journal::databaseof(values))) {
        report.outcome = Outcome::refused;
        report.cause = *other;
        return report;
    }
    if (journal.undone) {
        report.outcome = Outcome::nothingtodo;
        report.cause = "Bu değişiklik daha önce geri alındı: " + platform::utf8path(journal.file);
        return report;
    }
    // A connection left open by an earlier change of this process (the server
    // path keeps it) would refuse the settings' string: the undo opens its own.
    connection::closedatabase();
    if (auto cause = vatchange::connect(ui, values, check)) {
        report.outcome = Outcome::notconnected;
        report.cause = *cause;
        return report;
    }
    database::Connection& connection = *connection::conn;
    std::string dbms;
    // If dbmsname fails, dbms stays empty and engineof decides from that.
    ignorefailure([&] { dbms = connection.dbmsname(); });
    const check::Engine engine = check::engineof(dbms);

    // The undo's own lines go to the same journal; a journal that cannot take
    // them would let a second undo set rows back twice.
    std::optional<journal::Writer> writer;
    if (!check) {
        if (auto failure = ignorefailure([&] { writer.emplace(journal::Writer::resume(journal.file)); })) {
            report.outcome = Outcome::refused;
            report.cause = "Geri alma başlamadı: günlüğe yazılamıyor.\n" + failure->description();
            return report;
        }
    }
    bool failed = false, pending = false;
    // Steps run from the journal's last to its first; each skipped or taken-back step adds one
    // result to report.steps in that order.
    for (auto step = journal.steps.rbegin(); step != journal.steps.rend(); ++step) {
        if (auto why = skipreason(*step)) {
            StepResult skipped;
            skipped.step = step->index;
            skipped.skipped = *why;
            report.steps.push_back(std::move(skipped));
            continue;
        }
        if (hooks.started) hooks.started(step->index);
        report.steps.push_back(takeback(connection, engine, *step, check, hooks));
        StepResult& result = report.steps.back();
        // A stop ends the run at once: later steps are neither tried nor listed, and nothing more
        // is written to the journal.
        if (result.cancelled) {
            report.outcome = Outcome::interrupted;
            return report;
        }
        if (!result.done) {
            // A failed step lets the others run, but pending keeps alldone from being written, as
            // summary tells when it asks for a rerun.
            failed = pending = true;
            continue;
        }
        // A step dropped by nevercommitted is done too, so it is recorded here with its zero
        // counts.
        if (writer) writer->undone(step->index, result.counts);
    }
    // A check has no writer and writes nothing.
    if (writer && !pending) writer->alldone();
    report.outcome = failed ? Outcome::stepsfailed : Outcome::done;
    return report;
}

// nothingtodo exits as done; refused and notconnected share exitnotconnected.
ExitStatus Report::exitstatus() const {
    switch (outcome) {
    case Outcome::done:
    case Outcome::nothingtodo: return exitdone;
    case Outcome::stepsfailed: return exitstepfailed;
    case Outcome::interrupted: return exitinterrupted;
    case Outcome::refused:
    case Outcome::notconnected: break;
    }
    return exitnotconnected;
}

// In a check this is the number of rows an undo would set back.
std::uint64_t Report::rows() const {
    std::uint64_t total = 0;
    for (const auto& step : steps) total += step.counts.back;
    return total;
}

std::vector<std::string> Report::lines() const {
    std::vector<std::string> out;
    // The journal's path comes first, with its time when the journal has one; summary always ends
    // the lines.
    if (!journal.empty())
        out.push_back("günlük: " + check::harmless(platform::utf8path(journal)) +
                      (madeat.empty() ? "" : " (" + madeat + ")"));
    for (const auto& step : steps) {
        const std::string head = undoname(step.step) + ": ";
        if (!step.skipped.empty()) {
            out.push_back(head + "atlandı: " + check::harmless(step.skipped));
            continue;
        }
        if (!step.done) {
            out.push_back(head + (step.cancelled ? "durduruldu; bu adımda geri alınanlar geri çevrildi"
                                                 : "hata: " + check::harmless(vatchange::oneline(step.error))));
            continue;
        }
        out.push_back(head + std::to_string(step.counts.back) +
                      (check ? " satır geri alınacak, " : " satır geri alındı, ") +
                      std::to_string(step.counts.leftalone) + " satır dokunulmadı (değeri değişmiş), " +
                      std::to_string(step.counts.gone) + " satır artık yok");
        for (const auto& row : step.left) {
            std::string keys;
            // Pairs column names with key values up to the shorter of the two lists.
            for (std::size_t i = 0; i < row.key.size() && i < step.key.size(); ++i)
                keys += check::visible(step.key[i]) + "=" + rowkeys::shown(row.key[i]) + " ";
            out.push_back(std::string(rates::step(step.step).table) + " dokunulmayan kayıt: " + keys +
                          "kdv=" + check::describe(row.kdv));
        }
    }
    out.push_back(summary());
    return out;
}

// refused and notconnected fall through to one error line built from cause.
std::string Report::summary() const {
    switch (outcome) {
    case Outcome::done: return check ? "Hiçbir kayıt değiştirilmedi (yalnızca kontrol)." : "DEĞİŞİKLİK GERİ ALINDI";
    case Outcome::nothingtodo: return check::harmless(cause);
    case Outcome::stepsfailed:
        return "hata: bazı adımlar geri alınamadı; geri alınanlar veritabanında kaldı, geri almayı yeniden "
               "çalıştırmak kalanları da geri alır";
    case Outcome::interrupted:
        return "kesildi: çalışan adımın geri alınması geri çevrildi; geri almayı yeniden çalıştırmak kalanları "
               "geri alır";
    case Outcome::refused:
    case Outcome::notconnected: break;
    }
    return "hata: " + check::harmless(vatchange::oneline(cause));
}

}  // namespace hizlikdv::undo
