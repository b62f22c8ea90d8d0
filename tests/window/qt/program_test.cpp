// The Linux program itself, started as a shell starts it: --apply interrupted by
// a signal, a report that cannot be written, a progress line on a terminal, no
// display; and every exit status where the user reads about it.
#include "app/headless.h"

#include "support/keptlines.h"
#include "support/rowname.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef HIZLIKDV_PROGRAM
#error "HIZLIKDV_PROGRAM must name the program under test"
#endif

namespace hizlikdv::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Where the child's standard output goes.
enum class Output { pipe, devfull, closedpipe, closed };

// The program in a child process. Its standard output goes where asked, its
// standard error to a pipe or, with terminal, to a pseudo-terminal; both are
// read as they come, so that a test can wait for a line before it acts.
class Program {
public:
    Program(const std::vector<std::string>& arguments, Output output = Output::pipe, bool terminal = false,
            bool display = true) {
        int out[2] = {-1, -1}, err[2] = {-1, -1};
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        if (terminal) {
            if (openpty(&err[0], &err[1], nullptr, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        } else if (pipe(err) != 0) {
            throw std::runtime_error("pipe");
        }
        if (output == Output::closedpipe) close(out[0]), out[0] = -1;
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) child(arguments, output, display, out, err);
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~Program() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        for (int fd : {out_, err_})
            if (fd >= 0) close(fd);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Reads until the output (or the error) holds text; false past the deadline.
    bool waitfor(const std::string& text, bool error = false, int seconds = 60) {
        auto deadline = Clock::now() + std::chrono::seconds(seconds);
        const std::string& seen = error ? err : out;
        while (seen.find(text) == std::string::npos) {
            if (Clock::now() >= deadline || !readsome(deadline)) return seen.find(text) != std::string::npos;
        }
        return true;
    }
    void signal(int number) { kill(pid_, number); }

    // Reads to the end and waits; the exit status, or 128 + the signal that ended
    // it. A child still there at the deadline is killed and gives -1.
    int finish(int seconds = 60) {
        auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (readsome(deadline)) {
        }
        int status = 0;
        while (waitpid(pid_, &status, WNOHANG) == 0) {
            if (Clock::now() >= deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
                pid_ = -1;
                return -1;
            }
            poll(nullptr, 0, 10);
        }
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    std::string out, err;

private:
    [[noreturn]] static void child(const std::vector<std::string>& arguments, Output output, bool display,
                                   int (&out)[2], int (&err)[2]) {
        if (out[0] >= 0) close(out[0]);
        close(err[0]);
        switch (output) {
        case Output::pipe:
        case Output::closedpipe: dup2(out[1], 1); break;
        case Output::devfull: {
            int full = open("/dev/full", O_WRONLY);
            dup2(full, 1);
            close(full);
            break;
        }
        case Output::closed: close(1); break;
        }
        if (out[1] != 1) close(out[1]);
        dup2(err[1], 2);
        close(err[1]);
        if (!display) {
            unsetenv("DISPLAY");
            unsetenv("WAYLAND_DISPLAY");
            unsetenv("QT_QPA_PLATFORM");
        }
        std::vector<char*> argv = {const_cast<char*>(HIZLIKDV_PROGRAM)};
        for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(HIZLIKDV_PROGRAM, argv.data());
        _exit(127);
    }

    // One read from whichever stream has something; false when both ended or the
    // deadline passed.
    bool readsome(Clock::time_point deadline) {
        pollfd fds[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        if (fds[0].fd < 0 && fds[1].fd < 0) return false;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || poll(fds, 2, static_cast<int>(left)) <= 0) return false;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents == 0) continue;
            int& fd = i == 0 ? out_ : err_;
            char buffer[4096];
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n > 0) {
                (i == 0 ? out : err).append(buffer, static_cast<std::size_t>(n));
            } else {
                close(fd);  // the end, or a terminal whose other side has gone (EIO)
                fd = -1;
            }
        }
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1, err_ = -1;
};

const std::string shop =
    "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
    "INSERT INTO grub (ad, kdv) VALUES ('a', '8'), ('b', '18');"
    "CREATE TABLE urunler (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
    "INSERT INTO urunler (ad, kdv) VALUES ('elma', '8'), ('armut', '18');";

// A trigger that keeps the step that makes kdv newvalue in table busy for
// minutes, unless it is cancelled: the step that a signal will meet.
std::string slow(const std::string& table, const std::string& newvalue) {
    return "CREATE TRIGGER yavas AFTER UPDATE ON " + table + " WHEN NEW.kdv = '" + newvalue +
           "' BEGIN SELECT count(*) FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c "
           "WHERE x < 4000000000) SELECT x FROM c); END;";
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { writesettings(settings, {{"veritabani", "1"}, {"ip", db}}); }
    std::vector<std::string> apply() const { return {"--apply", "--settings", settings}; }

    TempDir dir;
    std::string db = dir.file("dukkan.db");
    std::string settings = dir.file("PELTA.dll");
};

struct InterruptCase {
    std::string name;
    std::string slowstep;  // the trigger that makes one step slow
    std::string running;   // its name, which the progress line shows while it runs
    int signal;
    std::vector<std::string> lines;  // all that --apply printed
    std::vector<std::string> grub, urunler;
};

void PrintTo(const InterruptCase& row, std::ostream* out) { *out << row.name; }

class Interrupted : public ProgramTest, public ::testing::WithParamInterface<InterruptCase> {};

// The signal comes while the slow step runs, as its progress line on the
// terminal tells: the steps that ended keep their change and their lines, the
// running one is rolled back and said to be, the later ones never run.
TEST_P(Interrupted, RollsTheRunningStepBackAndSaysWhatWasDone) {
    const InterruptCase& c = GetParam();
    sqliteexec(db, shop + c.slowstep);
    Program program(apply(), Output::pipe, /*terminal=*/true);
    ASSERT_TRUE(program.waitfor("\r" + c.running + ": ", /*error=*/true)) << program.out << program.err;
    program.signal(c.signal);
    int status = program.finish();

    EXPECT_EQ(status, headless::exitinterrupted) << program.out << program.err;
    // The steps that ended are in the journal, named before the last line, after
    // the copy of the database made before the change.
    const std::vector<std::filesystem::path> journals = journalsbeside(settings);
    ASSERT_EQ(journals.size(), 1u);
    std::string expected;
    for (std::size_t i = 0; i + 1 < c.lines.size(); ++i) expected += c.lines[i] + "\n";
    EXPECT_NE(program.out.find("\nyedek: " + db.substr(0, db.size() - 3) + ".yedek-"), std::string::npos)
        << program.out;
    expected += "günlük: " + journals[0].string() + " (geri almak için: hizlikdv --undo)\n" + c.lines.back() + "\n";
    EXPECT_EQ(withoutcopy(program.out), expected);
    EXPECT_EQ(kdvcolumn(db, "grub"), c.grub);
    EXPECT_EQ(kdvcolumn(db, "urunler"), c.urunler);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, Interrupted,
    ::testing::Values(InterruptCase{"SigtermInTheThirdStep",
                                    slow("urunler", "10"),
                                    "urunler 8 -> 10",
                                    SIGTERM,
                                    {"grub 8 -> 10: 1 satır", "grub 18 -> 20: 1 satır",
                                     "kesildi: urunler 8 -> 10 geri alındı; sonraki adımlar çalışmadı"},
                                    {"text:10", "text:20"},
                                    {"text:8", "text:18"}},
                      InterruptCase{
                          "SigintInTheSecondStep",
                          slow("grub", "20"),
                          "grub 18 -> 20",
                          SIGINT,
                          {"grub 8 -> 10: 1 satır", "kesildi: grub 18 -> 20 geri alındı; sonraki adımlar çalışmadı"},
                          {"text:10", "text:18"},
                          {"text:8", "text:18"}},
                      InterruptCase{"SighupInTheLastStep",
                                    slow("urunler", "20"),
                                    "urunler 18 -> 20",
                                    SIGHUP,
                                    {"grub 8 -> 10: 1 satır", "grub 18 -> 20: 1 satır", "urunler 8 -> 10: 1 satır",
                                     "kesildi: urunler 18 -> 20 geri alındı"},
                                    {"text:10", "text:20"},
                                    {"text:10", "text:18"}}),
    hizlikdv::testing::RowName());

struct OutputCase {
    std::string name;
    Output output;
    std::string message;  // on standard error
    bool changes;         // the change was made all the same
};

void PrintTo(const OutputCase& row, std::ostream* out) { *out << row.name; }

class UnwrittenReport : public ProgramTest, public ::testing::WithParamInterface<OutputCase> {};

// A report that does not reach its reader fails the run, and says so where it can.
TEST_P(UnwrittenReport, FailsTheRunAndSaysSo) {
    const OutputCase& c = GetParam();
    sqliteexec(db, shop);
    Program program(apply(), c.output);
    int status = program.finish();

    EXPECT_EQ(status, headless::exitreportlost) << program.err;
    EXPECT_NE(program.err.find(c.message), std::string::npos) << program.err;
    std::vector<std::string> grub =
        c.changes ? std::vector<std::string>{"text:10", "text:20"} : std::vector<std::string>{"text:8", "text:18"};
    EXPECT_EQ(kdvcolumn(db, "grub"), grub);
}

INSTANTIATE_TEST_SUITE_P(
    Output, UnwrittenReport,
    ::testing::Values(
        OutputCase{"DevFull", Output::devfull,
                   "rapor yazılamadı (standart çıktı kapalı ya da dolu); veritabanı değişmiş olabilir: durumunu "
                   "hizlikdv --check gösterir",
                   true},
        OutputCase{"PipeWithoutAReader", Output::closedpipe, "rapor yazılamadı", true},
        // Known before anything is done: nothing is.
        OutputCase{"Closed", Output::closed, "standart çıktı kapalı, rapor yazılamaz; hiçbir şey yapılmadı", false}),
    hizlikdv::testing::RowName());

// Another program holds the database's write lock: on a terminal the progress
// line says that the step waits for it. The lock goes when the test has seen it.
TEST_F(ProgramTest, ProgressLineOnATerminalTellsOfALockedDatabase) {
    sqliteexec(db, shop);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; UPDATE urunler SET ad = ad || '!'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    // The lock of this test process is one of another process to the program.
    Program program(apply(), Output::pipe, /*terminal=*/true);
    bool seen = program.waitfor("grub 8 -> 10: 0 sn, veritabanı kilitli, bekleniyor", /*error=*/true, 20);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    int status = program.finish();

    EXPECT_TRUE(seen) << program.err;
    EXPECT_NE(program.err.find("grub 8 -> 10: "), std::string::npos) << program.err;
    EXPECT_EQ(status, 0) << program.out << program.err;
    EXPECT_EQ(program.out.rfind("grub 8 -> 10: 1 satır\n", 0), 0u) << program.out;
}

TEST_F(ProgramTest, WithoutADisplayTheWindowlessWayIsShown) {
    Program program({}, Output::pipe, false, /*display=*/false);
    int status = program.finish();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(program.out, "");
    ASSERT_FALSE(program.err.empty());
    EXPECT_EQ(program.err.find('\n'), program.err.size() - 1) << "one line: " << program.err;
    EXPECT_NE(program.err.find("--check"), std::string::npos) << program.err;
    EXPECT_NE(program.err.find("--apply"), std::string::npos) << program.err;
}

// Every exit status of the program in --help, the guide and the README.
TEST(ExitStatuses, AreInTheHelpTheGuideAndTheReadme) {
    Program program({"--help"});
    ASSERT_EQ(program.finish(), 0);
    std::string guide = readfile(HIZLIKDV_SOURCE "/docs/kullanim.md");
    std::string readme = readfile(HIZLIKDV_SOURCE "/README.md");
    for (int status :
         {headless::exitdone, headless::exitstepfailed, headless::exitnotconnected, headless::exitinterrupted,
          headless::exitreportlost, headless::exitoutcomeunknown, headless::usageerror}) {
        std::string number = std::to_string(status);
        EXPECT_NE(program.out.find("\n  " + number + " "), std::string::npos) << number << "\n" << program.out;
        EXPECT_NE(guide.find("| `" + number + "` |"), std::string::npos) << number;
        EXPECT_NE(readme.find("`" + number + "`"), std::string::npos) << number;
    }
}

}  // namespace
}  // namespace hizlikdv::testing
