// Database files that the change cannot work on, through the window's click and
// the headless --apply. A world is a folder with a settings file and what it
// names as the database.
#include "app/rates.h"
#include "database/connection.h"
#include "faults/frontends.h"
#include "faults/shop.h"
#include "support/rowname.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace hizlikdv::testing {
namespace {

const std::string jetpassword = "JetSifresi-7Q";
const std::vector<std::string> passwords = {jetpassword, connection::defaultjetpassword};

// A settings file that names a database file; the folder and its settings file
// make one front end's world. Without the copy of the database file before the
// change: a broken or locked file would stop the copy first (the window asks
// whether to go on, the headless run stops), and these cases are about what the
// change itself meets; the copy's own cases are the session's and the backup's.
std::string settingsfor(const std::string& folder, const std::string& ip) {
    std::string path = folder + "/PELTA.dll";
    writesettings(path, {{"veritabani", "1"}, {"ip", ip}, {"jetsifre", jetpassword}, {"yedek", "0"}});
    return path;
}

class SqliteFaults : public FaultTest<> {};

// What a database file case makes in a world's folder; it gives the ip setting.
struct FileCase {
    std::string name;
    std::function<std::string(const std::string& folder)> make;
    int status;
    std::function<std::string(const std::string& ip)> reason;
    bool asks;  // a database file that cannot be opened: the Jet question comes first
};

void PrintTo(const FileCase& row, std::ostream* out) { *out << row.name; }

const std::string notafile =
    "Veritabanına bağlanılamadı: Veritabanı yolu bir dosya değil (aygıt, FIFO, soket ya da sistem dosyası): ";

// A listening UNIX socket at path, left there when the descriptor goes.
void unixsocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    bool bound = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) close(fd);
    if (!bound) throw std::runtime_error("socket " + path);
}

std::vector<FileCase> filecases() {
    auto fixed = [](const std::string& text) { return [text](const std::string&) { return text; }; };
    auto named = [](const std::string& lead) { return [lead](const std::string& ip) { return lead + ip; }; };
    const std::string accessdriver = "Microsoft Access Driver (*.mdb, *.accdb)";
    return {
        // Without the SQLite header a file is taken for an Access database; Linux has no driver for it.
        {"NoDatabaseAtAll",
         [](const std::string& f) {
             writefile(f + "/dukkan.db", randombytes(4096));
             return f + "/dukkan.db";
         },
         2, fixed(accessdriver), true},
        {"EmptyFile",
         [](const std::string& f) {
             writefile(f + "/dukkan.db", "");
             return f + "/dukkan.db";
         },
         2, fixed(accessdriver), true},
        {"SqliteHeaderThenGarbage",
         [](const std::string& f) {
             writefile(f + "/dukkan.db", std::string("SQLite format 3\0", 16) + randombytes(4080));
             return f + "/dukkan.db";
         },
         1, fixed("grub 8 -> 10: hata: [SQLite]file is not a database"), false},
        {"FolderInPlaceOfTheFile",
         [](const std::string& f) {
             std::filesystem::create_directory(f + "/dukkan.db");
             return f + "/dukkan.db";
         },
         2, named("Veritabanına bağlanılamadı: Veritabanı yolu bir dosya değil, klasör: "), true},
        {"MissingFile", [](const std::string& f) { return f + "/dukkan.db"; }, 2,
         named("Veritabanına bağlanılamadı: Veritabanı dosyası bulunamadı: "), true},
        {"MissingFolder", [](const std::string& f) { return f + "/yok/dukkan.db"; }, 2,
         named("Veritabanına bağlanılamadı: Veritabanının klasörü bulunamadı: "), true},
        // Not one of these is opened: a FIFO would wait for a writer, a device or a
        // file of the system's own may never end.
        {"Fifo",
         [](const std::string& f) {
             if (mkfifo((f + "/dukkan.db").c_str(), 0600) != 0) throw std::runtime_error("mkfifo");
             return f + "/dukkan.db";
         },
         2, named(notafile), true},
        {"Socket",
         [](const std::string& f) {
             unixsocket(f + "/dukkan.db");
             return f + "/dukkan.db";
         },
         2, named(notafile), true},
        {"DevZero", [](const std::string&) { return std::string("/dev/zero"); }, 2, named(notafile), true},
        {"ProcFile", [](const std::string&) { return std::string("/proc/self/status"); }, 2, named(notafile), true},
        {"LinkToADevice",
         [](const std::string& f) {
             std::filesystem::create_symlink("/dev/zero", f + "/dukkan.db");
             return f + "/dukkan.db";
         },
         2, named(notafile), true},
        {"FileWithoutTheTables",
         [](const std::string& f) {
             sqliteexec(f + "/dukkan.db",
                        "CREATE TABLE musteri (id INTEGER PRIMARY KEY, kdv TEXT);"
                        "INSERT INTO musteri (kdv) VALUES ('8'), ('18');");
             return f + "/dukkan.db";
         },
         1, fixed("grub 8 -> 10: hata: [SQLite]no such table: grub"), false},
    };
}

class DatabaseFile : public SqliteFaults, public ::testing::WithParamInterface<FileCase> {};

// Nothing changes, so both front ends meet the fault in the same world.
TEST_P(DatabaseFile, FailsClearlyAndChangesNothing) {
    const FileCase& c = GetParam();
    std::string folder = world("world");
    std::string ip = c.make(folder);
    std::string settings = settingsfor(folder, ip);
    auto before = snapshot(folder);

    Seen seen = runboth(settings, settings, Order::oneafteranother);

    expectreport(seen, c.status, c.reason(ip));
    if (c.asks) expectjetquestion(seen);
    expectnothingchanged(seen);
    if (c.status == 1) {
        EXPECT_EQ(seen.lines().back(), "hata: hiçbir adım yapılamadı; hiçbir kayıt değiştirilmedi");
    }
    EXPECT_EQ(snapshot(folder), before);
    expectnosecret(seen, passwords);
}

INSTANTIATE_TEST_SUITE_P(Faults, DatabaseFile, ::testing::ValuesIn(filecases()), hizlikdv::testing::RowName());

// Root writes to read-only files, so this case means something only for an
// ordinary user; scripts/test runs it once more as the user nobody.
TEST_F(SqliteFaults, ReadOnlyFileChangesNothing) {
    if (geteuid() == 0) GTEST_SKIP() << "root writes to read-only files; scripts/test runs this as user nobody";
    std::string folder = world("world");
    std::string db = folder + "/dukkan.db";
    makeshop(db);
    std::filesystem::permissions(db, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
    std::string settings = settingsfor(folder, db);
    auto before = snapshot(folder);

    Seen seen = runboth(settings, settings, Order::oneafteranother);

    expectreport(seen, 1, "grub 8 -> 10: hata: [SQLite]attempt to write a readonly database");
    EXPECT_EQ(seen.lines().back(), "hata: hiçbir adım yapılamadı; hiçbir kayıt değiştirilmedi");
    EXPECT_EQ(seen.closing().text.rfind("İŞLEM YAPILAMADI", 0), 0u) << seen.closing().text;
    EXPECT_EQ(snapshot(folder), before);
    expectnosecret(seen, passwords);
}

// Another program in the middle of its work on urunler, in transactions that it
// holds open for a while and then rolls back: a write holds the database's lock
// from the start, a read only keeps a writer from making its changes last. A
// process of its own, since SQLite's locks are between processes.
class OtherProgram {
public:
    OtherProgram(const std::vector<std::string>& files, const std::string& sql, unsigned seconds) {
        int ready[2], stop[2];
        if (pipe(ready) != 0 || pipe(stop) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            close(ready[0]);
            close(stop[1]);
            hold(files, sql, seconds, ready[1], stop[0]);
        }
        close(ready[1]);
        close(stop[0]);
        stop_ = stop[1];
        char answer = 0;
        if (read(ready[0], &answer, 1) != 1 || answer != 'r') throw std::runtime_error("the other program failed");
        close(ready[0]);
    }
    ~OtherProgram() {
        close(stop_);  // ends it early when the test ends first
        waitpid(pid_, nullptr, 0);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

private:
    [[noreturn]] static void hold(const std::vector<std::string>& files, const std::string& sql, unsigned seconds,
                                  int ready, int stop) {
        std::vector<sqlite3*> open;
        char answer = 'r';
        for (const auto& file : files) {
            sqlite3* db = nullptr;
            if (sqlite3_open(file.c_str(), &db) != SQLITE_OK ||
                sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
                answer = 'e';
            open.push_back(db);
        }
        if (write(ready, &answer, 1) != 1) _exit(1);
        pollfd wait{stop, POLLIN, 0};
        poll(&wait, 1, static_cast<int>(seconds * 1000));
        for (sqlite3* db : open) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
        }
        _exit(0);
    }

    pid_t pid_ = -1;
    int stop_ = -1;
};

struct LockCase {
    std::string name;
    std::string sql;  // what the other program runs in its transaction
};

void PrintTo(const LockCase& row, std::ostream* out) { *out << row.name; }

class OtherProgramsLock : public SqliteFaults, public ::testing::WithParamInterface<LockCase> {};

// On the database-file path nothing sets the command timeout, so its default of
// 30 s bounds each step's wait for the lock, whether the other program writes
// (the statement waits) or reads (the statement runs, its commit waits). The
// other program holds its lock for 36 s: the first step gives up after its 30 s
// and fails, the second waits past the release and runs, and so do the rest. A
// step that waited longer than the timeout would still be waiting at the release
// and run; one that did not wait would fail.
TEST_P(OtherProgramsLock, BoundsEachStepByTheCommandTimeout) {
    std::string windowfolder = world("window"), headlessfolder = world("headless");
    std::string windowdb = windowfolder + "/dukkan.db", headlessdb = headlessfolder + "/dukkan.db";
    std::string shelldb = world("shell") + "/dukkan.db";
    for (const auto& db : {windowdb, headlessdb, shelldb}) makeshop(db);
    // The steps that ran, by the sqlite3 shell.
    sqliteshell(shelldb, rates::statement(1) + ";" + rates::statement(2) + ";" + rates::statement(3) + ";");
    std::string windowsettings = settingsfor(windowfolder, windowdb);
    std::string headlesssettings = settingsfor(headlessfolder, headlessdb);

    Seen seen;
    {
        OtherProgram other({windowdb, headlessdb}, GetParam().sql, 36);
        seen = runboth(windowsettings, headlesssettings, Order::together, {platform::answer::yes}, 150);
    }

    expectreport(seen, 1, "grub 8 -> 10: hata: [SQLite]database is locked");
    const std::vector<std::string> ran = {"grub 18 -> 20: 1 satır", "urunler 8 -> 10: 1 satır",
                                          "urunler 18 -> 20: 2 satır"};
    for (const auto& line : ran) {
        EXPECT_NE(seen.printed.find(line + "\n"), std::string::npos) << seen.printed;
        EXPECT_NE(seen.closing().text.find(Seen::windowline(line) + "\n"), std::string::npos) << seen.closing().text;
    }
    EXPECT_EQ(seen.lines().back(),
              "hata: bazı adımlar yapılamadı; yapılan adımların değişiklikleri veritabanında kaldı");
    // The first step's rows keep their 8, the others changed, the other program's
    // rolled-back change left no trace.
    EXPECT_EQ(dumpdb(windowdb), dumpdb(shelldb));
    EXPECT_EQ(dumpdb(headlessdb), dumpdb(shelldb));
    expectnosecret(seen, passwords);
}

INSTANTIATE_TEST_SUITE_P(SqliteFaults, OtherProgramsLock,
                         ::testing::Values(LockCase{"Writing",
                                                    "BEGIN IMMEDIATE; UPDATE urunler SET fiyat = fiyat + 1000"},
                                           LockCase{"Reading", "BEGIN; SELECT COUNT(*) FROM urunler"}),
                         hizlikdv::testing::RowName());

}  // namespace
}  // namespace hizlikdv::testing
