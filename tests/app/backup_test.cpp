// The copy of a database file made before the change: real SQLite files through
// the real driver, while another connection reads or writes; the name it takes;
// the access it grants; a folder that takes no file and a disk that fills up;
// and the lock-file rule of Access, with plain files in place of the driver,
// which cannot run here.
#include "app/backup.h"

#include "database/connectionsettings.h"
#include "platform/codepage.h"
#include "platform/diskspace.h"
#include "platform/fspath.h"
#include "platform/clock.h"
#include "support/rowname.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <set>
#include <stdexcept>

namespace hizlikdv::testing {
namespace {

namespace fs = std::filesystem;
using app::backup::Outcome;

const platform::LocalTime morning{2026, 12, 13, 8, 15, 42};

// The free room that a case gives: as much as asked, whatever the disk has.
std::error_code plentyofroom(const fs::path&, std::uintmax_t& bytes) {
    bytes = std::numeric_limits<std::uintmax_t>::max() / 2;
    return {};
}

std::set<std::string> namesin(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(platform::utf8path(entry.path().filename()));
    return names;
}

std::string text(const fs::path& path) { return platform::utf8path(path); }

// A path under folder as the tests hand paths to the drivers: '/' between the
// parts, which under Wine the host's drivers read as the only separator.
fs::path under(const fs::path& folder, const std::string& name) { return platform::fspath(text(folder) + "/" + name); }

// ---- the name of the copy ----

struct NameCase {
    const char* name;
    const char* file;
    platform::LocalTime when;
    int number;
    const char* copy;
};

class BackupName : public ::testing::TestWithParam<NameCase> {};

TEST_P(BackupName, SitsBesideTheFileWithTheDateBeforeTheExtension) {
    const NameCase& c = GetParam();
    const fs::path folder = platform::fspath("klasör");
    EXPECT_EQ(text(app::backup::copyname(folder / platform::fspath(c.file), c.when, c.number)),
              text(folder / platform::fspath(c.copy)));
}

const NameCase namecases[] = {
    {"Sqlite", "dukkan.db", morning, 1, "dukkan.yedek-2026-12-13-0815.db"},
    {"SecondInTheSameMinute", "dukkan.db", morning, 2, "dukkan.yedek-2026-12-13-0815-2.db"},
    {"TenthInTheSameMinute", "dukkan.db", morning, 10, "dukkan.yedek-2026-12-13-0815-10.db"},
    {"OneDigitPartsArePadded", "dukkan.mdb", {2027, 1, 5, 7, 3, 0}, 1, "dukkan.yedek-2027-01-05-0703.mdb"},
    {"Midnight", "dukkan.accdb", {2026, 12, 31, 0, 0, 59}, 1, "dukkan.yedek-2026-12-31-0000.accdb"},
    {"TurkishLettersAndBlanks", "Dükkân Verisi.accdb", morning, 1, "Dükkân Verisi.yedek-2026-12-13-0815.accdb"},
    {"OnlyTheLastDotIsTheExtension", "veri.2026.db", morning, 1, "veri.2026.yedek-2026-12-13-0815.db"},
    {"NoExtension", "dukkan", morning, 1, "dukkan.yedek-2026-12-13-0815"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BackupName, ::testing::ValuesIn(namecases), RowName());

// ---- SQLite: through the program's own connection ----

class SqliteBackup : public ::testing::Test {
protected:
    void SetUp() override {
        makeshopdb(db, {"'8'", "'18'", "NULL", "' 8'"}, {"'18'", "8", "'20'"});
        // Enough rows for the copy to take many pages, blobs and an index among them.
        sqliteexec(db,
                   "CREATE TABLE resim (id INTEGER PRIMARY KEY, ad TEXT, veri BLOB);"
                   "CREATE INDEX resim_ad ON resim (ad);"
                   "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                   "INSERT INTO resim (ad, veri) SELECT 'Ürün ' || i || ' çğış''ÖÜ', randomblob(200) FROM n;");
    }

    database::Connection open(const std::string& file) {
        database::Connection connection;
        connection.connectionstring(database::jetstring(file, ""));
        connection.open();
        return connection;
    }

    app::backup::Result make(const platform::LocalTime& when = morning) {
        database::Connection connection = open(db);
        return app::backup::make(connection, platform::fspath(db), when);
    }

    TempDir dir;
    std::string db = dir.file("dukkan.db");
};

// The copy opens as a database of its own and holds every row, made while
// another program's connection holds a read transaction on the file.
TEST_F(SqliteBackup, CopyHoldsTheSameRowsWhileAnotherConnectionReads) {
    database::Connection reader = open(db);
    reader.begintrans();
    database::Recordset rows;
    rows.open("SELECT ad FROM resim ORDER BY id", reader);
    ASSERT_FALSE(rows.eof());
    const std::string before = dumpdb(db);

    app::backup::Result result = make();
    ASSERT_TRUE(result.made()) << result.reason;
    EXPECT_EQ(result.outcome, Outcome::made);
    EXPECT_TRUE(result.reason.empty()) << result.reason;
    EXPECT_EQ(text(result.path), dir.file("dukkan.yedek-2026-12-13-0815.db"));
    EXPECT_EQ(dumpdb(text(result.path)), before);
    rows.close();
    reader.rollbacktrans();
    // The copy is a database of its own: no journal or log of it is left beside it.
    EXPECT_EQ(namesin(dir.path()), (std::set<std::string>{"dukkan.db", "dukkan.yedek-2026-12-13-0815.db"}));
    database::Connection copy = open(text(result.path));
    database::Recordset count;
    count.open("SELECT COUNT(*) FROM resim", copy);
    EXPECT_EQ(count.field(0).number(), 2000);
}

// The copy is one committed state of the database: a change that another
// connection has made but not committed is not in it.
TEST_F(SqliteBackup, CopyLeavesOutAnotherConnectionsUncommittedChange) {
    const std::string before = dumpdb(db);
    database::Connection writer = open(db);
    writer.begintrans();
    EXPECT_EQ(writer.execute("UPDATE urunler SET kdv = '20' WHERE kdv = '18'"), 1);
    app::backup::Result result = make();
    writer.rollbacktrans();
    ASSERT_TRUE(result.made()) << result.reason;
    EXPECT_EQ(dumpdb(text(result.path)), before);
}

// A database in write-ahead-log mode, whose last committed change is still in
// its log while the program's connection holds it open: a copy of the file
// alone would miss the change; the copy made through the connection holds it.
TEST_F(SqliteBackup, CopyHoldsTheChangesThatOnlyTheLogHolds) {
    sqliteexec(db, "PRAGMA journal_mode = WAL;");
    database::Connection connection = open(db);
    sqliteexec(db, "UPDATE urunler SET ad = 'günlükte' WHERE id = 2;");
    const std::string after = dumpdb(db);
    ASSERT_GT(fs::file_size(platform::fspath(db + "-wal")), 0u);
    // The file alone, without its log, still holds the row as it was.
    fs::copy_file(platform::fspath(db), dir.path() / "yalniz-dosya.db");
    ASSERT_NE(dumpdb(dir.file("yalniz-dosya.db")), after);
    fs::remove(dir.path() / "yalniz-dosya.db");

    app::backup::Result result = app::backup::make(connection, platform::fspath(db), morning);
    ASSERT_TRUE(result.made()) << result.reason;
    EXPECT_EQ(dumpdb(text(result.path)), after);
}

// A name that is taken, by a file or a folder, is left as it is: the copy
// takes the next number.
TEST_F(SqliteBackup, TakenNamesAreLeftAndTheNextNumberIsTaken) {
    writefile(dir.file("dukkan.yedek-2026-12-13-0815.db"), "önceki yedek");
    fs::create_directory(dir.path() / "dukkan.yedek-2026-12-13-0815-2.db");
    app::backup::Result result = make();
    ASSERT_TRUE(result.made()) << result.reason;
    EXPECT_EQ(text(result.path), dir.file("dukkan.yedek-2026-12-13-0815-3.db"));
    EXPECT_EQ(readfile(dir.file("dukkan.yedek-2026-12-13-0815.db")), "önceki yedek");
    EXPECT_EQ(dumpdb(text(result.path)), dumpdb(db));
    // A copy made a minute later needs no number.
    EXPECT_EQ(text(make({2026, 12, 13, 8, 16, 0}).path), dir.file("dukkan.yedek-2026-12-13-0816.db"));
}

// A folder whose name holds a quote, which the statement's literal must double,
// and Turkish letters. Under Wine the host's SQLite driver, reached through
// Wine's odbc32, does not open a file whose path holds letters outside ASCII,
// so there the name keeps to the quote.
#ifdef _WIN32
const char* const quotedfolder = "O'Neil";
#else
const char* const quotedfolder = "O'Neil Dükkân";
#endif

TEST_F(SqliteBackup, PathWithAQuoteIsQuotedInTheStatement) {
    const fs::path folder = under(dir.path(), quotedfolder);
    fs::create_directory(folder);
    const std::string inside = text(under(folder, "dukkan.db"));
    fs::copy_file(platform::fspath(db), platform::fspath(inside));
    database::Connection connection = open(inside);
    app::backup::Result result = app::backup::make(connection, platform::fspath(inside), morning);
    ASSERT_TRUE(result.made()) << result.reason;
    EXPECT_EQ(text(result.path), text(under(folder, "dukkan.yedek-2026-12-13-0815.db")));
    EXPECT_EQ(dumpdb(text(result.path)), dumpdb(db));
}

// Too little room: no copy is begun, and the reason names the folder.
TEST_F(SqliteBackup, TooLittleRoomMakesNoCopy) {
    database::Connection connection = open(db);
    const std::uintmax_t size = fs::file_size(platform::fspath(db));
    app::backup::Result result =
        app::backup::make(connection, platform::fspath(db), morning, [&](const fs::path&, std::uintmax_t& bytes) {
            bytes = size;  // the file would fit, with no margin for the change
            return std::error_code();
        });
    EXPECT_EQ(result.outcome, Outcome::nospace);
    EXPECT_EQ(result.path, dir.path());
    EXPECT_NE(result.reason.find("Yedek için yer yok: " + text(dir.path())), std::string::npos) << result.reason;
    EXPECT_EQ(namesin(dir.path()), std::set<std::string>{"dukkan.db"});
}

// A folder that takes no new file: no copy, and the reason says where and why.
// As root (and on Windows, which ignores a folder's read-only mark) files are
// written all the same: scripts/test runs this as user nobody too.
TEST_F(SqliteBackup, ReadOnlyFolderIsSkippedWithTheReason) {
    const fs::path folder = under(dir.path(), "salt okunur");
    fs::create_directory(folder);
    const std::string inside = text(under(folder, "dukkan.db"));
    fs::copy_file(platform::fspath(db), platform::fspath(inside));
    database::Connection connection = open(inside);
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (std::ofstream(folder / "deneme")) {
        fs::remove(folder / "deneme");
        fs::permissions(folder, fs::perms::owner_all);
        GTEST_SKIP() << "this user writes into read-only folders (root does; Windows ignores a folder's read-only "
                        "mark); scripts/test runs this as user nobody";
    }
    app::backup::Result result = app::backup::make(connection, platform::fspath(inside), morning);
    fs::permissions(folder, fs::perms::owner_all);
    EXPECT_EQ(result.outcome, Outcome::cannotwrite);
    EXPECT_EQ(text(result.path), text(under(folder, "dukkan.yedek-2026-12-13-0815.db")));
    EXPECT_EQ(result.reason.rfind("Yedek alınamadı: " + text(folder) + " klasörüne yedek dosyası yazılamıyor", 0), 0u)
        << result.reason;
    EXPECT_NE(result.reason.find("yazma izni yok"), std::string::npos) << result.reason;
    EXPECT_EQ(namesin(folder), std::set<std::string>{"dukkan.db"});
}

// A connection that is not open makes no copy; the reason says why.
TEST_F(SqliteBackup, ClosedConnectionMakesNoCopy) {
    database::Connection closed;
    app::backup::Result result = app::backup::make(closed, platform::fspath(db), morning);
    EXPECT_EQ(result.outcome, Outcome::failed);
    EXPECT_EQ(result.reason.rfind("Yedek alınamadı: ", 0), 0u) << result.reason;
    EXPECT_EQ(namesin(dir.path()), std::set<std::string>{"dukkan.db"});
}

#ifndef _WIN32

// The copy of a database that only its owner may read is no more open, whatever
// the umask would give a new file.
TEST_F(SqliteBackup, CopyGrantsNoMoreAccessThanTheDatabase) {
    int minute = 0;
    for (mode_t mode : {mode_t{0600}, mode_t{0640}}) {
        ASSERT_EQ(::chmod(db.c_str(), mode), 0);
        const mode_t mask = ::umask(0);
        app::backup::Result result = make({2026, 12, 13, 8, ++minute, 0});
        ::umask(mask);
        ASSERT_TRUE(result.made()) << result.reason;
        struct stat copy {};
        ASSERT_EQ(::stat(text(result.path).c_str(), &copy), 0);
        EXPECT_EQ(copy.st_mode & 0777, mode) << std::oct << mode;
    }
}

// A small disk of its own: a tmpfs, which only root can mount, with the
// database on it and room for the database once, but not for its copy.
class SmallDisk {
public:
    explicit SmallDisk(const fs::path& folder) : folder_(folder) {
        fs::create_directory(folder_);
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=1m") != 0)
            throw std::runtime_error("mount tmpfs: " + std::string(std::strerror(errno)));
    }
    ~SmallDisk() { ::umount2(folder_.c_str(), MNT_DETACH); }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

private:
    fs::path folder_;
};

// The disk fills up while the copy is written (the room was misjudged, or
// another program wrote): the part that was written goes, for SQLite and for
// the plain copy alike, and the reason says why and where. Judged by the
// disk's real figure, the copy is not begun at all.
TEST_F(SqliteBackup, FullDiskLeavesNoPartOfTheCopy) {
    if (::geteuid() != 0) GTEST_SKIP() << "a full disk needs a tmpfs of its own, which only root can mount";
    const fs::path folder = under(dir.path(), "disk");
    SmallDisk disk(folder);
    const std::string small = text(under(folder, "dukkan.db"));
    sqliteexec(small,
               "CREATE TABLE dolgu (id INTEGER PRIMARY KEY, veri BLOB);"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
               "INSERT INTO dolgu (veri) SELECT randomblob(1000) FROM n;");
    const std::string before = dumpdb(small);
    database::Connection connection = open(small);

    app::backup::Result judged = app::backup::make(connection, platform::fspath(small), morning);
    EXPECT_EQ(judged.outcome, Outcome::nospace) << judged.reason;
    EXPECT_NE(judged.reason.find(text(folder)), std::string::npos) << judged.reason;

    app::backup::Result vacuumed = app::backup::make(connection, platform::fspath(small), morning, plentyofroom);
    EXPECT_EQ(vacuumed.outcome, Outcome::failed) << vacuumed.reason;
    EXPECT_EQ(text(vacuumed.path), text(under(folder, "dukkan.yedek-2026-12-13-0815.db")));
    EXPECT_EQ(vacuumed.reason.rfind("Yedek alınamadı: " + text(vacuumed.path) + "\n", 0), 0u) << vacuumed.reason;
    EXPECT_NE(vacuumed.reason.find("Yarım kalan yedek dosyası silindi."), std::string::npos) << vacuumed.reason;
    EXPECT_EQ(namesin(folder), std::set<std::string>{"dukkan.db"});

    app::backup::Result copied = app::backup::copyfile(platform::fspath(small), morning, 1, plentyofroom);
    EXPECT_EQ(copied.outcome, Outcome::failed) << copied.reason;
    EXPECT_NE(copied.reason.find("Diskte yer kalmadı."), std::string::npos) << copied.reason;
    EXPECT_EQ(namesin(folder), std::set<std::string>{"dukkan.db"});
    EXPECT_EQ(dumpdb(small), before);
}

#endif

// ---- Access: a plain copy, unless the lock file shows another user ----

// An entry of a lock file as Jet writes it: the computer's name and the user's,
// each in 32 bytes of the ANSI code page, padded with NULs.
std::string lockentry(const std::string& computer, const std::string& user) {
    std::string entry = platform::toansi(computer);
    entry.resize(32, '\0');
    std::string name = platform::toansi(user);
    name.resize(32, '\0');
    return entry + name;
}

struct LockCase {
    const char* name;
    const char* database;
    const char* lockfile;  // nullptr: none
    std::string lockbytes;
    bool copied;
    const char* users;  // the users that the reason lists
};

class AccessBackup : public ::testing::TestWithParam<LockCase> {
protected:
    TempDir dir;
};

// The program's own connection holds one entry of the lock file.
TEST_P(AccessBackup, CopiesOnlyWhenTheLockFileShowsNoOtherUser) {
    const LockCase& c = GetParam();
    const std::string file = dir.file(c.database);
    std::string bytes = "\x00\x01\x00\x00Standard Jet DB";
    bytes += std::string(5000, '\x7f') + std::string("\0\r\n\xff", 4);
    writefile(file, bytes);
    if (c.lockfile) writefile(dir.file(c.lockfile), c.lockbytes);
    const std::set<std::string> before = namesin(dir.path());

    app::backup::Result result = app::backup::copyfile(platform::fspath(file), morning, 1, plentyofroom);
    if (c.copied) {
        ASSERT_EQ(result.outcome, Outcome::made) << result.reason;
        EXPECT_EQ(readfile(text(result.path)), bytes);
        EXPECT_EQ(text(result.path),
                  dir.file("dukkan.yedek-2026-12-13-0815" + fs::path(c.database).extension().string()));
        return;
    }
    EXPECT_EQ(result.outcome, Outcome::inuse);
    EXPECT_EQ(text(result.path), dir.file(c.lockfile));
    EXPECT_EQ(result.reason.rfind("Yedek alınmadı: veritabanı başka bir kullanıcıda da açık görünüyor. Kilit dosyası " +
                                      dir.file(c.lockfile) + " şunları gösteriyor: " + c.users + ".\n",
                                  0),
              0u)
        << result.reason;
    EXPECT_EQ(namesin(dir.path()), before);
    EXPECT_EQ(readfile(file), bytes);
}

const LockCase lockcases[] = {
    {"NoLockFile", "dukkan.mdb", nullptr, "", true, ""},
    {"OnlyTheProgramsOwnEntry", "dukkan.mdb", "dukkan.ldb", lockentry("KASA1", "Admin"), true, ""},
    {"EmptyLockFile", "dukkan.mdb", "dukkan.ldb", "", true, ""},
    {"EntryPaddedWithBlanksAndAClearedSlot", "dukkan.mdb", "dukkan.ldb",
     "KASA1" + std::string(27, ' ') + "Admin" + std::string(27, ' ') + std::string(64, '\0'), true, ""},
    {"AnotherUser", "dukkan.mdb", "dukkan.ldb", lockentry("KASA1", "Admin") + lockentry("KASA2", "Admin"), false,
     "KASA1 (Admin), KASA2 (Admin)"},
    {"AnotherUserOfAnAccdb", "dukkan.accdb", "dukkan.laccdb",
     lockentry("KASA1", "Admin") + lockentry("MÜDÜR-PC", "Şükrü"), false, "KASA1 (Admin), MÜDÜR-PC (Şükrü)"},
    {"AnEntryCutShort", "dukkan.mdb", "dukkan.ldb", lockentry("KASA1", "Admin") + "KASA2", false,
     "KASA1 (Admin), KASA2"},
};

INSTANTIATE_TEST_SUITE_P(Cases, AccessBackup, ::testing::ValuesIn(lockcases), RowName());

// The room is asked first; too little of it makes no copy.
TEST(AccessBackupRoom, TooLittleRoomMakesNoCopy) {
    TempDir dir;
    writefile(dir.file("dukkan.mdb"), std::string(4096, 'j'));
    app::backup::Result result = app::backup::copyfile(platform::fspath(dir.file("dukkan.mdb")), morning, 1,
                                                       [](const fs::path&, std::uintmax_t& bytes) {
                                                           bytes = 5 * 1024 * 1024;
                                                           return std::error_code();
                                                       });
    EXPECT_EQ(result.outcome, Outcome::nospace);
    EXPECT_EQ(result.reason,
              "Yedek için yer yok: " + text(dir.path()) + " klasörünün diskinde 5 MB boş, yedek için 9 MB gerekiyor.");
    EXPECT_EQ(namesin(dir.path()), std::set<std::string>{"dukkan.mdb"});
}

// ---- the setting, and which databases get a copy ----

struct SettingCase {
    const char* name;
    Settings keys;
    bool wanted;
};

class BackupSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(BackupSetting, DecidesWhetherACopyIsMade) {
    TempDir dir;
    const std::string file = dir.file("PELTA.dll");
    writesettings(file, GetParam().keys);
    database::ConnectionSettings settings = database::readsettings(ayarmodul::NamedFile(file));
    EXPECT_EQ(app::backup::wanted(settings), GetParam().wanted);
}

const SettingCase settingcases[] = {
    {"NoKey", {{"veritabani", "1"}, {"ip", "C:\\dukkan.mdb"}}, true},
    {"Empty", {{"veritabani", "1"}, {"yedek", ""}}, true},
    {"One", {{"veritabani", "1"}, {"yedek", "1"}}, true},
    {"Zero", {{"veritabani", "1"}, {"yedek", "0"}}, false},
    {"ZeroWithBlanks", {{"veritabani", "1"}, {"yedek", "  0  "}}, false},
    {"NotANumber", {{"veritabani", "1"}, {"yedek", "hayır"}}, true},
    {"Server", {{"veritabani", "2"}, {"sqladi", "MERKEZ"}}, false},
    {"OdbcString", {{"veritabani", "1"}, {"odbc", "DSN=dukkan"}}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, BackupSetting, ::testing::ValuesIn(settingcases), RowName());

// ---- the system's figures ----

TEST(BackupSystem, FreeSpaceOfAFolderAndOfNone) {
    TempDir dir;
    std::uintmax_t bytes = 0;
    EXPECT_FALSE(platform::freespace(text(dir.path()), bytes));
    EXPECT_GT(bytes, 0u);
    bytes = 7;
    EXPECT_TRUE(platform::freespace(text(dir.path() / "yok" / "hiç"), bytes));
    EXPECT_EQ(bytes, 7u);
}

// The clock's local time, as the C library gives it just before and after.
TEST(BackupSystem, LocalTimeIsTheClocksOwn) {
    auto parts = [](std::time_t at) {
        std::tm local = *std::localtime(&at);
        return platform::LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                   local.tm_hour,        local.tm_min,     0};
    };
    auto same = [](const platform::LocalTime& a, const platform::LocalTime& b) {
        return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute;
    };
    const platform::LocalTime before = parts(std::time(nullptr));
    const platform::LocalTime now = platform::localnow();
    const platform::LocalTime after = parts(std::time(nullptr));
    EXPECT_TRUE(same(now, before) || same(now, after))
        << now.year << "-" << now.month << "-" << now.day << " " << now.hour << ":" << now.minute;
}

}  // namespace
}  // namespace hizlikdv::testing
