// What the window says around an undo: the question before it and the end box
// after it, worded for the shop's owner as the change's end box is. The
// headless lines are another thing and stay as they are (undo_test).
#include "app/undobox.h"

#include "app/texts.h"
#include "platform/uiservices.h"
#include "support/rowname.h"

#include <gtest/gtest.h>

namespace hizlikdv::testing {
namespace {

namespace style = platform::style;

// ownertime turns a full date-time into day.month.year hours:minutes. It drops the seconds and any
// offset or Z. Any other form comes back unchanged, including a time with a space for the T, a
// word, or empty text.
TEST(OwnerTime, ReadsAsTheOwnerWritesADate) {
    EXPECT_EQ(app::ownertime("2026-12-13T14:02:11+03:00"), "13.12.2026 14:02");
    EXPECT_EQ(app::ownertime("2026-12-13T14:02:11"), "13.12.2026 14:02");
    EXPECT_EQ(app::ownertime("2027-01-05T08:15:00Z"), "05.01.2027 08:15");
    // A time of another form is shown as the journal gives it, not mangled.
    EXPECT_EQ(app::ownertime("2026-12-13 14:02"), "2026-12-13 14:02");
    EXPECT_EQ(app::ownertime("dün"), "dün");
    EXPECT_EQ(app::ownertime(""), "");
}

// Builds a journal step for rates::step(index), keyed on the column "id", with keys 1 to rows.
// When undone is set, the step is marked as already taken back with counts {rows, 0, 0}.
journal::Step journalstep(std::size_t index, std::size_t rows, bool undone = false) {
    const rates::Step s = rates::step(index);
    journal::Step step{index, s.table, s.from, s.to, {{"id"}, ""}, {}, true, true, std::nullopt};
    for (std::size_t i = 0; i < rows; ++i) step.keys.push_back({static_cast<std::int64_t>(i + 1)});
    if (undone) step.undone = journal::UndoCounts{rows, 0, 0};
    return step;
}

// The question names the time as the owner reads it, the database once, and
// how many rows go back in each table and in all; a step taken back before, a
// step that changed nothing and a table without a key add no rows.
TEST(UndoQuestion, SaysWhenWhereAndHowMany) {
    journal::Journal journal;
    journal.header.time = "2026-12-13T14:02:11+03:00";
    // The expected total is 3 + 0 + 1240 = 1.243, using a dot as the thousands separator. Step 1
    // has no rows and gets no line, and step 3 was undone before, so its 7 rows are not counted.
    // Each line reads the rates backwards, to → from.
    journal.steps = {journalstep(0, 3), journalstep(1, 0), journalstep(2, 1240), journalstep(3, 7, true)};
    journal::Step nokey = journalstep(3, 2);
    nokey.key = {{}, "tabloda birincil anahtar yok"};
    const std::string text = app::undoquestion(journal, "Veritabanı: C:\\Dukkan\\dukkan.db");
    EXPECT_EQ(text, std::string(texts::undoquestion) +
                        "\n\n"
                        "Değişikliğin zamanı: 13.12.2026 14:02\n"
                        "Geri alınacak kayıt: 1.243\n"
                        "Ürün grupları (grub): %10 → %8, 3 kayıt\n"
                        "Ürünler (urunler): %10 → %8, 1.240 kayıt\n"
                        "\n"
                        "Veritabanı: C:\\Dukkan\\dukkan.db");
    journal.steps[3] = nokey;
    EXPECT_NE(app::undoquestion(journal, "").find("Ürünler (urunler) geri alınamaz: tabloda birincil anahtar yok"),
              std::string::npos);
    // Given empty database text, the question adds no wording of its own about a database file.
    EXPECT_EQ(app::undoquestion(journal, "").find("veritabanı dosyası"), std::string::npos);
}

// Builds a finished undo step keyed on "id". The counts are read in this order: taken back, left
// alone, gone. For example, {5, 7, 2} shows as 5 geri alındı, 7 dokunulmadı, 2 artık yok.
undo::StepResult done(std::size_t step, journal::UndoCounts counts, std::vector<undo::LeftRow> left = {}) {
    undo::StepResult result;
    result.step = step;
    result.key = {"id"};
    result.done = true;
    result.counts = counts;
    result.left = std::move(left);
    return result;
}

// A row the undo left alone: its key values and the kdv value it holds now.
undo::LeftRow left(std::int64_t id, check::Stored kdv) { return {{id}, std::move(kdv)}; }

const check::Stored text25{check::Stored::Kind::text, "25"};

// One box case: the undo report, the exact text the end box must show, and its style flags.
struct BoxCase {
    const char* name;
    undo::Report report;
    std::string text;
    int style;
};

void PrintTo(const BoxCase& row, std::ostream* out) { *out << row.name; }

class UndoBox : public ::testing::TestWithParam<BoxCase> {};

// No undo box offers to create anything, whatever the outcome.
TEST_P(UndoBox, SpeaksAsTheChangesBoxDoes) {
    const app::EndBox box = app::undoendbox(GetParam().report, "Veritabanı: /dukkan/dukkan.db");
    EXPECT_EQ(box.text, GetParam().text);
    EXPECT_EQ(box.style, GetParam().style);
    EXPECT_FALSE(box.offerscreate);
}

// Every report names the same journal path and time, which journalfooter expects at the end of
// each box.
undo::Report report(undo::Outcome outcome, std::vector<undo::StepResult> steps, std::string cause = "") {
    undo::Report r;
    r.outcome = outcome;
    r.cause = std::move(cause);
    r.journal = "/dukkan/gunluk/2026-12-13-140211.jsonl";
    r.madeat = "2026-12-13T14:02:11+03:00";
    r.steps = std::move(steps);
    return r;
}

// The footer shows the journal's time in the owner's form, and the journal path as it stands.
const std::string journalfooter =
    "Değişikliğin zamanı: 13.12.2026 14:02\n"
    "Değişikliğin günlüğü: /dukkan/gunluk/2026-12-13-140211.jsonl\n"
    "\n"
    "Veritabanı: /dukkan/dukkan.db";

// A skipped step carries only its reason, with no key and no counts. The box prints that reason
// after the step's rates.
undo::StepResult skipped(std::size_t step, std::string why) {
    undo::StepResult result;
    result.step = step;
    result.skipped = std::move(why);
    return result;
}

// A failed step carries the driver's error text. If cancelled is set, the step was stopped by the
// user, and the box says no row in it was taken back.
undo::StepResult failed(std::size_t step, std::string error, bool cancelled = false) {
    undo::StepResult result;
    result.step = step;
    result.key = {"id"};
    result.error = std::move(error);
    result.cancelled = cancelled;
    return result;
}

// Seven left rows. Row 2 holds an empty Stored, which the box shows as "boş". The box lists only
// the first five and sums up the rest as "ve 2 kayıt daha".
std::vector<undo::LeftRow> sevenleft() {
    std::vector<undo::LeftRow> rows;
    for (std::int64_t id = 1; id <= 7; ++id) rows.push_back(left(id, id == 2 ? check::Stored{} : text25));
    return rows;
}

// Results come in the order the undo ran them, from the last step back to the first, yet the box
// lists them in the tables' order. A newline inside an error becomes a space. A step failure gives
// a critical style, a stop gives a warning, and a refusal gives critical with no step lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, UndoBox,
    ::testing::Values(
        // The steps in the tables' order, though the undo ran them backwards.
        BoxCase{"AllTakenBack",
                report(undo::Outcome::done, {done(3, {1240, 0, 0}), done(2, {0, 0, 0}), done(0, {3, 0, 0})}),
                "Değişiklik geri alındı.\n\n"
                "Ürün grupları (grub): %10 → %8, 3 kayıt geri alındı\n"
                "Ürünler (urunler): %10 → %8, 0 kayıt geri alındı\n"
                "Ürünler (urunler): %20 → %18, 1.240 kayıt geri alındı\n\n" +
                    journalfooter,
                style::ok + style::information},
        BoxCase{"HandEditsLeftAloneAndRowsGone",
                report(undo::Outcome::done, {done(3, {5, 7, 2}, sevenleft()), skipped(1, "daha önce geri alındı")}),
                "Değişiklik geri alındı.\n\n"
                "Ürün grupları (grub): %20 → %18, daha önce geri alındı\n"
                "Ürünler (urunler): %20 → %18, 5 kayıt geri alındı, 7 kayda dokunulmadı (değişiklikten sonra elle "
                "değiştirilmiş), 2 kayıt artık yok (silinmiş)\n"
                "    id 1: şimdi '25'\n"
                "    id 2: şimdi boş\n"
                "    id 3: şimdi '25'\n"
                "    id 4: şimdi '25'\n"
                "    id 5: şimdi '25'\n"
                "    ve 2 kayıt daha\n"
                "\n"
                "Elle değiştirilmiş kayıtlara dokunulmadı; onlar şimdiki oranlarıyla kaldı.\n\n" +
                    journalfooter,
                style::ok + style::information},
        BoxCase{"AStepFailed",
                report(undo::Outcome::stepsfailed,
                       {done(3, {4, 0, 0}), failed(2, "database is locked\n(5)"), done(0, {3, 0, 0})}),
                "Değişiklik tamamen geri alınamadı.\n\n"
                "Ürün grupları (grub): %10 → %8, 3 kayıt geri alındı\n"
                "Ürünler (urunler): %10 → %8, geri alınamadı: database is locked (5)\n"
                "Ürünler (urunler): %20 → %18, 4 kayıt geri alındı\n"
                "\n"
                "Geri alınabilen adımlar geri alınmış olarak kaldı. Menüdeki \"Geri al (son değişikliği)…\" yeniden "
                "seçilirse kalanlar da geri alınır.\n\n" +
                    journalfooter,
                style::ok + style::critical},
        BoxCase{"StoppedWithDurdur", report(undo::Outcome::interrupted, {done(3, {4, 0, 0}), failed(2, "", true)}),
                "Geri alma durduruldu.\n\n"
                "Ürünler (urunler): %10 → %8, durduruldu; bu adımda hiçbir kayıt geri alınmadı\n"
                "Ürünler (urunler): %20 → %18, 4 kayıt geri alındı\n"
                "\n"
                "Durdurulan adımda hiçbir kayıt geri alınmadı; ondan önceki adımlar geri alınmış olarak kaldı. "
                "Menüdeki \"Geri al (son değişikliği)…\" yeniden seçilirse kalanlar da geri alınır.\n\n" +
                    journalfooter,
                style::ok + style::warning},
        BoxCase{"AnotherDatabaseRefused",
                report(undo::Outcome::refused, {},
                       "Bu günlük başka bir veritabanının: günlükte /eski/dukkan.db, ayarlarda /dukkan/dukkan.db."),
                "Değişiklik geri alınamadı.\n\n"
                "Bu günlük başka bir veritabanının: günlükte /eski/dukkan.db, ayarlarda /dukkan/dukkan.db.\n\n"
                "Hiçbir kayıt değiştirilmedi.\n\n" +
                    journalfooter,
                style::ok + style::critical}),
    RowName{});

// A run that found no journal has none to name.
TEST(UndoBoxNothing, SaysSoWithoutAJournalLine) {
    // Nothing to take back: the box is the cause alone, with no journal footer and no database
    // line, in the information style.
    undo::Report nothing;
    nothing.outcome = undo::Outcome::nothingtodo;
    nothing.cause =
        "Geri alınacak bir değişiklik yok: /dukkan/gunluk klasöründe bu veritabanı için geri alınmamış "
        "bir günlük yok.";
    const app::EndBox box = app::undoendbox(nothing, "");
    EXPECT_EQ(box.text, nothing.cause);
    EXPECT_EQ(box.style, style::ok + style::information);
}

}  // namespace
}  // namespace hizlikdv::testing
