// The undo's question and end box, worded for the shop's owner as the change's
// end box is (resultbox.h): "Ürünler (urunler): %20 → %18, 5 kayıt geri
// alındı". The headless mode keeps its own lines (undo::Report::lines), which
// scripts read.
#pragma once

#include "app/journal.h"
#include "app/resultbox.h"
#include "app/undo.h"

#include <string>

namespace hizlikdv::app {

// The journal's time ("2026-12-13T14:02:11+03:00") as the owner reads it:
// "13.12.2026 14:02", in the time of the place where the change was made. A
// time of another form stands as it is.
std::string ownertime(const std::string& journaltime);

// The question before an undo of journal: what an undo does, when the change
// was made, how many rows go back in each table and in all, and databaselines
// (databasename.h: the database, named once; nothing when empty).
std::string undoquestion(const journal::Journal& journal, const std::string& databaselines);

// The line of one step of the undo: "Ürünler (urunler): %20 → %18, 5 kayıt
// geri alındı", then the rows left alone because they were changed by hand
// since and the rows that are gone, when there are any; or why the step was
// not taken back.
std::string undoline(const undo::StepResult& step);

// The end box of an undo: what happened in one sentence ("Değişiklik geri
// alındı." or what did not work), the steps' lines in the tables' order with
// the first rows left alone, what to do next when not all went back, where the
// journal is, then databaselines.
EndBox undoendbox(const undo::Report& report, const std::string& databaselines);

}  // namespace hizlikdv::app
