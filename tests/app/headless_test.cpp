// The headless mode: its arguments, its report lines and its exit statuses.
#include "app/headless.h"

#include "app/check.h"
#include "database/connection.h"
#include "platform/settingsfolder.h"
#include "settings/ayarmodul.h"
#include "support/freshstart.h"
#include "support/keptlines.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

namespace hizlikdv::testing {
namespace {

class Headless : public FreshStartTest {
protected:
    int run(std::vector<std::string> arguments) {
        out.str({});
        err.str({});
        return headless::run(arguments, out, err);
    }
    void usedb() { writesettings(settingspath, {{"veritabani", "1"}, {"ip", db}, {"jetsifre", "gizli1"}}); }

    TempDir dir;
    std::string settingspath = dir.file("PELTA.dll");
    std::string db = dir.file("dukkan.db");
    std::ostringstream out, err;
};

TEST_F(Headless, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"--settings", "x"},    {"--bogus"},
        {"--apply", "--check"}, {"--apply", "--settings"},
        {"--apply", "--apply"}, {"--apply", "--settings", "a", "--settings", "b"},
    };
    for (const auto& arguments : cases) {
        SCOPED_TRACE(arguments.back());
        EXPECT_EQ(run(arguments), headless::usageerror);
        EXPECT_NE(err.str().find("Kullanım: hizlikdv"), std::string::npos);
        EXPECT_EQ(out.str(), "");
    }
    EXPECT_FALSE(headless::wanted({}));
    EXPECT_TRUE(headless::wanted({"--bogus"}));
}

TEST_F(Headless, HelpAndVersion) {
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.str().find("--apply"), std::string::npos);
    EXPECT_EQ(run({"--version"}), 0);
    EXPECT_EQ(out.str().rfind("hizlikdv ", 0), 0u);
}

// --help says where the settings file is looked for when none is given: beside
// the program, then (on Linux) in the user's settings folder.
TEST_F(Headless, HelpNamesThePlacesOfTheSettings) {
    EXPECT_EQ(run({"--help"}), 0);
    const std::string help = out.str();
    const std::vector<std::string> places = ayarmodul::DefaultLocation().places();
    std::size_t at = 0;
    for (const std::string& place : places) {
        at = help.find(place, at);
        ASSERT_NE(at, std::string::npos) << place << " in\n" << help;
    }
#ifndef _WIN32
    EXPECT_EQ(places.size(), platform::usersettingsfolder() ? 2u : 1u);
#endif
}

#ifndef _WIN32
// Without --settings, and with no settings file beside the program, the run
// reads the one in the user's settings folder and names it.
TEST_F(Headless, WithoutSettingsReadsTheUsersFolder) {
    if (std::filesystem::exists(ayarmodul::settingsfile())) GTEST_SKIP() << "a settings file lies beside the tests";
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::optional<std::string> kept = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    const int missing = run({"--check"});
    const std::string said = out.str();
    std::filesystem::create_directories(dir.path() / "hizlikdv");
    settingspath = dir.file("hizlikdv/PELTA.dll");
    makeshopdb(db, {"'8'"}, {"'18'"});
    usedb();
    const int found = run({"--check"});
    if (kept)
        ::setenv("XDG_CONFIG_HOME", kept->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(missing, 2);
    EXPECT_NE(said.find("Ayar dosyası bulunamadı: " + settingspath), std::string::npos) << said;
    EXPECT_EQ(found, 0) << out.str();
    EXPECT_NE(out.str().find("urunler 18 -> 20: 1 satır değişecek"), std::string::npos) << out.str();
}
#endif

TEST_F(Headless, ApplyPrintsOneLinePerStatementThenTheMessage) {
    makeshopdb(db, {"'8'", "'18'", "'18'"}, {"'8'"});
    usedb();
    EXPECT_EQ(run({"--apply", "--settings", settingspath}), 0);
    // The copy of the database file made first, and the journal of the change
    // beside the settings file, are named before the message.
    const std::vector<std::filesystem::path> journals = journalsbeside(settingspath);
    ASSERT_EQ(journals.size(), 1u);
    const std::u8string journal = journals[0].u8string();
    const std::string copy = dir.file("dukkan.yedek-");
    const std::size_t at = out.str().find("yedek: " + copy);
    ASSERT_NE(at, std::string::npos) << out.str();
    const std::string copyline = out.str().substr(at, out.str().find('\n', at) + 1 - at);
    EXPECT_EQ(out.str(),
              "grub 8 -> 10: 1 satır\ngrub 18 -> 20: 2 satır\nurunler 8 -> 10: 1 satır\n"
              "urunler 18 -> 20: 0 satır\n" +
                  copyline + "günlük: " + std::string(journal.begin(), journal.end()) +
                  " (geri almak için: hizlikdv --undo)\nİŞLEMİNİZ YAPILDI\n");
}

TEST_F(Headless, ApplyWithAFailedStatementExitsWithOne) {
    makeshopdb(db, {}, {"'18'"}, /*withgrub=*/false);
    usedb();
    EXPECT_EQ(run({"--apply", "--settings", settingspath}), 1);
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line.rfind("grub 8 -> 10: hata: ", 0), 0u) << line;
    EXPECT_NE(out.str().find("urunler 18 -> 20: 1 satır\n"), std::string::npos);
    EXPECT_NE(out.str().find("\nhata: "), std::string::npos);
}

// A trigger's message goes to the terminal with its controls written out: an
// escape sequence in it would clear the screen, a line break start a false line.
TEST_F(Headless, ApplyLinesShowATriggersControlsEscaped) {
    makeshopdb(db, {"'8'"}, {"'18'"});
    // RAISE takes a literal only: the controls are in it as they are.
    sqliteexec(db,
               "CREATE TRIGGER kapali BEFORE UPDATE ON grub BEGIN SELECT RAISE(ABORT, "
               "'\x1b[2J\x1b[Hkapalı\nurunler 8 -> 10: 9 satır\a'); END;");
    usedb();
    EXPECT_EQ(run({"--apply", "--settings", settingspath}), 1);
    std::istringstream lines(out.str());
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "grub 8 -> 10: hata: [SQLite]\\x1b[2J\\x1b[Hkapalı urunler 8 -> 10: 9 satır\\x07 (19)");
    for (char byte : out.str()) EXPECT_TRUE(byte == '\n' || static_cast<unsigned char>(byte) >= 0x20) << out.str();
}

TEST_F(Headless, SettingsAndConnectionFailuresExitWithTwo) {
    EXPECT_EQ(run({"--apply", "--settings", settingspath}), 2);
    EXPECT_NE(out.str().find("hata: Ayar dosyası bulunamadı: " + settingspath), std::string::npos);

    usedb();  // names a database file that does not exist: the question counts as No
    EXPECT_EQ(run({"--apply", "--settings", settingspath}), 2);
    EXPECT_NE(out.str().find("Hayır sayıldı"), std::string::npos);
    EXPECT_NE(out.str().find("\nhata: Veritabanına bağlanılamadı: Veritabanı dosyası bulunamadı: " + db + "\n"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(out.str().find(" -> "), std::string::npos);  // no statement ran
    EXPECT_EQ(out.str().find("gizli1"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(db));
    EXPECT_EQ(run({"--check", "--settings", settingspath}), 2);
}

// A bare file name names a file in the current folder, and the run says which:
// the Windows profile routines would otherwise look in the Windows folder.
TEST_F(Headless, BareSettingsFileNameIsTheOneInTheCurrentFolder) {
    usedb();
    makeshopdb(db, {"'8'"}, {"'18'"});
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    const std::u8string here = std::filesystem::current_path().u8string();
    const int status = run({"--apply", "--settings", "PELTA.dll"});
    const int missing = run({"--check", "--settings", "yok.ini"});
    const std::string said = out.str();
    std::filesystem::current_path(before);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(missing, 2);
    EXPECT_NE(said.find("Ayar dosyası bulunamadı: " + std::string(here.begin(), here.end())), std::string::npos)
        << said;
    EXPECT_NE(said.find("yok.ini"), std::string::npos) << said;
}

TEST_F(Headless, CheckChangesNothingAndShowsWhatWouldChange) {
    makeshopdb(db, {"'8'", "' 8'", "'08'", "NULL", "'18'"}, {"'18 '", "'8.0'", "'10'"});
    usedb();
    std::string before = dumpdb(db);
    EXPECT_EQ(run({"--check", "--settings", settingspath}), 0);
    EXPECT_EQ(dumpdb(db), before);
    const std::string expected[] = {
        "grub 8 -> 10: 1 satır değişecek\n",
        "grub 18 -> 20: 1 satır değişecek\n",
        "grub kdv değerleri: NULL 1, metin ' 8' 1, metin '08' 1, metin '18' 1 (-> 20), metin '8' 1 (-> 10)\n",
        "grub eşleşmeyecek 8/18 benzeri değerler: metin ' 8' 1, metin '08' 1\n",
        "urunler 8 -> 10: 0 satır değişecek\n",
        "urunler eşleşmeyecek 8/18 benzeri değerler: metin '18 ' 1, metin '8.0' 1\n",
    };
    for (const auto& line : expected) EXPECT_NE(out.str().find(line), std::string::npos) << line << out.str();
}

}  // namespace
}  // namespace hizlikdv::testing
