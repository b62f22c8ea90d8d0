// What the window says while a change runs and when it ends: the progress
// window's lines, and the result box worded for the shop's owner. The headless
// lines are another thing and stay as they are (vatchange_test).
#include "app/resultbox.h"
#include "app/progress.h"
#include "app/rates.h"
#include "app/settingsencoding.h"
#include "app/texts.h"

#include "platform/uiservices.h"
#include "support/rowname.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace hizlikdv::testing {
namespace {

// Every name of a step and its statement come from the one rate table; the
// statements are sent byte for byte as they have always been.
TEST(Rates, EachStepIsNamedAndSentFromTheOneTable) {
    // The five texts of one step: the statement sent, the headless name, the owner's heading, the
    // heading the undo uses, and the progress title.
    struct Named {
        const char* statement;
        const char* name;
        const char* heading;
        const char* undoheading;
        const char* title;
    };
    // The four steps in order: grub 8 → 10, grub 18 → 20, urunler 8 → 10, urunler 18 → 20. Each
    // undo heading runs the same arrow backwards.
    const Named steps[] = {
        {"UPDATE  grub    SET     kdv =  '10'  where kdv = '8'", "grub 8 -> 10", "Ürün grupları (grub): %8 → %10",
         "Ürün grupları (grub): %10 → %8", "Adım 1/4: grub %8 → %10"},
        {"UPDATE  grub    SET     kdv =  '20'  where kdv = '18'", "grub 18 -> 20", "Ürün grupları (grub): %18 → %20",
         "Ürün grupları (grub): %20 → %18", "Adım 2/4: grub %18 → %20"},
        {"UPDATE  urunler SET     kdv =  '10'  where kdv = '8'", "urunler 8 -> 10", "Ürünler (urunler): %8 → %10",
         "Ürünler (urunler): %10 → %8", "Adım 3/4: urunler %8 → %10"},
        {"UPDATE  urunler SET     kdv =  '20'  where kdv = '18'", "urunler 18 -> 20", "Ürünler (urunler): %18 → %20",
         "Ürünler (urunler): %20 → %18", "Adım 4/4: urunler %18 → %20"},
    };
    // The rate table must hold exactly the four steps listed here.
    ASSERT_EQ(rates::stepcount, std::size(steps));
    for (std::size_t i = 0; i < rates::stepcount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rates::statement(i), steps[i].statement);
        EXPECT_EQ(rates::stepname(i), steps[i].name);
        EXPECT_EQ(rates::stepheading(i), steps[i].heading);
        EXPECT_EQ(rates::undoheading(i), steps[i].undoheading);
        EXPECT_EQ(rates::steptitle(i), steps[i].title);
    }
    // Index 4 is one past the last step, and asking for its title throws std::out_of_range.
    EXPECT_THROW(rates::steptitle(4), std::out_of_range);
    // The check looks for near misses among the values that hold an 8: every
    // rate that the change finds must have one.
    for (const auto& rate : rates::rates) EXPECT_NE(std::string(rate.from).find('8'), std::string::npos);
}

// As the cases show, a Status holds the step index (empty before any step), the seconds, whether a
// lock is being waited on, the database text, and whether the rows left behind are being counted.
struct ProgressCase {
    const char* name;
    runner::Status status;
    std::string text;
    bool stopping = false;
};

void PrintTo(const ProgressCase& row, std::ostream* out) { *out << row.name; }

class ProgressText : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(ProgressText, ShowsStepSecondsAndTheLock) {
    // The step title comes first, then the database line if one is set, then the seconds, then at
    // most one closing sentence for the lock or for stopping.
    EXPECT_EQ(app::progresstext(GetParam().status, GetParam().stopping), GetParam().text);
}

// Seconds are cut to whole numbers, so 12.97 shows as "12 sn". Step index 2 is shown as "Adım
// 3/4". While the left rows are counted, no seconds line is shown.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgressText,
    ::testing::Values(
        ProgressCase{"Connecting", {std::nullopt, 0.7, false, {}, false}, "Bağlanılıyor…\n0 sn"},
        ProgressCase{"RunningStepWholeSecondsOnly", {2, 12.97, false, {}, false}, "Adım 3/4: urunler %8 → %10\n12 sn"},
        ProgressCase{"WaitingOnALock",
                     {0, 3.2, true, {}, false},
                     "Adım 1/4: grub %8 → %10\n3 sn\nVeritabanı kilitli, başka bir program kullanıyor olabilir; "
                     "bekleniyor…"},
        // A clock read a moment before the step began must not show "-1 sn".
        ProgressCase{"NegativeSecondsReadAsNought", {3, -0.001, false, {}, false}, "Adım 4/4: urunler %18 → %20\n0 sn"},
        ProgressCase{"Stopping",
                     {1, 2.5, false, {}, false},
                     "Adım 2/4: grub %18 → %20\n2 sn\nDurduruluyor; çalışan adım geri alınıyor…",
                     true},
        // Once the settings are read, the database is named under the step.
        ProgressCase{"NamesTheDatabase",
                     {2, 5.2, false, "C:\\MARKET\\MARKET.mdb", false},
                     "Adım 3/4: urunler %8 → %10\nVeritabanı: C:\\MARKET\\MARKET.mdb\n5 sn"},
        ProgressCase{"CountingWhatTheStepsLeft",
                     {std::nullopt, 0.0, false, "/dukkan/dukkan.db", true},
                     "Değiştirilmeden kalan kayıtlar sayılıyor…\nVeritabanı: /dukkan/dukkan.db"}),
    RowName{});

// Field order of StepResult as these helpers fill it: row count, error text, cancelled, outcome
// unknown, and a last field left empty.
vatchange::StepResult rows(long n) { return {n, {}, false, false, {}}; }
vatchange::StepResult error(const char* text) { return {std::nullopt, text, false, false, {}}; }
vatchange::StepResult cancelled() { return {std::nullopt, {}, true, false, {}}; }
// A step that never ran has none of its fields set.
vatchange::StepResult notrun() { return {}; }
vatchange::StepResult unknown(const char* text) { return {std::nullopt, text, false, true, {}}; }

// stoppedat is the index of the step a stop came in. cause carries the connection failure, and
// note is added at the end as "Not: …".
vatchange::Report report(vatchange::Outcome outcome, std::array<vatchange::StepResult, 4> steps,
                         std::size_t stoppedat = 0, std::string cause = {}, std::string note = {}) {
    vatchange::Report r;
    r.outcome = outcome;
    r.steps = std::move(steps);
    r.stoppedat = stoppedat;
    r.cause = std::move(cause);
    r.note = std::move(note);
    return r;
}

struct ResultCase {
    const char* name;
    vatchange::Report report;
    std::string message;
    // One of the platform::style values, which endbox also combines with style::yesno.
    int style;
};

void PrintTo(const ResultCase& row, std::ostream* out) { *out << row.name; }

class ResultBox : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultBox, ReadsNaturally) {
    // The wording and the box style are checked separately: a report can be worded one way and
    // still be critical.
    EXPECT_EQ(app::resultmessage(GetParam().report), GetParam().message);
    EXPECT_EQ(app::resultstyle(GetParam().report), GetParam().style);
}

using vatchange::Outcome;
namespace style = platform::style;

// The title follows the outcome and what ran. done gives YAPILDI. A failure after some step ran
// gives TAMAMLANAMADI, even with 0 rows changed. When every step failed, or there was no
// connection, the title is YAPILAMADI. A stop gives DURDURULDU as a warning. A stopped report
// lists steps only up to stoppedat, and only names the later steps when there are any.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultBox,
    ::testing::Values(
        ResultCase{"AllDone", report(Outcome::done, {rows(3), rows(0), rows(12), rows(1)}),
                   "İŞLEMİNİZ YAPILDI\n\n"
                   "Ürün grupları (grub): %8 → %10, 3 kayıt\n"
                   "Ürün grupları (grub): %18 → %20, 0 kayıt\n"
                   "Ürünler (urunler): %8 → %10, 12 kayıt\n"
                   "Ürünler (urunler): %18 → %20, 1 kayıt\n",
                   style::information},
        // Nothing was left to change: one sentence in place of four "0 kayıt".
        ResultCase{"DoneWithNothingToChange", report(Outcome::done, {rows(0), rows(0), rows(0), rows(0)}),
                   "İŞLEMİNİZ YAPILDI\n\nDeğiştirilecek kayıt kalmamıştı; oranlar zaten güncel.\n", style::information},
        ResultCase{"NothingToChangeKeepsTheNote",
                   report(Outcome::done, {rows(0), rows(0), rows(0), rows(0)}, 0, {}, "ağ koptu"),
                   "İŞLEMİNİZ YAPILDI\n\nDeğiştirilecek kayıt kalmamıştı; oranlar zaten güncel.\nNot: ağ koptu\n",
                   style::information},
        // A failed step changed no row either, but something was left to do.
        ResultCase{"NoRowChangedButAStepFailed",
                   report(Outcome::statementsfailed, {rows(0), rows(0), rows(0), error("kilitli")}),
                   "İŞLEM TAMAMLANAMADI\n\n"
                   "Ürün grupları (grub): %8 → %10, 0 kayıt\n"
                   "Ürün grupları (grub): %18 → %20, 0 kayıt\n"
                   "Ürünler (urunler): %8 → %10, 0 kayıt\n"
                   "Ürünler (urunler): %18 → %20, hata: kilitli\n"
                   "\nYapılan adımların değişiklikleri veritabanında kaldı; yapılamayanlar için veritabanını "
                   "kontrol edip işlemi tekrarlayın.",
                   style::critical},
        // The driver's text may span lines: one line per step all the same.
        ResultCase{"OneStepFailed",
                   report(Outcome::statementsfailed, {rows(3), rows(1), rows(5), error("kilitli\nveritabanı")}),
                   "İŞLEM TAMAMLANAMADI\n\n"
                   "Ürün grupları (grub): %8 → %10, 3 kayıt\n"
                   "Ürün grupları (grub): %18 → %20, 1 kayıt\n"
                   "Ürünler (urunler): %8 → %10, 5 kayıt\n"
                   "Ürünler (urunler): %18 → %20, hata: kilitli veritabanı\n"
                   "\nYapılan adımların değişiklikleri veritabanında kaldı; yapılamayanlar için veritabanını "
                   "kontrol edip işlemi tekrarlayın.",
                   style::critical},
        ResultCase{"EveryStepFailed",
                   report(Outcome::statementsfailed, {error("a"), error("b"), error("c"), error("d")}),
                   "İŞLEM YAPILAMADI\n\n"
                   "Ürün grupları (grub): %8 → %10, hata: a\n"
                   "Ürün grupları (grub): %18 → %20, hata: b\n"
                   "Ürünler (urunler): %8 → %10, hata: c\n"
                   "Ürünler (urunler): %18 → %20, hata: d\n"
                   "\nHiçbir kayıt değiştirilmedi.",
                   style::critical},
        ResultCase{"StoppedInTheThirdStep", report(Outcome::interrupted, {rows(3), rows(1), cancelled(), notrun()}, 2),
                   "İŞLEM DURDURULDU\n\n"
                   "Ürün grupları (grub): %8 → %10, 3 kayıt\n"
                   "Ürün grupları (grub): %18 → %20, 1 kayıt\n"
                   "Ürünler (urunler): %8 → %10, durduruldu; değişikliği geri alındı\n"
                   "\nSonraki adımlar yapılmadı. Biten adımların değişiklikleri veritabanında kaldı.",
                   style::warning},
        ResultCase{"StoppedBeforeTheFirstStepBegan",
                   report(Outcome::interrupted, {notrun(), notrun(), notrun(), notrun()}, 0),
                   "İŞLEM DURDURULDU\n\n"
                   "Ürün grupları (grub): %8 → %10, başlamadan durduruldu\n"
                   "\nSonraki adımlar yapılmadı. Hiçbir kayıt değiştirilmedi.",
                   style::warning},
        ResultCase{"StoppedInTheLastStep", report(Outcome::interrupted, {rows(3), rows(1), rows(2), cancelled()}, 3),
                   "İŞLEM DURDURULDU\n\n"
                   "Ürün grupları (grub): %8 → %10, 3 kayıt\n"
                   "Ürün grupları (grub): %18 → %20, 1 kayıt\n"
                   "Ürünler (urunler): %8 → %10, 2 kayıt\n"
                   "Ürünler (urunler): %18 → %20, durduruldu; değişikliği geri alındı\n"
                   "\nBiten adımların değişiklikleri veritabanında kaldı.",
                   style::warning},
        // The line went during the second step's commit; the later steps did not run.
        ResultCase{"OutcomeOfAStepUnknown",
                   report(Outcome::commitunknown,
                          {rows(3), unknown("hat koptu"), error("Çalıştırılmadı"), error("Çalıştırılmadı")}),
                   "İŞLEMİN SONUCU BİLİNMİYOR\n\n"
                   "Ürün grupları (grub): %8 → %10, 3 kayıt\n"
                   "Ürün grupları (grub): %18 → %20, sonucu bilinmiyor: hat koptu\n"
                   "Ürünler (urunler): %8 → %10, hata: Çalıştırılmadı\n"
                   "Ürünler (urunler): %18 → %20, hata: Çalıştırılmadı\n"
                   "\nBağlantı, değişiklik onaylanırken koptu: sonucu bilinmeyen adımın değişikliği veritabanına "
                   "yazılmış da olabilir, yazılmamış da. Veritabanına menüdeki \"Önizleme (değiştirmeden kontrol)\" "
                   "ile bakın; kalan değişiklikler için işlemi tekrarlayabilirsiniz.",
                   style::critical},
        ResultCase{"NotConnected", report(Outcome::notconnected, {}, 0, "64 bit 'SQLite3' kurulu değil\n[unixODBC]..."),
                   "İŞLEM YAPILAMADI\n\n64 bit 'SQLite3' kurulu değil\n[unixODBC]...\n\nHiçbir kayıt değiştirilmedi.",
                   style::critical},
        ResultCase{"NotConnectedAfterAnEarlierConnectionServed",
                   report(Outcome::notconnected, {rows(2), rows(0), rows(0), error("x")}, 0, "sunucu yok", "ağ koptu"),
                   "İŞLEM YAPILAMADI\n\nsunucu yok\n\nÖnceki bağlantı üzerinden yapılanlar:\n"
                   "Ürün grupları (grub): %8 → %10, 2 kayıt\n"
                   "Ürün grupları (grub): %18 → %20, 0 kayıt\n"
                   "Ürünler (urunler): %8 → %10, 0 kayıt\n"
                   "Ürünler (urunler): %18 → %20, hata: x\n"
                   "Not: ağ koptu\n",
                   style::critical}),
    RowName{});

// A change that could not connect: the box tells what the settings file has to
// do with it. Other outcomes are left as resultmessage words them.
TEST(EndBox, TellsWhatTheSettingsFileHasToDoWithAFailedConnection) {
    // The end box adds a line about the settings file only when the change could not connect.
    TempDir dir;
    const std::string missing = dir.file("yok.dll"), utf8 = dir.file("utf8.dll"), ansi = dir.file("ansi.dll");
    // The same path written once in UTF-8 and once in the encoding the ansi file uses, with
    // Windows line ends.
    writefile(utf8, "[ayar]\r\nip=C:\\Dükkân\\dukkan.mdb\r\n");
    writefile(ansi, "[ayar]\r\nip=C:\\D\xFCkk\xE2n\\dukkan.mdb\r\n");
    const auto failed = report(Outcome::notconnected, {}, 0, "bağlanılamadı");
    const std::string message = app::resultmessage(failed);

    // A missing settings file adds the create question, switches the box to yes/no and sets
    // offerscreate so the window can act on the answer.
    const app::EndBox offer = app::endbox(failed, missing);
    EXPECT_EQ(offer.text, message + "\n\n" + texts::createquestion);
    EXPECT_EQ(offer.style, style::yesno + style::critical);
    EXPECT_TRUE(offer.offerscreate);

    // A settings file written in UTF-8 adds the encoding sentence but keeps the result style, and
    // offers no create.
    const app::EndBox named = app::endbox(failed, utf8);
    EXPECT_EQ(named.text, message + "\n\n" + app::encodingmessage(app::Encoding::utf8));
    EXPECT_EQ(named.style, app::resultstyle(failed));
    EXPECT_FALSE(named.offerscreate);

    // The ansi file gets the plain message, and a finished change says nothing about the settings
    // file, even when the file is missing.
    EXPECT_EQ(app::endbox(failed, ansi).text, message);
    const auto done = report(Outcome::done, {rows(3), rows(0), rows(12), rows(1)});
    EXPECT_EQ(app::endbox(done, missing).text, app::resultmessage(done));
    EXPECT_FALSE(app::endbox(done, missing).offerscreate);
}

// Under the system's text and the counts: the database, and the rows that look
// like 8 or 18 and were left, with where the preview lists them. The question
// of a missing settings file stays last.
TEST(EndBox, NamesTheDatabaseAndTheRowsLeftBehind) {
    // 1240 rows changed in one step; the count is shown as written, while the rows left are
    // grouped as "1.207".
    const auto done = report(Outcome::done, {rows(3), rows(0), rows(1240), rows(1)});
    // The database lines and the count of rows left, both added under the step lines.
    app::AfterChange after;
    after.databaselines = "Veritabanı: C:\\MARKET\\MARKET.mdb";
    after.leftbehind = 1207;
    EXPECT_EQ(app::endbox(done, "", after).text,
              "İŞLEMİNİZ YAPILDI\n\n"
              "Ürün grupları (grub): %8 → %10, 3 kayıt\n"
              "Ürün grupları (grub): %18 → %20, 0 kayıt\n"
              "Ürünler (urunler): %8 → %10, 1240 kayıt\n"
              "Ürünler (urunler): %18 → %20, 1 kayıt\n\n"
              "Veritabanı: C:\\MARKET\\MARKET.mdb\n"
              "Değiştirilmeyen 1.207 kayıt kaldı: kdv değerleri 8 ya da 18'e benziyor ama başka türlü yazılmış "
              "(\"08\", \" 8\", \"8.0\" gibi). Hangileri olduğunu menüdeki \"Önizleme (değiştirmeden kontrol)\" "
              "listeler.");

    // None left, or none counted: no line for them.
    for (std::optional<long> none : {std::optional<long>(0), std::optional<long>()}) {
        // When leftbehind is zero or empty, only the database lines follow the message, after one
        // more newline.
        after.leftbehind = none;
        EXPECT_EQ(app::endbox(done, "", after).text, app::resultmessage(done) + "\n" + after.databaselines);
    }

    TempDir dir;
    const auto failed = report(Outcome::notconnected, {}, 0, "bağlanılamadı");
    // With a failed connection and a missing file, the database lines come between the message and
    // the question, which stays last.
    const app::EndBox offer = app::endbox(failed, dir.file("yok.dll"), after);
    EXPECT_EQ(offer.text, app::resultmessage(failed) + "\n\n" + after.databaselines + "\n\n" + texts::createquestion);
    EXPECT_TRUE(offer.offerscreate);
}

// The headless lines are read by scripts: the window's wording leaves them be.
TEST(ResultBox, LeavesTheHeadlessLinesAsTheyAre) {
    // Headless lines keep "->" and "satır" for scripts, and the summary is just the title.
    auto r = report(Outcome::done, {rows(3), rows(0), rows(12), rows(1)});
    EXPECT_EQ(r.line(0), "grub 8 -> 10: 3 satır");
    EXPECT_EQ(r.summary(), "İŞLEMİNİZ YAPILDI");
}

// A step whose commit may or may not have been made has a word of its own, the
// summary sends the owner to --check, and the exit status says so.
TEST(ResultBox, HeadlessLinesOfAnUnknownOutcome) {
    // Index 2 is the unknown step: its text, which spans two lines, is joined with a blank, and
    // the summary names that step and points to --check.
    auto r = report(Outcome::commitunknown, {rows(3), rows(1), unknown("hat\nkoptu"), error("Çalıştırılmadı")});
    EXPECT_EQ(r.line(2), "urunler 8 -> 10: sonucu bilinmiyor: hat koptu");
    EXPECT_EQ(r.line(3), "urunler 18 -> 20: hata: Çalıştırılmadı");
    EXPECT_EQ(r.summary(),
              "hata: urunler 8 -> 10 adımının sonucu bilinmiyor: bağlantı, değişiklik onaylanırken "
              "koptu; veritabanında ne olduğuna --check ile bakın");
    EXPECT_EQ(r.exitstatus(), exitoutcomeunknown);
    // changed() here adds up the known row counts, 3 + 1 = 4; the unknown step and the failed step
    // add nothing.
    EXPECT_EQ(r.changed(), 4);
    // A step whose outcome is unknown counts as run, so noneran is false even when every other
    // step failed.
    EXPECT_FALSE(report(Outcome::commitunknown, {error("a"), unknown("b"), error("c"), error("d")}).noneran());
}

}  // namespace
}  // namespace hizlikdv::testing
