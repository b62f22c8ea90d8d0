/*
 * Words a change's report for the window's end box. Each finished step gets a line from
 * resultline, and resultmessage picks a heading and closing sentence by the outcome. endbox then
 * appends the database lines, the count of rows left behind and, for a failed connection, what the
 * settings file shows. The undo and backup lines from kept trail the step lines in every message
 * built by lines.
 */
#include "app/resultbox.h"

#include "app/databasename.h"
#include "app/settingsencoding.h"
#include "app/texts.h"
#include "platform/fspath.h"
#include "platform/uiservices.h"

#include <filesystem>

namespace hizlikdv::app {

namespace {

// What the change kept for taking it back: the journal, each table whose change
// it cannot take back, and the copy of the database file made before it.
std::string kept(const vatchange::Report& report) {
    std::string copy;
    // A backup path wins over the reason none was taken; with neither, no copy line is written.
    if (!report.backup.empty()) {
        copy = "Değişiklikten önce alınan yedek: " + platform::utf8path(report.backup) + "\n";
    } else if (!report.nobackup.empty()) {
        copy = "Yedek alınmadı: " + vatchange::oneline(report.nobackup) + "\n";
    }
    // Without a journal, or when no row changed, undo is not offered and only the copy line
    // remains, led by a blank line when there is one.
    if (report.journal.empty() || report.changed() == 0) return copy.empty() ? copy : "\n" + copy;
    std::string text = std::string("\nDeğişiklik, menüdeki \"") + texts::undotitle +
                       "\" ile geri alınabilir. Günlüğü: " + platform::utf8path(report.journal) + "\n";
    // Only finished steps that changed at least one row yet have no key are listed as not
    // undoable; a step with zero rows has nothing to take back.
    for (std::size_t i = 0; i < report.stepsended(); ++i)
        if (report.steps[i].rows && *report.steps[i].rows > 0 && !report.steps[i].nokey.empty())
            text += rates::stepheading(i) + " geri alınamaz: " + report.steps[i].nokey + "\n";
    return text + copy;
}

std::string lines(const vatchange::Report& report) {
    std::string text;
    for (std::size_t i = 0; i < report.stepsended(); ++i) text += resultline(report, i) + "\n";
    if (!report.note.empty()) text += "Not: " + vatchange::oneline(report.note) + "\n";
    return text + kept(report);
}

// Every step ran and changed no row: one sentence says it, and the note stays.
std::string nothingleft(const vatchange::Report& report) {
    std::string text = std::string(texts::nothingleft) + "\n";
    if (!report.note.empty()) text += "Not: " + vatchange::oneline(report.note) + "\n";
    return text;
}

// The rows that look like 8 or 18 and were left as they were, and where the
// preview lists them.
std::string leftbehindline(long rows) {
    return "Değiştirilmeyen " + grouped(rows) +
           " kayıt kaldı: kdv değerleri 8 ya da 18'e benziyor ama başka türlü yazılmış (\"08\", \" 8\", "
           "\"8.0\" gibi). Hangileri olduğunu menüdeki \"" +
           texts::previewtitle + "\" listeler.";
}

// The lines under the system's text and the counts.
std::string afterlines(const AfterChange& after) {
    std::string text = after.databaselines;
    if (after.leftbehind && *after.leftbehind > 0)
        text += (text.empty() ? "" : "\n") + leftbehindline(*after.leftbehind);
    return text;
}

std::string interrupted(const vatchange::Report& report) {
    std::string text = "İŞLEM DURDURULDU\n\n" + lines(report) + "\n";
    // stoppedat is the index of the stopped step: with four steps, a stop at index 3 leaves no
    // later step to mention, since 4 < 4 fails.
    if (report.stoppedat + 1 < rates::stepcount) text += "Sonraki adımlar yapılmadı. ";
    // A stop at the first step means no step finished, so nothing was changed.
    if (report.stoppedat == 0) return text + "Hiçbir kayıt değiştirilmedi.";
    return text + "Biten adımların değişiklikleri veritabanında kaldı.";
}

}  // namespace

std::string resultline(const vatchange::Report& report, std::size_t step) {
    const vatchange::StepResult& result = report.steps.at(step);
    std::string head = rates::stepheading(step) + ", ";
    // The cases are tested in order: a known row count first, then an unknown commit, then a
    // rollback, then a step stopped before it began; anything else is reported as an error.
    if (result.rows) return head + std::to_string(*result.rows) + " kayıt";
    if (result.unknown) return head + "sonucu bilinmiyor: " + vatchange::oneline(result.error);
    if (result.cancelled) return head + "durduruldu; değişikliği geri alındı";
    if (report.outcome == vatchange::Outcome::interrupted && step == report.stoppedat)
        return head + "başlamadan durduruldu";
    return head + "hata: " + vatchange::oneline(result.error);
}

std::string resultmessage(const vatchange::Report& report) {
    switch (report.outcome) {
    case vatchange::Outcome::done:
        if (report.changed() == 0) return "İŞLEMİNİZ YAPILDI\n\n" + nothingleft(report);
        return "İŞLEMİNİZ YAPILDI\n\n" + lines(report);
    case vatchange::Outcome::statementsfailed:
        // The wording splits on report.noneran(). When it holds, the box says nothing changed;
        // otherwise it says the done steps' changes remained.
        if (report.noneran()) return "İŞLEM YAPILAMADI\n\n" + lines(report) + "\nHiçbir kayıt değiştirilmedi.";
        return "İŞLEM TAMAMLANAMADI\n\n" + lines(report) +
               "\nYapılan adımların değişiklikleri veritabanında kaldı; yapılamayanlar için "
               "veritabanını kontrol edip işlemi tekrarlayın.";
    case vatchange::Outcome::commitunknown:
        return "İŞLEMİN SONUCU BİLİNMİYOR\n\n" + lines(report) +
               "\nBağlantı, değişiklik onaylanırken koptu: sonucu bilinmeyen adımın değişikliği veritabanına "
               "yazılmış da olabilir, yazılmamış da. Veritabanına menüdeki \"" +
               texts::previewtitle + "\" ile bakın; kalan değişiklikler için işlemi tekrarlayabilirsiniz.";
    case vatchange::Outcome::interrupted: return interrupted(report);
    case vatchange::Outcome::notconnected:
    case vatchange::Outcome::notstarted: break;
    }
    // Only notconnected and notstarted reach here, worded by report.cause. Changes made over an
    // earlier connection, if any, are still listed.
    std::string text = "İŞLEM YAPILAMADI\n\n" + report.cause + "\n\n";
    if (report.changed() == 0) return text + "Hiçbir kayıt değiştirilmedi.";
    return text + "Önceki bağlantı üzerinden yapılanlar:\n" + lines(report);
}

int resultstyle(const vatchange::Report& report) {
    switch (report.outcome) {
    case vatchange::Outcome::done: return platform::style::ok + platform::style::information;
    case vatchange::Outcome::interrupted: return platform::style::ok + platform::style::warning;
    default: return platform::style::ok + platform::style::critical;
    }
}

EndBox endbox(const vatchange::Report& report, const std::string& settingsfile, const AfterChange& after) {
    EndBox box{resultmessage(report), resultstyle(report)};
    if (const std::string below = afterlines(after); !below.empty()) {
        while (!box.text.empty() && box.text.back() == '\n') box.text.pop_back();
        box.text += "\n\n" + below;
    }
    // Only a failed connection goes on to inspect the settings file.
    if (report.outcome != vatchange::Outcome::notconnected) return box;
    std::error_code error;
    // The error_code overload of exists reports failure through error and returns false, so an
    // unreadable path is treated as a missing file and the box asks Yes/No to create it.
    if (!std::filesystem::exists(platform::fspath(settingsfile), error)) {
        box.text += std::string("\n\n") + texts::createquestion;
        box.style = platform::style::yesno + platform::style::critical;
        box.offerscreate = true;
    } else if (const std::string said = encodingmessage(settingsencoding(settingsfile)); !said.empty()) {
        box.text += "\n\n" + said;
    }
    return box;
}

}  // namespace hizlikdv::app
