// Taking a change back from its journal, on real SQLite files through the real
// driver: the database after a change and its undo is the database before it,
// whatever the rows hold; rows changed by hand between the two are left alone.
#include "app/headless.h"

#include "support/freshstart.h"
#include "support/rowname.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace hizlikdv::testing {
namespace {

class Undo : public FreshStartTest {
protected:
    void SetUp() override {
        FreshStartTest::SetUp();
        writesettings(settingspath, {{"veritabani", "1"}, {"ip", db}, {"yedek", "0"}});
    }
    int run(std::vector<std::string> arguments) {
        out.str({});
        err.str({});
        arguments.insert(arguments.end(), {"--settings", settingspath});
        return headless::run(arguments, out, err);
    }
    // Every value of every table with its kind, so that '8' and 8 stay apart.
    std::string exactdump() {
        return dumpdb(db) + "grub:" + join(kdvcolumn(db, "grub")) + "\nurunler:" + join(kdvcolumn(db, "urunler"));
    }
    static std::string join(const std::vector<std::string>& values) {
        std::string text;
        for (const auto& value : values) text += value + "|";
        return text;
    }
    bool printed(const std::string& line) const { return out.str().find(line + "\n") != std::string::npos; }

    TempDir dir;
    std::string settingspath = dir.file("PELTA.dll");
    std::string db = dir.file("dukkan.db");
    std::ostringstream out, err;
};

// Texts, numbers, blobs, NULL, the near misses and rows already at 10 and 20
// come back exactly as they were; keys past 2^53 and with a NUL in them too.
const char* const shop =
    "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
    "CREATE TABLE urunler (id INTEGER PRIMARY KEY, barkod TEXT UNIQUE, ad TEXT, kdv, fiyat REAL, resim BLOB);"
    "INSERT INTO grub VALUES (1, 'a', '8'), (2, 'b', '18'), (3, 'c', '10'), (4, 'd', '20'), "
    "(9007199254740993, 'e', '8'), (6, 'f', ' 8'), (7, 'g', NULL), (8, 'h', '08');"
    "INSERT INTO urunler VALUES (1, 'x' || char(0) || 'y', 'çay', '8', 1.5, x'00ff'), "
    "(2, '869', 'su', '18', NULL, NULL), (3, '868', 'tuz', 18, 2.25, NULL), (4, '867', 'un', '18 ', 3, x''), "
    "(5, '866', 'şeker', '10', 4, NULL), (6, '865', 'yağ', '20', 5, NULL), (7, '864', 'pirinç', 8.0, 6, NULL), "
    "(8, '863', 'bulgur', '8', 7, NULL);";

TEST_F(Undo, RoundTripGivesTheDatabaseBack) {
    sqliteexec(db, shop);
    const std::string before = exactdump();
    ASSERT_EQ(run({"--apply"}), 0) << out.str();
    EXPECT_NE(exactdump(), before);
    EXPECT_EQ(run({"--undo"}), 0) << out.str();
    EXPECT_TRUE(printed("DEĞİŞİKLİK GERİ ALINDI")) << out.str();
    EXPECT_EQ(exactdump(), before);
    // A second undo finds nothing left and changes nothing.
    EXPECT_EQ(run({"--undo"}), 0) << out.str();
    EXPECT_NE(out.str().find("Geri alınacak bir değişiklik yok"), std::string::npos) << out.str();
    EXPECT_EQ(exactdump(), before);
}

// Rows changed, deleted or added by hand after the change: the undo sets back
// only what still holds the value that the change wrote, and says what it left.
TEST_F(Undo, HandEditsAreLeftAloneAndCounted) {
    sqliteexec(db, shop);
    ASSERT_EQ(run({"--apply"}), 0) << out.str();
    sqliteexec(db, "UPDATE grub SET kdv = '1' WHERE id = 1");
    sqliteexec(db, "DELETE FROM grub WHERE id = 2");
    sqliteexec(db, "INSERT INTO urunler (id, barkod, kdv) VALUES (9, '862', '10')");
    EXPECT_EQ(run({"--undo", "--check"}), 0) << out.str();
    EXPECT_TRUE(
        printed("grub 10 -> 8: 1 satır geri alınacak, 1 satır dokunulmadı (değeri değişmiş), 0 satır artık yok"))
        << out.str();
    EXPECT_TRUE(printed("Hiçbir kayıt değiştirilmedi (yalnızca kontrol).")) << out.str();
    EXPECT_EQ(run({"--undo"}), 0) << out.str();
    EXPECT_TRUE(printed("grub 10 -> 8: 1 satır geri alındı, 1 satır dokunulmadı (değeri değişmiş), 0 satır artık yok"))
        << out.str();
    EXPECT_TRUE(printed("grub dokunulmayan kayıt: id=1 kdv=metin '1'")) << out.str();
    EXPECT_TRUE(printed("grub 20 -> 18: 0 satır geri alındı, 0 satır dokunulmadı (değeri değişmiş), 1 satır artık yok"))
        << out.str();
    EXPECT_EQ(kdvcolumn(db, "grub"),
              (std::vector<std::string>{"text:1", "text:10", "text:20", "text: 8", "null:", "text:08", "text:8"}));
    // The row added by hand keeps its 10: the change never named it.
    EXPECT_EQ(kdvcolumn(db, "urunler").back(), "text:10");
}

// A key of two columns names its rows as exactly as one column does.
TEST_F(Undo, TwoColumnKey) {
    sqliteexec(db,
               "CREATE TABLE grub (id INTEGER PRIMARY KEY, kdv TEXT); INSERT INTO grub VALUES (1, '8');"
               "CREATE TABLE urunler (sube INTEGER, kod TEXT, kdv TEXT, PRIMARY KEY (sube, kod));"
               "INSERT INTO urunler VALUES (1, 'a', '8'), (2, 'a', '18'), (1, 'b', '10'), (2, 'b', '8');");
    const std::string before = dumpdb(db);
    ASSERT_EQ(run({"--apply"}), 0) << out.str();
    sqliteexec(db, "UPDATE urunler SET kdv = '7' WHERE sube = 2 AND kod = 'b'");
    EXPECT_EQ(run({"--undo"}), 0) << out.str();
    EXPECT_TRUE(printed("urunler dokunulmayan kayıt: sube=2 kod='b' kdv=metin '7'")) << out.str();
    sqliteexec(db, "UPDATE urunler SET kdv = '8' WHERE sube = 2 AND kod = 'b'");
    EXPECT_EQ(dumpdb(db), before);
}

// A journal names its database: another database refuses it, naming both.
TEST_F(Undo, JournalOfAnotherDatabaseIsRefused) {
    sqliteexec(db, shop);
    ASSERT_EQ(run({"--apply"}), 0) << out.str();
    const std::filesystem::path journal = *std::filesystem::directory_iterator(dir.path() / "gunluk");
    const std::string other = dir.file("baska.db");
    sqliteexec(other, shop);
    writesettings(settingspath, {{"veritabani", "1"}, {"ip", other}, {"yedek", "0"}});
    const std::string otherbefore = dumpdb(other);
    const std::u8string path = journal.u8string();
    EXPECT_EQ(run({"--undo", std::string(path.begin(), path.end())}), 2) << out.str();
    EXPECT_NE(out.str().find(db), std::string::npos) << out.str();
    EXPECT_NE(out.str().find(other), std::string::npos) << out.str();
    EXPECT_EQ(dumpdb(other), otherbefore);
}

// A view has no key to name its rows: the change runs, and says that it
// cannot be taken back there; the undo skips it with the reason.
TEST_F(Undo, TableWithoutAKeyIsChangedAndNamed) {
    sqliteexec(db,
               "CREATE TABLE grub (id INTEGER PRIMARY KEY, kdv TEXT); INSERT INTO grub VALUES (1, '8');"
               "CREATE TABLE mallar (ad TEXT, kdv TEXT); INSERT INTO mallar VALUES ('a', '8');"
               "CREATE VIEW urunler AS SELECT ad, kdv FROM mallar;"
               "CREATE TRIGGER yaz INSTEAD OF UPDATE ON urunler BEGIN "
               "UPDATE mallar SET kdv = NEW.kdv WHERE ad = OLD.ad; END;");
    ASSERT_EQ(run({"--apply"}), 0) << out.str();
    EXPECT_NE(out.str().find("not: urunler 8 -> 10 geri alınamaz: "), std::string::npos) << out.str();
    EXPECT_EQ(run({"--undo"}), 0) << out.str();
    EXPECT_NE(out.str().find("urunler 10 -> 8: atlandı: geri alınamaz: "), std::string::npos) << out.str();
    EXPECT_EQ(kdvcolumn(db, "grub"), std::vector<std::string>{"text:8"});
}

#ifndef _WIN32
// A journal that cannot be written keeps the change from starting: nothing
// changes, and the reason names the folder.
TEST_F(Undo, ReadOnlyJournalFolderStopsTheChange) {
    sqliteexec(db, shop);
    std::filesystem::create_directory(dir.path() / "gunluk");
    std::filesystem::permissions(dir.path() / "gunluk",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders; scripts/test runs this as user nobody";
    const std::string before = exactdump();
    EXPECT_EQ(run({"--apply"}), 2) << out.str();
    EXPECT_NE(out.str().find("günlüğü yazılamadı"), std::string::npos) << out.str();
    EXPECT_EQ(exactdump(), before);
}
#endif

}  // namespace
}  // namespace hizlikdv::testing
