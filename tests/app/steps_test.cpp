// Each step of the change whole or nothing, and counts that are true, on real
// SQLite files made from SQL; and the runner that carries a change off the
// asking thread and can be cancelled from it.
#include "app/runner.h"
#include "app/vatchange.h"

#include "support/freshstart.h"
#include "support/keptlines.h"
#include "support/rowname.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

namespace hizlikdv::testing {
namespace {

const std::string plainurunler =
    "CREATE TABLE urunler (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
    "INSERT INTO urunler (ad, kdv) VALUES ('elma', '8'), ('armut', '18');";

struct StepCase {
    std::string name;
    std::string sql;                 // the shop
    std::vector<std::string> lines;  // each line of the report starts so
    int status;
    std::vector<std::string> grub, urunler;  // kdv afterwards
};

void PrintTo(const StepCase& row, std::ostream* out) { *out << row.name; }

std::vector<StepCase> stepcases() {
    return {
        // The trigger refuses the second row after the first has changed: the
        // step's transaction takes the first change back.
        {"FailTriggerOnTheSecondRow",
         "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
         "INSERT INTO grub (ad, kdv) VALUES ('a', '8'), ('b', '8'), ('c', '18');"
         "CREATE TRIGGER ikinci BEFORE UPDATE ON grub WHEN OLD.id = 2 BEGIN SELECT RAISE(FAIL, 'ikinci satır "
         "reddedildi'); END;" +
             plainurunler,
         {"grub 8 -> 10: hata: [SQLite]ikinci satır reddedildi", "grub 18 -> 20: 1 satır", "urunler 8 -> 10: 1 satır",
          "urunler 18 -> 20: 1 satır",
          "hata: bazı adımlar yapılamadı; yapılan adımların değişiklikleri veritabanında kaldı"},
         1,
         {"text:8", "text:8", "text:20"},
         {"text:10", "text:20"}},
        // ON CONFLICT FAIL keeps the rows that a statement changed before the
        // conflict; the transaction does not.
        {"UniqueOnConflictFailOnTheSecondRow",
         "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT, UNIQUE (ad, kdv) ON CONFLICT FAIL);"
         "INSERT INTO grub (ad, kdv) VALUES ('a', '8'), ('b', '8'), ('b', '10');" +
             plainurunler,
         {"grub 8 -> 10: hata: [SQLite]UNIQUE constraint failed: grub.ad, grub.kdv", "grub 18 -> 20: 0 satır",
          "urunler 8 -> 10: 1 satır", "urunler 18 -> 20: 1 satır", "hata: bazı adımlar"},
         1,
         {"text:8", "text:8", "text:10"},
         {"text:10", "text:20"}},
        // SQLite counts no row changed through an INSTEAD OF trigger.
        {"ViewWithAnInsteadOfTrigger",
         "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
         "INSERT INTO grub (ad, kdv) VALUES ('a', '8');"
         "CREATE TABLE urunkayit (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
         "INSERT INTO urunkayit (ad, kdv) VALUES ('elma', '8'), ('armut', '8'), ('erik', '18'), ('kiraz', '10');"
         "CREATE VIEW urunler AS SELECT id, ad, kdv FROM urunkayit;"
         "CREATE TRIGGER urunyaz INSTEAD OF UPDATE ON urunler BEGIN "
         "UPDATE urunkayit SET kdv = NEW.kdv WHERE id = OLD.id; END;",
         {"grub 8 -> 10: 1 satır", "grub 18 -> 20: 0 satır", "urunler 8 -> 10: 2 satır", "urunler 18 -> 20: 1 satır",
          "İŞLEMİNİZ YAPILDI"},
         0,
         {"text:10"},
         {"text:10", "text:10", "text:20", "text:10"}},
        // A view whose trigger changes nothing changes nothing: no count of rows
        // that the trigger left as they were.
        {"ViewWhoseTriggerChangesNothing",
         "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
         "CREATE TABLE urunkayit (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
         "INSERT INTO urunkayit (ad, kdv) VALUES ('elma', '8');"
         "CREATE VIEW urunler AS SELECT id, ad, kdv FROM urunkayit;"
         "CREATE TRIGGER urunyaz INSTEAD OF UPDATE ON urunler BEGIN SELECT RAISE(IGNORE); END;",
         {"grub 8 -> 10: 0 satır", "grub 18 -> 20: 0 satır", "urunler 8 -> 10: 0 satır", "urunler 18 -> 20: 0 satır",
          "İŞLEMİNİZ YAPILDI"},
         0,
         {},
         {"text:8"}},
    };
}

class Steps : public ::testing::TestWithParam<StepCase> {
protected:
    void SetUp() override { freshstart(); }
    void TearDown() override { freshstart(); }

    TempDir dir;
    std::string db = dir.file("dukkan.db");
    std::string settingspath = dir.file("PELTA.dll");
};

TEST_P(Steps, AreWholeOrNothingAndCountTrue) {
    const StepCase& c = GetParam();
    sqliteexec(db, c.sql);
    writesettings(settingspath, {{"veritabani", "1"}, {"ip", db}});
    ScriptedUi ui;
    ayarmodul::NamedFile settings(settingspath);

    vatchange::Report report = vatchange::run(ui, settings);

    std::vector<std::string> lines = withoutkept(report.lines());
    lines.push_back(report.summary());
    ASSERT_EQ(lines.size(), c.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << lines[i];
    EXPECT_EQ(report.exitstatus(), c.status);
    EXPECT_EQ(kdvcolumn(db, "grub"), c.grub);
    EXPECT_EQ(kdvcolumn(db, "urunler"), c.urunler);
}

INSTANTIATE_TEST_SUITE_P(Shops, Steps, ::testing::ValuesIn(stepcases()), hizlikdv::testing::RowName());

// ---- the runner ----

// A trigger that keeps a step busy for minutes: the statement ends only when
// it is cancelled (or, if the cancel fails, long after the test has failed).
std::string slow(const std::string& table) {
    return "CREATE TRIGGER yavas AFTER UPDATE ON " + table +
           " BEGIN SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
           "WHERE x < 4000000000) SELECT x FROM c); END;";
}

class Recorder : public runner::Listener {
public:
    void stepended(std::size_t step, const vatchange::StepResult& result) override {
        std::lock_guard guard(lock);
        lines.push_back(vatchange::stepline(step, result));
    }
    void finished() override {
        std::lock_guard guard(lock);
        done = true;
    }
    std::mutex lock;
    std::vector<std::string> lines;
    bool done = false;
};

class Runner : public Steps {};

TEST_F(Runner, CancelFromAnotherThreadRollsTheRunningStepBack) {
    sqliteexec(db,
               "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
               "INSERT INTO grub (ad, kdv) VALUES ('a', '8'), ('b', '18');" +
                   plainurunler + slow("urunler"));
    writesettings(settingspath, {{"veritabani", "1"}, {"ip", db}});
    ScriptedUi ui;
    ayarmodul::NamedFile settings(settingspath);
    Recorder recorder;
    runner::Runner run(ui, settings, recorder);
    run.start();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (run.status().step != std::optional<std::size_t>(2) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(run.status().step, std::optional<std::size_t>(2)) << "step 3 never ran";
    // Said again until the run ends: the first may come before the driver has the statement.
    auto finished = [&] {
        std::lock_guard guard(recorder.lock);
        return recorder.done;
    };
    for (deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         !finished() && std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(std::chrono::milliseconds(20)))
        run.cancel();

    vatchange::Report report = run.wait();
    EXPECT_EQ(report.outcome, vatchange::Outcome::interrupted);
    EXPECT_EQ(report.exitstatus(), 3);
    EXPECT_EQ(withoutkept(report.lines()),
              (std::vector<std::string>{"grub 8 -> 10: 1 satır", "grub 18 -> 20: 1 satır"}));
    EXPECT_EQ(recorder.lines, withoutkept(report.lines()));
    // The steps that ended are in the journal, which the report names.
    EXPECT_FALSE(report.journal.empty());
    EXPECT_EQ(journalsbeside(settingspath), std::vector<std::filesystem::path>{report.journal});
    EXPECT_TRUE(recorder.done);
    EXPECT_EQ(report.summary(), "kesildi: urunler 8 -> 10 geri alındı; sonraki adımlar çalışmadı");
    EXPECT_EQ(kdvcolumn(db, "grub"), (std::vector<std::string>{"text:10", "text:20"}));
    EXPECT_EQ(kdvcolumn(db, "urunler"), (std::vector<std::string>{"text:8", "text:18"}));
}

TEST_F(Runner, CancelBeforeTheFirstStepChangesNothing) {
    sqliteexec(db,
               "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
               "INSERT INTO grub (ad, kdv) VALUES ('a', '8');" +
                   plainurunler);
    writesettings(settingspath, {{"veritabani", "1"}, {"ip", db}});
    ScriptedUi ui;
    ayarmodul::NamedFile settings(settingspath);
    Recorder recorder;
    runner::Runner run(ui, settings, recorder);
    run.cancel();
    run.start();
    vatchange::Report report = run.wait();
    EXPECT_EQ(report.exitstatus(), 3);
    EXPECT_TRUE(report.lines().empty());
    EXPECT_EQ(report.summary(), "kesildi: grub 8 -> 10 ve sonraki adımlar çalışmadı");
    EXPECT_EQ(kdvcolumn(db, "grub"), std::vector<std::string>{"text:8"});
}

}  // namespace
}  // namespace hizlikdv::testing
