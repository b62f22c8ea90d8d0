// The engine ends a step's transaction by itself: SQLite rolls the whole
// transaction back after a trigger's RAISE(ROLLBACK) and after a full disk. The
// steps after it must still run each whole or not at all, in a transaction of
// its own, and the report must say what the database holds. The reference is the
// sqlite3 shell running the same four statements, each between BEGIN and COMMIT
// and given up at its first error, on a copy of the same file in the same room.
#include "app/rates.h"
#include "faults/frontends.h"
#include "support/keptlines.h"
#include "support/rowname.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>

#ifndef HIZLIKDV_SQLITE3
#error "HIZLIKDV_SQLITE3 names the sqlite3 shell"
#endif

extern char** environ;

namespace hizlikdv::testing {
namespace {

// A small file system of its own, so that a disk can be full without filling
// the machine's: a tmpfs mounted on folder, holding the database made by sql
// and a filler that leaves room bytes free. Unmounted when it goes.
class FullDisk {
public:
    FullDisk(const std::string& folder, const std::string& sql, std::size_t room) : folder_(folder) {
        if (mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=512k") != 0)
            throw std::runtime_error("mount tmpfs: " + std::string(std::strerror(errno)));
        sqliteexec(folder + "/dukkan.db", sql);
        struct statvfs disk {};
        if (statvfs(folder.c_str(), &disk) != 0) throw std::runtime_error("statvfs");
        std::size_t free = static_cast<std::size_t>(disk.f_bavail) * disk.f_frsize;
        if (free <= room) throw std::runtime_error("the shop fills the disk already");
        writefile(folder + "/dolgu", std::string(free - room, 'x'));
    }
    ~FullDisk() { umount2(folder_.c_str(), MNT_DETACH); }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    std::string folder_;
};

// The sqlite3 shell on file: each step's statement between BEGIN and COMMIT,
// one shell per step, which gives up at the first error (-bail) and so leaves
// a step whole or not at all. True for each step that it committed.
std::vector<bool> shellsteps(const std::string& file) {
    std::vector<bool> committed;
    for (std::size_t step = 0; step < rates::stepcount; ++step) {
        std::string script = "BEGIN; " + rates::statement(step) + "; COMMIT;";
        std::vector<std::string> args = {HIZLIKDV_SQLITE3, "-bail", file, script};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        // Its errors are the case's own, told by the program's report.
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&quiet);
        if (spawned != 0) throw std::runtime_error("cannot start the sqlite3 shell");
        int status = 0;
        waitpid(pid, &status, 0);
        committed.push_back(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    return committed;
}

const std::string plaingrub =
    "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
    "INSERT INTO grub (ad, kdv) VALUES ('a', '8'), ('b', '18'), ('c', '8');";
const std::string plainurunler =
    "CREATE TABLE urunler (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
    "INSERT INTO urunler (ad, kdv) VALUES ('elma', '8'), ('armut', '18'), ('erik', '8'), ('ayva', '18');";
// grub's rows of 8 are big enough that their change needs more room on the disk
// than the filler leaves; its one row of 18 fits.
const std::string biggrub =
    "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 250) "
    "INSERT INTO grub (ad, kdv) SELECT hex(zeroblob(500)), '8' FROM n;"
    "INSERT INTO grub (ad, kdv) VALUES ('b', '18');";

// The engine rolls the whole transaction back when a step reaches table's rows of from.
std::string rollbacktrigger(const std::string& table, const std::string& from) {
    return "CREATE TRIGGER gerial BEFORE UPDATE ON " + table + " WHEN OLD.kdv = '" + from +
           "' BEGIN SELECT RAISE(ROLLBACK, 'islem geri alindi'); END;";
}
// A step that fails halfway: urunler's second row of 8 is refused after the
// first has changed (FAIL keeps that first change in the statement).
const std::string halfwayurunler =
    "CREATE TRIGGER yarida BEFORE UPDATE ON urunler WHEN OLD.id = 3 BEGIN SELECT RAISE(FAIL, 'erik reddedildi'); "
    "END;";

struct EngineCase {
    std::string name;
    std::string sql;
    std::optional<std::size_t> room;  // a full disk with this many bytes free; else a plain folder
    std::vector<std::string> lines;   // all that --apply prints
};

void PrintTo(const EngineCase& row, std::ostream* out) { *out << row.name; }

const std::string somefailed = "hata: bazı adımlar yapılamadı; yapılan adımların değişiklikleri veritabanında kaldı";
const std::string diskfull = "[SQLite]database or disk is full (13)";

std::vector<EngineCase> enginecases() {
    return {
        {"RollbackTriggerOnTheFirstStep",
         plaingrub + plainurunler + rollbacktrigger("grub", "8"),
         std::nullopt,
         {"grub 8 -> 10: hata: [SQLite]islem geri alindi (19)", "grub 18 -> 20: 1 satır", "urunler 8 -> 10: 2 satır",
          "urunler 18 -> 20: 2 satır", somefailed}},
        {"RollbackTriggerThenAStepThatFailsHalfway",
         plaingrub + plainurunler + rollbacktrigger("grub", "8") + halfwayurunler,
         std::nullopt,
         {"grub 8 -> 10: hata: [SQLite]islem geri alindi (19)", "grub 18 -> 20: 1 satır",
          "urunler 8 -> 10: hata: [SQLite]erik reddedildi (19)", "urunler 18 -> 20: 2 satır", somefailed}},
        {"RollbackTriggerOnTheThirdStep",
         plaingrub + plainurunler + rollbacktrigger("urunler", "8"),
         std::nullopt,
         {"grub 8 -> 10: 2 satır", "grub 18 -> 20: 1 satır", "urunler 8 -> 10: hata: [SQLite]islem geri alindi (19)",
          "urunler 18 -> 20: 2 satır", somefailed}},
        {"DiskFullOnTheFirstStep",
         biggrub + plainurunler,
         40 * 1024,
         {"grub 8 -> 10: hata: " + diskfull, "grub 18 -> 20: 1 satır", "urunler 8 -> 10: 2 satır",
          "urunler 18 -> 20: 2 satır", somefailed}},
        {"DiskFullThenAStepThatFailsHalfway",
         biggrub + plainurunler + halfwayurunler,
         40 * 1024,
         {"grub 8 -> 10: hata: " + diskfull, "grub 18 -> 20: 1 satır",
          "urunler 8 -> 10: hata: [SQLite]erik reddedildi (19)", "urunler 18 -> 20: 2 satır", somefailed}},
    };
}

class EngineRollsBack : public FaultTest<::testing::TestWithParam<EngineCase>> {
protected:
    // A world for one reader of the same shop: a folder, on a full disk of its
    // own when the case has one; gives the database file.
    std::string shop(const std::string& name) {
        const EngineCase& c = GetParam();
        std::string folder = world(name);
        if (c.room)
            disks.push_back(std::make_unique<FullDisk>(folder, c.sql, *c.room));
        else
            sqliteexec(folder + "/dukkan.db", c.sql);
        return folder + "/dukkan.db";
    }

    std::vector<std::unique_ptr<FullDisk>> disks;
};

TEST_P(EngineRollsBack, LaterStepsStillRunWholeOrNotAtAllAsInTheShell) {
    const EngineCase& c = GetParam();
    if (c.room && geteuid() != 0) GTEST_SKIP() << "a full disk needs a tmpfs of its own, which only root can mount";
    std::string windowdb = shop("window"), headlessdb = shop("headless"), shelldb = shop("shell");
    // Beside the worlds: a settings file on a full disk would take its room.
    std::string windowsettings = dir.file("pencere.dll"), headlesssettings = dir.file("PELTA.dll");
    // No copy of the database first: on the full disk there is no room for one,
    // and these cases are about the engine's own rollback, not the copy.
    writesettings(windowsettings, {{"veritabani", "1"}, {"ip", windowdb}, {"yedek", "0"}});
    writesettings(headlesssettings, {{"veritabani", "1"}, {"ip", headlessdb}, {"yedek", "0"}});

    std::vector<bool> shell = shellsteps(shelldb);
    Seen seen = runboth(windowsettings, headlesssettings, Order::oneafteranother);

    const std::vector<std::string> lines = withoutkept(seen.lines());
    EXPECT_EQ(lines, c.lines);
    expectreport(seen, 1, c.lines.front());
    ASSERT_GE(lines.size(), rates::stepcount);
    for (std::size_t step = 0; step < rates::stepcount; ++step)
        EXPECT_EQ(lines[step].find(": hata: ") == std::string::npos, shell[step]) << lines[step];
    EXPECT_EQ(dumpdb(headlessdb), dumpdb(shelldb));
    EXPECT_EQ(dumpdb(windowdb), dumpdb(shelldb));
    EXPECT_EQ(seen.closing().text.find("Hiçbir kayıt değiştirilmedi"), std::string::npos) << seen.closing().text;
}

INSTANTIATE_TEST_SUITE_P(Faults, EngineRollsBack, ::testing::ValuesIn(enginecases()), hizlikdv::testing::RowName());

}  // namespace
}  // namespace hizlikdv::testing
