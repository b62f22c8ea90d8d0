// The change on a real database server: PostgreSQL through psqlODBC, named by
// the setting odbc. The settings take the SQL Server path of opendatabase (client
// cursors, a command timeout of 5 s), whose string the setting replaces, and the
// statements run as the click runs them. What the window and --apply make of the
// report is what the user sees.
#include "app/resultbox.h"
#include "app/vatchange.h"
#include "database/adodb.h"
#include "database/connection.h"
#include "database/connstring.h"
#include "faults/frontends.h"
#include "faults/postgres.h"
#include "support/keptlines.h"
#include "support/rowname.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

namespace hizlikdv::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Settings that reach the server through the setting odbc alone.
std::string settingsfor(const TempDir& dir, const std::string& odbc) {
    std::string path = dir.file("PELTA.dll");
    writesettings(path, {{"veritabani", "2"}, {"odbc", odbc}});
    return path;
}

// The change on the server, and what each front end shows of its report: the
// window its closing box, --apply its lines and exit status.
Seen runon(const std::string& odbc, const std::string& what) {
    Deadline deadline(120);
    TempDir dir;
    ayarmodul::NamedFile settings(settingsfor(dir, odbc));
    ScriptedUi ui;
    freshstart();
    Clock::time_point start = Clock::now();
    vatchange::Report report = vatchange::run(ui, settings);
    Seen seen;
    seen.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const app::EndBox box = app::endbox(report, settings.build());
    seen.boxes.push_back({box.text, box.style, std::nullopt});
    for (const auto& line : report.lines()) seen.printed += line + "\n";
    seen.printed += report.summary() + "\n";
    seen.status = report.exitstatus();
    freshstart();
    std::cout << "[ case     ] " << what << "\n";
    show(seen);
    return seen;
}

std::string tables(const std::string& type, const std::string& values) {
    std::string sql;
    for (const char* table : {"grub", "urunler"})
        sql += std::string("CREATE TABLE ") + table + " (id serial PRIMARY KEY, ad text, kdv " + type +
               ", fiyat numeric(8,2));" + "INSERT INTO " + table + " (ad, kdv, fiyat) SELECT 'mal ' || v, v, 12.5 " +
               "FROM (VALUES " + values + ") AS t(v);";
    return sql;
}

class PgFaults : public PgServerTest {
protected:
    std::vector<std::string> passwords(std::initializer_list<std::string> more = {}) const {
        std::vector<std::string> all = {database::keywordvalue(database::parseodbc(*server), "PWD")};
        all.insert(all.end(), more);
        return all;
    }
};

// ---- the rates, by the database's own comparison of the column with '8' ----

struct ColumnCase {
    std::string name;
    std::string type;
    std::string values;  // SQL rows of VALUES, the same in both tables
    std::string before;  // the kdv column as read back, one value a line
    std::string after;
    std::vector<std::string> lines;
};

void PrintTo(const ColumnCase& row, std::ostream* out) { *out << row.name; }

const ColumnCase columncases[] = {
    {"Text",
     "text",
     "('8'), ('18'), ('08'), (' 8'), ('8 '), ('10'), (NULL)",
     "8\n18\n08\n 8\n8 \n10\nNULL\n",
     "10\n20\n08\n 8\n8 \n10\nNULL\n",
     {"grub 8 -> 10: 1 satır", "grub 18 -> 20: 1 satır", "urunler 8 -> 10: 1 satır", "urunler 18 -> 20: 1 satır"}},
    // The literal '8' becomes the integer 8.
    {"Integer",
     "integer",
     "(8), (18), (80), (10), (NULL)",
     "8\n18\n80\n10\nNULL\n",
     "10\n20\n80\n10\nNULL\n",
     {"grub 8 -> 10: 1 satır", "grub 18 -> 20: 1 satır", "urunler 8 -> 10: 1 satır", "urunler 18 -> 20: 1 satır"}},
    // Fixed-width text: the padding blanks do not count in the comparison.
    {"FixedWidthText",
     "char(3)",
     "('8'), ('18'), (' 8'), ('8  ')",
     "8  \n18 \n 8 \n8  \n",
     "10 \n20 \n 8 \n10 \n",
     {"grub 8 -> 10: 2 satır", "grub 18 -> 20: 1 satır", "urunler 8 -> 10: 2 satır", "urunler 18 -> 20: 1 satır"}},
    {"Numeric",
     "numeric(5,2)",
     "(8), (18), (18.00), (8.5)",
     "8\n18\n18\n8.5\n",
     "10\n20\n20\n8.5\n",
     {"grub 8 -> 10: 1 satır", "grub 18 -> 20: 2 satır", "urunler 8 -> 10: 1 satır", "urunler 18 -> 20: 2 satır"}},
};

class PgKdvColumn : public PgFaults, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(PgKdvColumn, ChangesTheRowsThatTheDatabaseFindsEqual) {
    const ColumnCase& c = GetParam();
    PgDatabase db(*server);
    const std::string& odbc = db.connectionstring();
    pgexec(odbc, tables(c.type, c.values));
    ASSERT_EQ(pgcolumn(odbc, "grub", "kdv"), c.before);
    std::string rest = pgdump(odbc, "kdv");

    Seen seen = runon(odbc, c.name);

    expectreport(seen, 0, "İŞLEMİNİZ YAPILDI");
    EXPECT_EQ(withoutkept(seen.lines()),
              (std::vector<std::string>{c.lines[0], c.lines[1], c.lines[2], c.lines[3], "İŞLEMİNİZ YAPILDI"}));
    EXPECT_EQ(pgcolumn(odbc, "grub", "kdv"), c.after);
    EXPECT_EQ(pgcolumn(odbc, "urunler", "kdv"), c.after);
    EXPECT_EQ(pgdump(odbc, "kdv"), rest);
    expectnosecret(seen, passwords());
}

INSTANTIATE_TEST_SUITE_P(Postgres, PgKdvColumn, ::testing::ValuesIn(columncases), hizlikdv::testing::RowName());

// ---- each step whole or nothing ----

struct StepCase {
    std::string name;
    std::string sql;  // after tables("text", "('8'), ('8'), ('18')")
    std::vector<std::string> lines;
    int status;
    std::string grub, urunler;  // kdv afterwards
};

void PrintTo(const StepCase& row, std::ostream* out) { *out << row.name; }

const StepCase stepcases[] = {
    // The server undoes the failed statement itself, and then refuses every
    // statement of the transaction until it is rolled back: the steps after it
    // run only because it was.
    {"FailingTriggerOnTheSecondRow",
     "CREATE FUNCTION ikinci() RETURNS trigger AS $$ BEGIN IF OLD.id = 2 THEN "
     "RAISE EXCEPTION 'ikinci satir reddedildi'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;"
     "CREATE TRIGGER ikinci BEFORE UPDATE ON grub FOR EACH ROW EXECUTE FUNCTION ikinci();",
     {"grub 8 -> 10: hata: ", "grub 18 -> 20: 1 satır", "urunler 8 -> 10: 2 satır", "urunler 18 -> 20: 1 satır",
      "hata: bazı adımlar yapılamadı; yapılan adımların değişiklikleri veritabanında kaldı"},
     1,
     "8\n8\n20\n",
     "10\n10\n20\n"},
    {"ViewWithAnInsteadOfTrigger",
     "ALTER TABLE urunler RENAME TO urunkayit;"
     "CREATE VIEW urunler AS SELECT id, ad, kdv FROM urunkayit;"
     "CREATE FUNCTION urunyaz() RETURNS trigger AS $$ BEGIN "
     "UPDATE urunkayit SET kdv = NEW.kdv WHERE id = OLD.id; RETURN NEW; END $$ LANGUAGE plpgsql;"
     "CREATE TRIGGER urunyaz INSTEAD OF UPDATE ON urunler FOR EACH ROW EXECUTE FUNCTION urunyaz();",
     {"grub 8 -> 10: 2 satır", "grub 18 -> 20: 1 satır", "urunler 8 -> 10: 2 satır", "urunler 18 -> 20: 1 satır",
      "İŞLEMİNİZ YAPILDI"},
     0,
     "10\n10\n20\n",
     "10\n10\n20\n"},
};

class PgSteps : public PgFaults, public ::testing::WithParamInterface<StepCase> {};

TEST_P(PgSteps, AreWholeOrNothing) {
    const StepCase& c = GetParam();
    PgDatabase db(*server);
    const std::string& odbc = db.connectionstring();
    pgexec(odbc, tables("text", "('8'), ('8'), ('18')") + c.sql);

    Seen seen = runon(odbc, c.name);

    EXPECT_EQ(seen.status, c.status) << seen.printed;
    std::vector<std::string> lines = withoutkept(seen.lines());
    ASSERT_EQ(lines.size(), c.lines.size()) << seen.printed;
    for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << lines[i];
    EXPECT_EQ(pgcolumn(odbc, "grub", "kdv"), c.grub);
    EXPECT_EQ(pgcolumn(odbc, "urunler", "kdv"), c.urunler);
}

INSTANTIATE_TEST_SUITE_P(Postgres, PgSteps, ::testing::ValuesIn(stepcases), hizlikdv::testing::RowName());

// ---- faults ----

const std::string shop = "('8'), ('18'), ('10')";

TEST_F(PgFaults, WrongPasswordFailsWithTheServersTextAndNoPassword) {
    PgDatabase db(*server);
    pgexec(db.connectionstring(), tables("text", shop));
    std::string before = pgdump(db.connectionstring());
    const std::string wrong = "YanlisSifre-3T";

    Seen seen = runon(withkeyword(db.connectionstring(), "PWD", wrong), "WrongPassword");

    expectreport(seen, 2, "Veritabanına bağlanılamadı: ");
    expectreport(seen, 2, "password authentication failed for user \"hizlikdv\"");
    expectnothingchanged(seen);
    EXPECT_EQ(pgdump(db.connectionstring()), before);
    expectnosecret(seen, passwords({wrong}));
}

TEST_F(PgFaults, ServerStoppedBeforeTheClickChangesNothing) {
    PrivateServer own;
    pgexec(own.connectionstring(), tables("text", shop));
    std::string before = pgdump(own.connectionstring());
    own.stop();

    Seen seen = runon(own.connectionstring(), "ServerStoppedBeforeTheClick");

    expectreport(seen, 2, "Veritabanına bağlanılamadı: ");
    // libpq's own words, in the shop's language.
    expectreport(seen, 2, "Bağlantı reddedildi");
    expectnothingchanged(seen);
    own.start();
    EXPECT_EQ(pgdump(own.connectionstring()), before);
    expectnosecret(seen, {database::keywordvalue(database::parseodbc(own.connectionstring()), "PWD")});
}

// Another session that holds urunler in an open transaction: the session of the
// change waits on its first statement on urunler.
class Locker {
public:
    explicit Locker(const std::string& odbc) {
        session_.connectionstring(odbc);
        session_.open();
        session_.execute("BEGIN; LOCK TABLE urunler IN ACCESS EXCLUSIVE MODE");
    }
    // True once another session waits for a lock (within seconds).
    bool someonewaits(int seconds) {
        for (Clock::time_point end = Clock::now() + std::chrono::seconds(seconds); Clock::now() < end;) {
            database::Recordset waiting;
            waiting.open("SELECT count(*) FROM pg_locks WHERE NOT granted", session_);
            if (waiting.field(0).number() > 0) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    void release() { session_.execute("ROLLBACK"); }

private:
    database::Connection session_;
};

// The server stops after the two statements on grub have committed, while the
// first one on urunler waits for a lock: the changes to grub stay, the steps on
// urunler fail, and the report says which.
TEST_F(PgFaults, ServerStoppedBetweenStatementsKeepsTheEarlierChanges) {
    PrivateServer own;
    const std::string& odbc = own.connectionstring();
    pgexec(odbc, tables("text", shop));
    std::string grubafter = "10\n20\n10\n", urunlerbefore = pgcolumn(odbc, "urunler", "kdv");
    std::string rest = pgdump(odbc, "kdv");

    Locker locker(odbc);
    std::atomic<bool> waited{false};
    std::thread stopper([&] {
        waited = locker.someonewaits(4);  // within the command timeout of 5 s
        own.stop();
    });
    Seen seen = runon(odbc, "ServerStoppedBetweenStatements");
    stopper.join();
    EXPECT_TRUE(waited) << "the third statement never waited for the lock";

    expectreport(seen, 1, "grub 8 -> 10: 1 satır");
    std::vector<std::string> lines = withoutkept(seen.lines());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[1], "grub 18 -> 20: 1 satır");
    EXPECT_EQ(lines[2].rfind("urunler 8 -> 10: hata: ", 0), 0u) << lines[2];
    EXPECT_NE(lines[2].find("terminating connection due to administrator command"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3].rfind("urunler 18 -> 20: hata: ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4], "hata: bazı adımlar yapılamadı; yapılan adımların değişiklikleri veritabanında kaldı");
    EXPECT_EQ(seen.closing().text.rfind("İŞLEM TAMAMLANAMADI", 0), 0u) << seen.closing().text;

    own.start();
    EXPECT_EQ(pgcolumn(odbc, "grub", "kdv"), grubafter);
    EXPECT_EQ(pgcolumn(odbc, "urunler", "kdv"), urunlerbefore);
    EXPECT_EQ(pgdump(odbc, "kdv"), rest);
    expectnosecret(seen, {database::keywordvalue(database::parseodbc(odbc), "PWD")});
}

// Each statement on urunler gives up after the command timeout of 5 s, and the
// lock is held to the end: none of their rows changes.
TEST_F(PgFaults, TableLockedPastTheCommandTimeoutFailsItsStatements) {
    PgDatabase db(*server);
    const std::string& odbc = db.connectionstring();
    pgexec(odbc, tables("text", shop));
    std::string urunlerbefore = pgcolumn(odbc, "urunler", "kdv");
    std::string rest = pgdump(odbc, "kdv");

    Seen seen;
    {
        Locker locker(odbc);
        seen = runon(odbc, "TableLockedPastTheCommandTimeout");
        locker.release();
    }

    const std::string timeout = "canceling statement due to statement timeout";
    expectreport(seen, 1, "urunler 8 -> 10: hata: ERROR: " + timeout);
    expectreport(seen, 1, "urunler 18 -> 20: hata: ERROR: " + timeout);
    std::vector<std::string> lines = withoutkept(seen.lines());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "grub 8 -> 10: 1 satır");
    EXPECT_EQ(lines[1], "grub 18 -> 20: 1 satır");
    EXPECT_EQ(lines[4], "hata: bazı adımlar yapılamadı; yapılan adımların değişiklikleri veritabanında kaldı");
    EXPECT_EQ(pgcolumn(odbc, "grub", "kdv"), "10\n20\n10\n");
    EXPECT_EQ(pgcolumn(odbc, "urunler", "kdv"), urunlerbefore);
    EXPECT_EQ(pgdump(odbc, "kdv"), rest);
    expectnosecret(seen, passwords());
}

}  // namespace
}  // namespace hizlikdv::testing
