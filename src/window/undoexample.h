// The example undo that the guide's pictures show in both windows: a change
// made on an example shop, its question and its end box, in the words that
// app/undobox.h gives them. Only the screenshot tools use it.
#pragma once

#include "app/rates.h"
#include "app/undobox.h"

#include <cstdint>
#include <string>

namespace hizlikdv::window {

inline journal::Journal exampleundojournal() {
    journal::Journal journal;
    journal.header.time = "2026-12-13T14:02:11+03:00";
    const std::size_t rows[] = {3, 5, 214, 1128};
    for (std::size_t i = 0; i < rates::stepcount; ++i) {
        const rates::Step s = rates::step(i);
        journal::Step step{i, s.table, s.from, s.to, {{"id"}, ""}, {}, true, true, std::nullopt};
        for (std::size_t k = 0; k < rows[i]; ++k) step.keys.push_back({static_cast<std::int64_t>(k + 1)});
        journal.steps.push_back(std::move(step));
    }
    return journal;
}

// What the undo of exampleundojournal did: two products were changed by hand
// since the change, and one was deleted.
inline undo::Report exampleundoreport(const std::string& journalfile) {
    undo::Report report;
    report.outcome = undo::Outcome::done;
    report.journal = journalfile;
    report.madeat = "2026-12-13T14:02:11+03:00";
    const journal::UndoCounts counts[] = {{3, 0, 0}, {5, 0, 0}, {214, 0, 0}, {1125, 2, 1}};
    for (std::size_t i = rates::stepcount; i-- > 0;) {
        undo::StepResult step;
        step.step = i;
        step.key = {"id"};
        step.done = true;
        step.counts = counts[i];
        report.steps.push_back(std::move(step));
    }
    report.steps.front().left = {{{std::int64_t{415}}, {check::Stored::Kind::text, "25"}},
                                 {{std::int64_t{977}}, {check::Stored::Kind::text, "1"}}};
    return report;
}

}  // namespace hizlikdv::window
