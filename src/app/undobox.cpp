/*
 * Builds the Turkish texts the owner sees around an undo: the question asked before it, one line
 * per step, and the end box. The question reads the journal's steps directly, while the line and
 * the box read an undo::Report. The box puts the steps back into table order, lists at most five
 * rows left alone per step, and picks its icon from the outcome. Its parts are joined with blank
 * lines after their trailing newlines are cut, so an empty part leaves no gap.
 */
#include "app/undobox.h"

#include "app/databasename.h"
#include "app/rates.h"
#include "app/rowkeys.h"
#include "app/texts.h"
#include "app/vatchange.h"
#include "platform/fspath.h"
#include "platform/uiservices.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace hizlikdv::app {

namespace {

// Rows left alone that the box lists for each step; the headless check lists
// more (undo::listedrows).
constexpr std::size_t boxedrows = 5;

// A count above long's range is clamped to its maximum before grouping, because grouped takes a
// long.
std::string count(std::uint64_t rows) {
    return grouped(static_cast<long>(std::min<std::uint64_t>(rows, std::numeric_limits<long>::max())));
}

// False when text is shorter than from plus length, so a short text is never read past its end;
// otherwise true only if every character in the range is an ASCII digit.
bool digits(const std::string& text, std::size_t from, std::size_t length) {
    if (text.size() < from + length) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(from + length),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// "    id 7: şimdi '25'": a row left alone, and what it holds now.
std::string leftrow(const undo::StepResult& step, const undo::LeftRow& row) {
    // Pairs each key column name with this row's key value, stopping at the shorter list; columns
    // {id} and key {7} give "id 7".
    std::string key;
    for (std::size_t i = 0; i < row.key.size() && i < step.key.size(); ++i)
        key += (i ? ", " : "") + check::visible(step.key[i]) + " " + rowkeys::shown(row.key[i]);
    // A null stored value shows as "boş" instead of going through check::shown.
    const std::string now = row.kdv.kind == check::Stored::Kind::null ? "boş" : check::shown(row.kdv);
    return "    " + key + ": şimdi " + now;
}

std::string leftrows(const undo::StepResult& step) {
    std::string text;
    const std::size_t listed = std::min(step.left.size(), boxedrows);
    for (std::size_t i = 0; i < listed; ++i) text += leftrow(step, step.left[i]) + "\n";
    // counts.leftalone counts every row left alone, but step.left holds at most undo::listedrows
    // of them. The remainder therefore comes from the count: with 12 left alone and 5 listed, the
    // box shows "ve 7 kayıt daha".
    if (step.counts.leftalone > listed) text += "    ve " + count(step.counts.leftalone - listed) + " kayıt daha\n";
    return text;
}

std::string lines(const undo::Report& report) {
    // Pointers let the const report be reordered without copying results; the stable sort keeps
    // equal step indices in their run order.
    std::vector<const undo::StepResult*> steps;
    for (const auto& step : report.steps) steps.push_back(&step);
    // The tables' order, as the change's box lists them; the undo ran them the
    // other way round.
    std::stable_sort(steps.begin(), steps.end(), [](auto a, auto b) { return a->step < b->step; });
    std::string text;
    for (const auto* step : steps) {
        text += undoline(*step) + "\n";
        // Rows left alone are listed only under steps that were taken back.
        if (step->done && step->counts.leftalone > 0) text += leftrows(*step);
    }
    return text;
}

bool anyleftalone(const undo::Report& report) {
    return std::any_of(report.steps.begin(), report.steps.end(),
                       [](const undo::StepResult& step) { return step.done && step.counts.leftalone > 0; });
}

std::string again() {
    return std::string("Menüdeki \"") + texts::menuundo + "\" yeniden seçilirse kalanlar da geri alınır.";
}

// refused and notconnected fall through to the general failure sentence below the switch.
std::string headline(const undo::Report& report) {
    switch (report.outcome) {
    case undo::Outcome::done: return "Değişiklik geri alındı.";
    case undo::Outcome::nothingtodo: return vatchange::oneline(report.cause);
    case undo::Outcome::stepsfailed: return "Değişiklik tamamen geri alınamadı.";
    case undo::Outcome::interrupted: return "Geri alma durduruldu.";
    case undo::Outcome::refused:
    case undo::Outcome::notconnected: break;
    }
    return "Değişiklik geri alınamadı.";
}

// What follows the steps' lines: what to do next, or the cause of a refusal.
std::string closing(const undo::Report& report) {
    switch (report.outcome) {
    case undo::Outcome::done:
        return anyleftalone(report) ? "Elle değiştirilmiş kayıtlara dokunulmadı; onlar şimdiki oranlarıyla kaldı." : "";
    case undo::Outcome::nothingtodo: return "";
    case undo::Outcome::stepsfailed: return "Geri alınabilen adımlar geri alınmış olarak kaldı. " + again();
    case undo::Outcome::interrupted:
        return "Durdurulan adımda hiçbir kayıt geri alınmadı; ondan önceki adımlar geri alınmış olarak kaldı. " +
               again();
    case undo::Outcome::refused:
    case undo::Outcome::notconnected: break;
    }
    // Reached only for refused and notconnected: the cause, then the statement that no row was
    // changed.
    return report.cause + "\n\nHiçbir kayıt değiştirilmedi.";
}

}  // namespace

// Every position of "YYYY-MM-DDTHH:MM" is checked before any substr, so an odd time is returned
// untouched. A matching time becomes "DD.MM.YYYY HH:MM", dropping the seconds and the offset.
std::string ownertime(const std::string& time) {
    // "YYYY-MM-DDTHH:MM", then seconds and the offset, which the owner needs not.
    const bool iso = digits(time, 0, 4) && time[4] == '-' && digits(time, 5, 2) && time[7] == '-' &&
                     digits(time, 8, 2) && time[10] == 'T' && digits(time, 11, 2) && time[13] == ':' &&
                     digits(time, 14, 2);
    if (!iso) return time;
    return time.substr(8, 2) + "." + time.substr(5, 2) + "." + time.substr(0, 4) + " " + time.substr(11, 5);
}

std::string undoquestion(const journal::Journal& journal, const std::string& databaselines) {
    std::string steps;
    std::uint64_t total = 0;
    for (const auto& step : journal.steps) {
        // Only steps that ended, are not yet undone, have key columns and have keys are listed;
        // total sums their key counts.
        if (!step.ended || step.undone || step.key.columns.empty() || step.keys.empty()) continue;
        steps += rates::undoheading(step.index) + ", " + count(step.keys.size()) + " kayıt\n";
        total += step.keys.size();
    }
    std::string text = std::string(texts::undoquestion) + "\n\n" + texts::undomadeat + ownertime(journal.header.time) +
                       "\n" + texts::undorows + count(total) + "\n" + steps;
    // Steps that ended, are not undone, have no key columns and still have keys get a line of
    // their own with the reason from key.nokey.
    for (const auto& step : journal.steps)
        if (step.ended && !step.undone && step.key.columns.empty() && !step.keys.empty())
            text += rates::tablecaption(step.table) + " geri alınamaz: " + vatchange::oneline(step.key.nokey) + "\n";
    if (!databaselines.empty()) text += "\n" + databaselines;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

std::string undoline(const undo::StepResult& step) {
    const std::string head = rates::undoheading(step.step) + ", ";
    // undo::run says why in the owner's words already ("daha önce geri alındı").
    if (!step.skipped.empty()) return head + vatchange::oneline(step.skipped);
    if (step.cancelled) return head + "durduruldu; bu adımda hiçbir kayıt geri alınmadı";
    if (!step.done) return head + "geri alınamadı: " + vatchange::oneline(step.error);
    // For a done step, counts.back is always given, while the left-alone and gone counts are
    // appended only when nonzero.
    std::string line = head + count(step.counts.back) + " kayıt geri alındı";
    if (step.counts.leftalone > 0)
        line += ", " + count(step.counts.leftalone) + " kayda dokunulmadı (değişiklikten sonra elle değiştirilmiş)";
    if (step.counts.gone > 0) line += ", " + count(step.counts.gone) + " kayıt artık yok (silinmiş)";
    return line;
}

EndBox undoendbox(const undo::Report& report, const std::string& databaselines) {
    std::vector<std::string> parts{headline(report)};
    // For refused and notconnected the box has no step lines, only the headline and the closing
    // cause.
    if (report.outcome != undo::Outcome::refused && report.outcome != undo::Outcome::notconnected)
        parts.push_back(lines(report));
    parts.push_back(closing(report));
    // The journal's path is shown whenever the report names one, preceded by the change's time
    // when madeat is known.
    if (!report.journal.empty()) {
        std::string kept;
        if (!report.madeat.empty()) kept = std::string(texts::undomadeat) + ownertime(report.madeat) + "\n";
        parts.push_back(kept + "Değişikliğin günlüğü: " + platform::utf8path(report.journal));
    }
    parts.push_back(databaselines);
    std::string text;
    for (auto& part : parts) {
        while (!part.empty() && part.back() == '\n') part.pop_back();
        if (!part.empty()) text += (text.empty() ? "" : "\n\n") + part;
    }
    // The critical icon is the default, used for stepsfailed, refused and notconnected; done and
    // nothingtodo get information, and interrupted gets warning.
    int style = platform::style::ok + platform::style::critical;
    if (report.outcome == undo::Outcome::done || report.outcome == undo::Outcome::nothingtodo)
        style = platform::style::ok + platform::style::information;
    else if (report.outcome == undo::Outcome::interrupted)
        style = platform::style::ok + platform::style::warning;
    return {text, style, false};
}

}  // namespace hizlikdv::app
