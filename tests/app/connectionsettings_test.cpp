// The connection settings as the dialog reads, checks, saves and tries them: a
// real settings file through the profile routines, real SQLite files, the real
// driver manager, and a loopback port where nothing listens.
#include "app/connectionsettings.h"
#include "app/filewrite.h"
#include "app/resultbox.h"
#include "app/settingsencoding.h"
#include "app/settingsform.h"
#include "app/texts.h"
#include "app/vatchange.h"

#include "platform/codepage.h"
#include "platform/failure.h"
#include "platform/programfolder.h"
#include "platform/settingsfolder.h"
#include "support/freshstart.h"
#include "support/loopback.h"
#include "support/rowname.h"
#include "support/scriptedui.h"
#include "support/settingsfile.h"
#include "support/smalldisk.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

namespace hizlikdv::testing {
namespace {

namespace fs = std::filesystem;

// A settings file as a shop keeps it: comments, a section of another program, and
// keys of ours that the dialog does not own. CR LF, Windows-1254.
const std::string shopfile = platform::toansi(
    "; Kasa bilgisayarı ayarları\r\n"
    "[genel]\r\n"
    "dil=tr\r\n"
    "\r\n"
    "[ayar]\r\n"
    "; 1: Access dosyası, 2: SQL Server\r\n"
    "veritabani=1\r\n"
    "ip=C:\\Dükkân\\eski.mdb\r\n"
    "kasa=3\r\n"
    "; son satır\r\n");

class ConnectionSettingsFile : public ::testing::Test {
protected:
    TempDir dir;
    std::string file = dir.file("PELTA.dll");
    ayarmodul::NamedFile location{file};
};

TEST_F(ConnectionSettingsFile, LoadsTheKeysOfBothEngines) {
    writesettings(file, {{"veritabani", "2"},
                         {"ip", "C:\\Dükkân\\veri.mdb"},
                         {"jetsifre", "erişim"},
                         {"sqladi", "KASA\\SQLEXPRESS"},
                         {"port", "1433"},
                         {"sqldata", "dukkan"},
                         {"sql_baglanti_sekli", "0"},
                         {"sqlkullanici", "sa"},
                         {"sqlsifre", "şifre"},
                         {"sqlsurucu", "ODBC Driver 17 for SQL Server"},
                         {"odbc", "DSN=kasa"}});
    app::ConnectionSettings s = app::loadsettings(location);
    EXPECT_FALSE(s.databasefile);
    EXPECT_EQ(s.path, "C:\\Dükkân\\veri.mdb");
    EXPECT_EQ(s.jetpassword, "erişim");
    EXPECT_EQ(s.server, "KASA\\SQLEXPRESS");
    EXPECT_EQ(s.port, "1433");
    EXPECT_EQ(s.database, "dukkan");
    EXPECT_TRUE(s.windowssignin);
    EXPECT_EQ(s.user, "sa");
    EXPECT_EQ(s.password, "şifre");
    EXPECT_EQ(s.driver, "ODBC Driver 17 for SQL Server");
    EXPECT_NE(app::odbcnote(s), "");
}

// A missing file is no failure: the dialog opens empty, on a database file.
TEST_F(ConnectionSettingsFile, MissingFileLoadsEmptyValues) {
    app::ConnectionSettings s = app::loadsettings(location);
    EXPECT_TRUE(s.databasefile);
    EXPECT_EQ(s.path, "");
    EXPECT_FALSE(s.windowssignin);
    EXPECT_EQ(app::odbcnote(s), "");
    EXPECT_FALSE(fs::exists(file));
}

#ifndef _WIN32
// A FIFO in place of the file would block every read: it is not read at all, and
// the dialog opens empty.
TEST_F(ConnectionSettingsFile, FifoIsNotRead) {
    ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
    app::ConnectionSettings s = app::loadsettings(location);
    EXPECT_TRUE(s.databasefile);
    EXPECT_EQ(s.path, "");
    ASSERT_TRUE(s.noengine.has_value());
    EXPECT_NE(s.noengine->description().find("FIFO"), std::string::npos);
}
#endif

app::ConnectionSettings server() {
    app::ConnectionSettings s;
    s.databasefile = false;
    s.server = "127.0.0.1";
    s.port = "1433";
    s.database = "dükkan";
    s.user = "kasiyer";
    s.password = "gizli-Şifre";
    return s;
}

// The dialog writes its keys through writeini, nothing else: the file equals one
// on which writeini stored the same keys. A key that already holds its value, and
// an empty key that the file lacks, are not written.
TEST_F(ConnectionSettingsFile, SaveWritesWhatWriteiniWritesAndKeepsTheRest) {
    writefile(file, shopfile);
    std::string expected = dir.file("beklenen.dll");
    writefile(expected, shopfile);
    const std::pair<std::string, std::string> written[] = {{"veritabani", "2"},         {"ip", ""},
                                                           {"sqladi", "127.0.0.1"},     {"port", "1433"},
                                                           {"sqldata", "dükkan"},       {"sql_baglanti_sekli", "1"},
                                                           {"sqlkullanici", "kasiyer"}, {"sqlsifre", "gizli-Şifre"}};
    for (const auto& [key, value] : written) {
        std::string section = "ayar", k = key, v = value, f = expected;
        ayarmodul::writeini(section, k, v, f);
    }

    app::savesettings(location, server());

    EXPECT_EQ(readfile(file), readfile(expected));
    EXPECT_EQ(readfile(file + ".bak"), shopfile);
    std::string text = platform::fromansi(readfile(file));
    for (const char* kept : {"; Kasa bilgisayarı ayarları\r\n", "[genel]\r\ndil=tr\r\n", "kasa=3\r\n",
                             "; 1: Access dosyası, 2: SQL Server\r\n", "; son satır\r\n"})
        EXPECT_NE(text.find(kept), std::string::npos) << kept;
    EXPECT_EQ(text.find("jetsifre"), std::string::npos) << "an empty key that the file lacked was added";
}

TEST_F(ConnectionSettingsFile, SavedValuesLoadAgain) {
    app::ConnectionSettings s = server();
    s.windowssignin = true;
    s.driver = "FreeTDS";
    app::savesettings(location, s);
    EXPECT_FALSE(fs::exists(file + ".bak")) << "there was no file to keep";
    app::ConnectionSettings back = app::loadsettings(location);
    EXPECT_FALSE(back.databasefile);
    EXPECT_EQ(back.server, s.server);
    EXPECT_EQ(back.database, s.database);
    EXPECT_TRUE(back.windowssignin);
    EXPECT_EQ(back.driver, s.driver);

    back.databasefile = true;
    back.path = dir.file("sube.db");
    app::savesettings(location, back);
    EXPECT_TRUE(app::loadsettings(location).databasefile);
    EXPECT_EQ(app::loadsettings(location).path, back.path);
}

// A number that already selects the engine is left as it is written.
TEST_F(ConnectionSettingsFile, SaveKeepsAnEngineNumberThatMeansTheSame) {
    writesettings(file, {{"veritabani", "01"}, {"ip", "a.mdb"}});
    app::ConnectionSettings s = app::loadsettings(location);
    s.path = "b.mdb";
    app::savesettings(location, s);
    EXPECT_EQ(readfile(file), "[ayar]\r\nveritabani=01\r\nip=b.mdb\r\n");
}

// Whether this user writes where the test has taken the right away: root does,
// and Windows keeps no one out of a folder for its read-only mark.
bool canstillwrite(const fs::path& path) {
    bool written = static_cast<bool>(std::ofstream(path, std::ios::app));
    return written;
}

// What savesettings raised; nothing when it saved.
std::optional<std::string> savefailure(const ayarmodul::SettingsLocation& location) {
    try {
        app::savesettings(location, server());
    } catch (const Failure& failure) {
        return failure.description();
    }
    return std::nullopt;
}

// The folder of a program installed under Program Files is read-only for the
// user: the message says which file and why. Run by scripts/test as user nobody
// too, since root writes anywhere.
TEST_F(ConnectionSettingsFile, SaveIntoAReadOnlyFolderSaysWhereAndWhy) {
    fs::path folder = dir.path() / "Program Files";
    fs::create_directory(folder);
    ayarmodul::NamedFile inside{(folder / "PELTA.dll").generic_string()};
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    if (canstillwrite(folder / "deneme")) {
        fs::permissions(folder, fs::perms::owner_all);
        GTEST_SKIP() << "this user writes into read-only folders (root does; Windows ignores a folder's read-only "
                        "mark); scripts/test runs this as user nobody";
    }
    std::optional<std::string> failure = savefailure(inside);
    fs::permissions(folder, fs::perms::owner_all);
    ASSERT_TRUE(failure) << "saved into a read-only folder";
    EXPECT_EQ(failure->rfind("Ayar dosyası kaydedilemedi: " + inside.build() + "\n", 0), 0u) << *failure;
    EXPECT_NE(failure->find("yazma izni yok"), std::string::npos) << *failure;
    EXPECT_FALSE(fs::exists(inside.build()));
}

// A read-only file in a folder that takes the .bak: the file stays as it was.
TEST_F(ConnectionSettingsFile, SaveOntoAReadOnlyFileSaysWhereAndKeepsIt) {
    writefile(file, shopfile);
    fs::permissions(file, fs::perms::owner_read);
    if (canstillwrite(file))
        GTEST_SKIP() << "this user writes read-only files (root does); scripts/test runs this as user nobody";
    std::optional<std::string> failure = savefailure(location);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(failure) << "saved onto a read-only file";
    EXPECT_EQ(failure->rfind("Ayar dosyası kaydedilemedi: " + file + "\n", 0), 0u) << *failure;
    EXPECT_NE(failure->find("yazma izni yok"), std::string::npos) << *failure;
    EXPECT_EQ(readfile(file), shopfile);
}

// With no settings file beside the program, "Kaydet" makes the user's own
// settings folder, writes the file there and names it.
TEST_F(ConnectionSettingsFile, SaveMakesTheUsersFolderAndNamesTheFile) {
    const std::string folder = dir.file("ev/.config/hizlikdv");
    const ayarmodul::DefaultLocation usual(dir.file("bin/PELTA.dll"), folder);
    ScriptedUi ui;
    ASSERT_TRUE(app::savefromdialog(ui, usual, server()));
    const std::string saved = folder + platform::pathseparator + "PELTA.dll";
    EXPECT_EQ(usual.build(), saved);
    EXPECT_EQ(app::loadsettings(usual).server, "127.0.0.1");
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].text, texts::saved + saved);
    EXPECT_FALSE(fs::exists(dir.path() / "bin" / "PELTA.dll"));
}

// A file where the user's settings folder should be: the box names the settings
// file that could not be saved.
TEST_F(ConnectionSettingsFile, FolderThatCannotBeMadeIsNamedWithTheFile) {
    writefile(dir.file("ev"), "");
    const ayarmodul::DefaultLocation usual(dir.file("PELTA.dll"), dir.file("ev/.config/hizlikdv"));
    std::optional<std::string> failure = savefailure(usual);
    ASSERT_TRUE(failure) << "saved under a file";
    EXPECT_EQ(failure->rfind("Ayar dosyası kaydedilemedi: " + usual.build() + "\n", 0), 0u) << *failure;
}

// A refused write says what to do where the program is installed: on Windows a
// writable folder or the administrator; on Linux the user's own settings folder
// or --settings, and no word of Program Files.
TEST(WriteReason, RefusedPermissionGivesThePlatformsAdvice) {
    const std::string said = app::writereason(std::make_error_code(std::errc::permission_denied));
    EXPECT_EQ(said.rfind("Buraya yazma izni yok: ", 0), 0u) << said;
#ifdef _WIN32
    EXPECT_NE(said.find("Program Files"), std::string::npos) << said;
    EXPECT_NE(said.find("yönetici olarak"), std::string::npos) << said;
#else
    EXPECT_EQ(said.find("Program Files"), std::string::npos) << said;
    EXPECT_EQ(said.find("yönetici olarak çalıştırın"), std::string::npos) << said;
    EXPECT_NE(said.find("--settings"), std::string::npos) << said;
    const std::optional<std::string> folder = platform::usersettingsfolder();
    if (folder) {
        EXPECT_NE(said.find(*folder), std::string::npos) << said;
    }
#endif
}

// A folder whose name the ANSI code page lacks (Cyrillic; on Windows the
// Turkish code page has none of it): the settings in it are found and read, and
// a key that is missing is said as such, not as a missing file.
TEST_F(ConnectionSettingsFile, FolderOutsideTheCodePageIsFound) {
    const std::u8string name = u8"Настройки-Şube";
    fs::create_directory(dir.path() / name);
    const std::u8string utf8 = (dir.path() / name / "PELTA.dll").generic_u8string();
    const std::string path(utf8.begin(), utf8.end());
    std::string section = "ayar", key = "ip", value = "C:\\Dükkân\\veri.mdb", target = path;
    ayarmodul::writeini(section, key, value, target);
    app::ConnectionSettings s = app::loadsettings(ayarmodul::NamedFile(path));
    EXPECT_EQ(s.path, value);
    ASSERT_TRUE(s.noengine.has_value());
    EXPECT_EQ(s.noengine->description(), "Ayar dosyasında veritabani değeri yok: " + path);
    key = "veritabani", value = "2";
    ayarmodul::writeini(section, key, value, target);
    EXPECT_FALSE(app::loadsettings(ayarmodul::NamedFile(path)).noengine.has_value());
    EXPECT_FALSE(app::loadsettings(ayarmodul::NamedFile(path)).databasefile);
}

// ---- values longer than readini gives back ----

struct CutKeyCase {
    const char* name;  // the key
    std::string fits;  // a good value of 254 characters; one character more is too long
};

std::string ofcharacters(const std::string& start, char fill, const std::string& end = "") {
    return start + std::string(254 - start.size() - end.size(), fill) + end;
}

void PrintTo(const CutKeyCase& row, std::ostream* out) { *out << row.name; }

class CutValue : public ConnectionSettingsFile, public ::testing::WithParamInterface<CutKeyCase> {};

// A value cut at 254 characters would name another file or be another password:
// in any key, the settings are refused, and the reason names the key and the
// limit but shows nothing of the value. 254 characters read whole and pass.
TEST_P(CutValue, IsRefusedByKeyAndLimit) {
    const std::string key = GetParam().name;
    const std::string fits = GetParam().fits;
    const std::string value = fits.substr(0, 1) + fits;
    Settings keys = {{"veritabani", "1"}, {"ip", dir.file("dukkan.db")}, {"sql_baglanti_sekli", "1"}};
    auto with = [&](const std::string& v) {
        Settings changed = keys;
        auto found = std::find_if(changed.begin(), changed.end(), [&](const auto& pair) { return pair.first == key; });
        if (found != changed.end())
            found->second = v;
        else
            changed.emplace_back(key, v);
        return changed;
    };
    writesettings(file, with(fits));
    app::ConnectionSettings whole = app::loadsettings(location);
    EXPECT_FALSE(whole.noengine.has_value()) << whole.noengine->description();

    writesettings(file, with(value));
    app::ConnectionSettings s = app::loadsettings(location);
    ASSERT_TRUE(s.noengine.has_value());
    const std::string said = s.noengine->description();
    EXPECT_EQ(said.rfind("Ayar dosyasındaki " + key + " değeri çok uzun: en çok 254 karakter", 0), 0u) << said;
    EXPECT_EQ(said.find(value.substr(100, 20)), std::string::npos) << said;
    EXPECT_THROW(database::connectionstring(s), Failure);
    const std::string tried = app::tryconnection(s).text;
    EXPECT_NE(tried.find(key + " değeri çok uzun"), std::string::npos) << tried;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKey, CutValue,
    ::testing::Values(CutKeyCase{"veritabani", ofcharacters("", '0', "1")},
                      CutKeyCase{"ip", ofcharacters("/", 'k', ".db")}, CutKeyCase{"jetsifre", ofcharacters("", 'j')},
                      CutKeyCase{"sqladi", ofcharacters("", 's')}, CutKeyCase{"sqldata", ofcharacters("", 'd')},
                      CutKeyCase{"sqlkullanici", ofcharacters("", 'u')}, CutKeyCase{"sqlsifre", ofcharacters("", 'p')},
                      CutKeyCase{"port", ofcharacters("", '0', "1433")},
                      CutKeyCase{"sql_baglanti_sekli", ofcharacters("", '0', "1")},
                      CutKeyCase{"sqlsurucu", ofcharacters("", 'r')}, CutKeyCase{"odbc", ofcharacters("DSN=", 'o')}),
    RowName{});

// The dialog shows a cut value cut: saving it as it stands would make the cut
// for good. Refused, and the file stays; a value that the user changed is saved.
TEST_F(ConnectionSettingsFile, CutValueIsNotSavedCut) {
    const std::string longpath = dir.file(std::string(300, 'k') + ".db");
    writesettings(file, {{"veritabani", "1"}, {"ip", longpath}});
    const std::string before = readfile(file);
    app::ConnectionSettings s = app::loadsettings(location);
    try {
        app::savesettings(location, s);
        FAIL() << "saved a cut value";
    } catch (const Failure& failure) {
        EXPECT_NE(failure.description().find("ip değeri 254 karakterden uzun"), std::string::npos)
            << failure.description();
        EXPECT_NE(failure.description().find("değiştirilmedi"), std::string::npos) << failure.description();
    }
    EXPECT_EQ(readfile(file), before);
    s.path = dir.file("kisa.db");
    app::savesettings(location, s);
    EXPECT_EQ(app::loadsettings(location).path, s.path);
    EXPECT_FALSE(app::loadsettings(location).noengine.has_value());
}

// ---- an odbc value that cannot be read ----

// A '}' missing after the driver's name lets the braces take in the password:
// the settings are refused by the position, and nothing shows the password.
TEST_F(ConnectionSettingsFile, OdbcValueWithAMissingBraceIsRefusedByPosition) {
    const std::string password = "Sifre-7Qx";
    writesettings(file, {{"veritabani", "1"},
                         {"odbc", "Driver={SQLite3;Database=" + dir.file("dukkan.db") + ";PWD=" + password + "}"}});
    app::ConnectionSettings s = app::loadsettings(location);
    ASSERT_TRUE(s.noengine.has_value());
    const std::string said = s.noengine->description();
    EXPECT_EQ(said.rfind("odbc ayarı: Bağlantı dizesi okunamadı: 1. karakterde başlayan Driver değerinde", 0), 0u)
        << said;
    const std::string tried = app::tryconnection(s).text;
    for (const std::string& text : {said, tried}) {
        EXPECT_EQ(text.find(password), std::string::npos) << text;
        EXPECT_EQ(text.find("kurulu değil"), std::string::npos) << text;
        EXPECT_EQ(text.find("SQLite3;"), std::string::npos) << text;
    }
}

// ---- saving: whole or not at all, no wider access, no special files ----

#ifndef _WIN32

// Saving on a full disk: for every amount of room, the file is either saved
// whole or left exactly as it was with a message that says so. Nothing is left
// behind but the .bak.
TEST_F(ConnectionSettingsFile, FullDiskLeavesTheFileAsItWasAndSaysSo) {
    const std::string before = shopfile + "; " + std::string(3900, 'y') + "\r\n";  // nearly a page
    int failed = 0, saved = 0;
    for (int pages = 0; pages <= 4; ++pages) {
        SmallDisk disk(dir.path() / ("disk" + std::to_string(pages)));
        if (!disk.mounted()) GTEST_SKIP() << "a tmpfs mount needs root; the CI runs this as root";
        const std::string onsmall = (dir.path() / ("disk" + std::to_string(pages)) / "PELTA.dll").string();
        writefile(onsmall, before);
        disk.leavefree(pages);
        try {
            app::savesettings(ayarmodul::NamedFile(onsmall), server());
            ++saved;
            EXPECT_FALSE(app::loadsettings(ayarmodul::NamedFile(onsmall)).databasefile) << pages;
            EXPECT_EQ(app::loadsettings(ayarmodul::NamedFile(onsmall)).password, "gizli-Şifre") << pages;
        } catch (const Failure& failure) {
            ++failed;
            EXPECT_EQ(readfile(onsmall), before) << pages;
            EXPECT_NE(
                failure.description().find("Ayar dosyası değiştirilmedi, önceki hali olduğu gibi duruyor: " + onsmall),
                std::string::npos)
                << failure.description();
        }
        EXPECT_FALSE(fs::exists(onsmall + ".yeni")) << pages;
        EXPECT_FALSE(fs::exists(onsmall + ".bak.yeni")) << pages;
    }
    EXPECT_GT(failed, 0);
    EXPECT_GT(saved, 0);
}

// The copy of a file that only its owner may read (it holds sqlsifre) is no
// more open than the file, even where an older, open copy lay; the saved file
// keeps its permissions.
TEST_F(ConnectionSettingsFile, BackupGrantsNoMoreAccessThanTheFile) {
    writesettings(file, {{"veritabani", "2"}, {"sqlsifre", "eski-Sifre"}});
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    writefile(file + ".bak", "eski");
    ASSERT_EQ(::chmod((file + ".bak").c_str(), 0644), 0);
    const mode_t mask = ::umask(0);
    app::savesettings(location, server());
    ::umask(mask);
    EXPECT_EQ(fs::status(file + ".bak").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_NE(readfile(file + ".bak").find("eski-Sifre"), std::string::npos);
}

// A link to the settings file stays a link: the file it names gets the values.
TEST_F(ConnectionSettingsFile, SaveThroughALinkKeepsTheLink) {
    const std::string real = dir.file("gercek.dll");
    writesettings(real, {{"veritabani", "1"}});
    fs::create_symlink(real, file);
    app::savesettings(location, server());
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(app::loadsettings(ayarmodul::NamedFile(real)).server, "127.0.0.1");
}

struct SpecialCase {
    const char* name;
    std::function<void(const std::string& path)> make;
};

void PrintTo(const SpecialCase& row, std::ostream* out) { *out << row.name; }

class SpecialSettingsFile : public ConnectionSettingsFile, public ::testing::WithParamInterface<SpecialCase> {};

// Every road to the settings file refuses what the headless run refuses: the
// dialog's load, its save (the .bak copy, the write) and the offer to save
// again in Windows-1254. None of them waits on the file or reads it without end.
TEST_P(SpecialSettingsFile, IsRefusedOnEveryRoad) {
    GetParam().make(file);
    app::ConnectionSettings s = app::loadsettings(location);
    ASSERT_TRUE(s.noengine.has_value());
    EXPECT_NE(s.noengine->description().find("bir dosya değil"), std::string::npos);
    for (auto save : {std::function<void()>([&] { app::savesettings(location, server()); }),
                      std::function<void()>([&] { app::resaveas1254(file); })}) {
        try {
            save();
            FAIL() << "saved onto a special file";
        } catch (const Failure& failure) {
            EXPECT_NE(failure.description().find("bir dosya değil"), std::string::npos) << failure.description();
            EXPECT_NE(failure.description().find("değiştirilmedi"), std::string::npos) << failure.description();
        }
    }
    EXPECT_FALSE(fs::exists(file + ".bak"));
    EXPECT_FALSE(fs::exists(file + ".yeni"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpecialSettingsFile,
    ::testing::Values(SpecialCase{"Fifo", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
                      SpecialCase{"LinkToDevZero",
                                  [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
                      SpecialCase{"Socket",
                                  [](const std::string& path) {
                                      int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                                      sockaddr_un address{};
                                      address.sun_family = AF_UNIX;
                                      path.copy(address.sun_path, sizeof address.sun_path - 1);
                                      ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
                                      ::close(fd);
                                  }}),
    RowName{});

#endif

struct ValidateCase {
    const char* name;
    app::ConnectionSettings settings;
    std::vector<std::string> problems;  // each starts so
};

void PrintTo(const ValidateCase& row, std::ostream* out) { *out << row.name; }

class Validate : public ::testing::TestWithParam<ValidateCase> {
protected:
    TempDir dir;
};

app::ConnectionSettings withport(std::string port) {
    app::ConnectionSettings s = server();
    s.port = std::move(port);
    return s;
}

app::ConnectionSettings databasefile(std::string path) {
    app::ConnectionSettings s;
    s.path = std::move(path);
    return s;
}

TEST_P(Validate, NamesEachProblem) {
    app::ConnectionSettings s = GetParam().settings;
    // Paths of the rows are relative to the test's folder.
    if (s.databasefile && !s.path.empty()) {
        s.path = dir.file(s.path);
        writefile(dir.file("var.db"), "");
        fs::create_directory(dir.path() / "klasor");
    }
    std::vector<std::string> problems = app::validate(s);
    ASSERT_EQ(problems.size(), GetParam().problems.size()) << ::testing::PrintToString(problems);
    for (std::size_t i = 0; i < problems.size(); ++i)
        EXPECT_EQ(problems[i].rfind(GetParam().problems[i], 0), 0u) << problems[i];
}

app::ConnectionSettings emptyserver() {
    app::ConnectionSettings s;
    s.databasefile = false;
    return s;
}

app::ConnectionSettings windowssignin() {
    app::ConnectionSettings s = server();
    s.user.clear();
    s.password.clear();
    s.windowssignin = true;
    return s;
}

app::ConnectionSettings unreadable() {
    app::ConnectionSettings s = server();
    s.password = " gizli";
    s.user = "'kasiyer'";
    s.database = std::string(255, 'd');
    return s;
}

app::ConnectionSettings badletters() {
    app::ConnectionSettings s = server();
    s.password = "şifre€\u4e2d";
    s.user = "a\nb";
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Validate,
    ::testing::Values(ValidateCase{"ServerComplete", server(), {}}, ValidateCase{"ServerWithoutPort", withport(""), {}},
                      ValidateCase{"PortLowest", withport("1"), {}}, ValidateCase{"PortHighest", withport("65535"), {}},
                      ValidateCase{"PortNought", withport("0"), {"Port 1 ile 65535"}},
                      ValidateCase{"PortTooHigh", withport("65536"), {"Port 1 ile 65535"}},
                      ValidateCase{"PortLongDigits", withport("0000001433"), {"Port 1 ile 65535"}},
                      ValidateCase{"PortNotANumber", withport("14a3"), {"Port 1 ile 65535"}},
                      ValidateCase{"PortNegative", withport("-1"), {"Port 1 ile 65535"}},
                      ValidateCase{
                          "ServerEmpty", emptyserver(), {"Sunucu adı boş", "Veritabanı adı boş", "Kullanıcı adı boş"}},
                      ValidateCase{"WindowsSigninNeedsNoUser", windowssignin(), {}},
                      ValidateCase{"LettersTheFileCannotHold",
                                   badletters(),
                                   {"Kullanıcı adı satır sonu", "Parola Türkçe Windows karakterleri"}},
                      ValidateCase{"ValuesThatWouldReadBackOtherwise",
                                   unreadable(),
                                   {"Veritabanı adı en çok 254", "Kullanıcı adı tırnak", "Parola boşlukla"}},
                      ValidateCase{"FileThere", databasefile("var.db"), {}},
                      ValidateCase{"FileMissing", databasefile("yok.db"), {"Veritabanı dosyası bulunamadı"}},
                      ValidateCase{"FileIsAFolder", databasefile("klasor"), {"Veritabanı dosyası bir klasör"}},
                      ValidateCase{"FileNotChosen", databasefile(""), {"Veritabanı dosyası seçilmedi"}}),
    RowName{});

struct TrialCase {
    const char* name;
    std::function<void(const std::string& db)> make;
    app::Trial::Verdict verdict;
    std::string said;  // after "Bağlantı kuruldu: <db>"
};
void PrintTo(const TrialCase& row, std::ostream* out) { *out << row.name; }

class TryConnectionOn : public ::testing::TestWithParam<TrialCase> {};

// "Bağlantıyı sına" looks at what the button needs, with the statements' own
// names and comparisons, names the database and changes nothing.
TEST_P(TryConnectionOn, SaysWhatTheButtonWouldFind) {
    TempDir dir;
    const std::string db = dir.file("market verisi.db");
    GetParam().make(db);
    const std::string before = dumpdb(db);
    app::ConnectionSettings s;
    s.path = db;
    const app::Trial trial = app::tryconnection(s);
    EXPECT_EQ(trial.verdict, GetParam().verdict);
    EXPECT_EQ(trial.text.rfind("Bağlantı kuruldu: " + db, 0), 0u) << trial.text;
    const std::string said = GetParam().said;
    // '*': parts, separated by '|', that follow one another in the text (the
    // driver's own words differ between platforms).
    if (said.front() == '*') {
        std::size_t at = 0;
        for (std::size_t from = 1; from <= said.size();) {
            const std::size_t bar = std::min(said.find('|', from), said.size());
            at = trial.text.find(said.substr(from, bar - from), at);
            ASSERT_NE(at, std::string::npos) << said.substr(from, bar - from) << "\n" << trial.text;
            from = bar + 1;
        }
    } else
        EXPECT_EQ(trial.text, "Bağlantı kuruldu: " + db + said);
    EXPECT_EQ(dumpdb(db), before);
}

// 1.240 products: 300 at 8 (one of them written "08"), 12 at 18, the others at 1;
// the groups: two at 8.
void bigshop(const std::string& db) {
    makeshopdb(db, {"'8'", "'8'", "'1'", "'20'", "'10'", "'1'", "'1'", "'1'", "'1'", "'1'", "'1'", "NULL"}, {});
    sqliteexec(db,
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1240) "
               "INSERT INTO urunler (ad, kdv) SELECT 'ürün' || i, CASE WHEN i < 300 THEN '8' WHEN i = 300 THEN '08' "
               "WHEN i <= 312 THEN '18' ELSE '1' END FROM n;");
}

INSTANTIATE_TEST_SUITE_P(
    Files, TryConnectionOn,
    ::testing::Values(TrialCase{"ShopDatabase", bigshop, app::Trial::Verdict::ready,
                                " — 12 ürün grubu, 1.240 ürün; 313 kayıt değişecek"},
                      TrialCase{"RatesAlreadyChanged",
                                [](const std::string& db) {
                                    makeshopdb(db, {"'10'"}, {"'20'", "'08'"});
                                },
                                app::Trial::Verdict::ready, " — 1 ürün grubu, 2 ürün; değişecek kayıt yok"},
                      TrialCase{"NoTables",
                                [](const std::string& db) { sqliteexec(db, "CREATE TABLE musteri (ad TEXT);"); },
                                app::Trial::Verdict::lacking,
                                "*kuruldu: |\n\nDeğişikliğin gerektirdiği yer bu veritabanında eksik:\n"
                                "- Ürün grupları (grub) tablosu bulunamadı ya da okunamadı: |no such table: grub|\n"
                                "- Ürünler (urunler) tablosu bulunamadı ya da okunamadı: |no such table: urunler|\n\n"
                                "Doğru veritabanının seçildiğinden emin olun."},
                      TrialCase{"NoKdvColumn",
                                [](const std::string& db) {
                                    makeshopdb(db, {"'8'"}, {});
                                    sqliteexec(
                                        db,
                                        "DROP TABLE urunler; CREATE TABLE urunler (id INTEGER PRIMARY KEY, ad TEXT, "
                                        "vergi TEXT); INSERT INTO urunler (ad, vergi) VALUES ('a', '8');");
                                },
                                app::Trial::Verdict::lacking,
                                "*— 1 ürün grubu, 1 ürün\n\nDeğişikliğin gerektirdiği yer bu veritabanında eksik:\n"
                                "- Ürünler (urunler) tablosunun kdv sütunu bulunamadı ya da okunamadı: "}),
    RowName{});

// Kaydet tries the values first: a database that lacks what the change needs is
// named and the save asked for; No keeps the file as it was. A database that
// has it is saved without a question.
TEST(SaveFromDialog, AsksBeforeSavingADatabaseThatLacksATable) {
    TempDir dir;
    const std::string settings = dir.file("PELTA.dll"), lacking = dir.file("baska.db"), shop = dir.file("dukkan.db");
    sqliteexec(lacking, "CREATE TABLE musteri (ad TEXT);");
    makeshopdb(shop, {"'8'"}, {"'18'"});
    writesettings(settings, {{"veritabani", "1"}, {"ip", shop}});
    const std::string before = readfile(settings);
    ayarmodul::NamedFile location(settings);
    app::ConnectionSettings values = app::loadsettings(location);
    values.path = lacking;
    const int question = platform::style::yesno + platform::style::warning;

    ScriptedUi ui;
    ui.answers = {platform::answer::no};
    EXPECT_FALSE(app::savefromdialog(ui, location, values));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].style, question);
    EXPECT_EQ(ui.shown[0].text, app::tryconnection(values).text + "\n\n" + texts::savelackingquestion);
    EXPECT_EQ(readfile(settings), before);

    // The trial runs where the window says: off its thread.
    bool offthread = false;
    ui.answers = {platform::answer::yes};
    EXPECT_TRUE(app::savefromdialog(ui, location, values, [&](const std::function<void()>& job) {
        offthread = true;
        job();
    }));
    EXPECT_TRUE(offthread);
    ASSERT_EQ(ui.shown.size(), 3u);
    EXPECT_EQ(ui.shown[1].style, question);
    EXPECT_EQ(ui.shown[2].text, texts::saved + location.build());
    EXPECT_EQ(app::loadsettings(location).path, lacking);

    values.path = shop;
    EXPECT_TRUE(app::savefromdialog(ui, location, values));
    ASSERT_EQ(ui.shown.size(), 4u);
    EXPECT_EQ(ui.shown[3].text, texts::saved + location.build());
    EXPECT_EQ(app::loadsettings(location).path, shop);
}

// A missing file is not created by trying it.
TEST(TryConnection, MissingFileIsNamedAndNotCreated) {
    TempDir dir;
    app::ConnectionSettings s;
    s.path = dir.file("yok.db");
    std::string answer = app::tryconnection(s).text;
    EXPECT_EQ(answer.rfind("Bağlantı kurulamadı:\n", 0), 0u) << answer;
    EXPECT_FALSE(fs::exists(s.path));
}

// Settings as the program reads them: an odbc value is what the program connects
// with, so it is what is tried.
TEST(TryConnection, TriesTheOdbcValueOfTheSettings) {
    TempDir dir;
    std::string db = dir.file("dukkan.db");
    makeshopdb(db, {"'8'"}, {});
    std::string settings = dir.file("PELTA.dll");
    writesettings(settings,
                  {{"veritabani", "2"}, {"sqladi", "yok.invalid"}, {"odbc", "Driver={SQLite3};Database=" + db}});
    app::ConnectionSettings s = app::loadsettings(ayarmodul::NamedFile(settings));
    const app::Trial trial = app::tryconnection(s);
    EXPECT_EQ(trial.verdict, app::Trial::Verdict::ready) << trial.text;
    EXPECT_EQ(
        trial.text.rfind("Bağlantı kuruldu: ODBC: Database=" + db + " — 1 ürün grubu, 0 ürün; 1 kayıt değişecek", 0),
        0u)
        << trial.text;
}

TEST(TryConnection, MissingDriverIsNamedWithItsBitness) {
    app::ConnectionSettings s = server();
    s.driver = "Olmayan Sürücü 9";
    std::string answer = app::tryconnection(s).text;
    EXPECT_NE(answer.find(app::bitness() + " 'Olmayan Sürücü 9' kurulu değil"), std::string::npos) << answer;
    EXPECT_EQ(answer.find("gizli"), std::string::npos) << answer;
}

// The server's port refuses at once: the driver's answer, without the password.
TEST(TryConnection, RefusedPortGivesTheDriversAnswerWithoutThePassword) {
    app::ConnectionSettings s = server();
    s.port = std::to_string(refusedport());
    std::string answer = app::tryconnection(s).text;
    EXPECT_EQ(answer.rfind("Bağlantı kurulamadı:\n", 0), 0u) << answer;
    EXPECT_GT(answer.size(), std::string("Bağlantı kurulamadı:\n").size());
    EXPECT_EQ(answer.find("gizli"), std::string::npos) << answer;
}

TEST(Drivers, ListsTheDriversOfThisProgramsBitness) {
    EXPECT_EQ(app::bitness(), sizeof(void*) == 4 ? "32 bit" : "64 bit");
    std::vector<std::string> drivers = app::installeddrivers();
    // The tests' own SQLite driver is installed for both programs.
    bool sqlite = false;
    for (const auto& name : drivers) sqlite = sqlite || name.find("SQLite3") != std::string::npos;
    EXPECT_TRUE(sqlite) << ::testing::PrintToString(drivers);
}

}  // namespace
}  // namespace hizlikdv::testing

namespace hizlikdv::testing {
namespace {

// The reason that the question box and the result box give for a driver that is
// not installed names it with the program's bitness, on both engines.
struct MissingDriverCase {
    const char* name;
    Settings settings;
    std::vector<int> answers;  // to the question of a failed database-file connection
};

void PrintTo(const MissingDriverCase& row, std::ostream* out) { *out << row.name; }

class MissingDriver : public FreshStartTest, public ::testing::WithParamInterface<MissingDriverCase> {
protected:
    TempDir dir;
    std::string file = dir.file("PELTA.dll");
    ScriptedUi ui;
};

TEST_P(MissingDriver, IsNamedWithItsBitnessInTheReportsCause) {
    writesettings(file, GetParam().settings);
    ui.answers.assign(GetParam().answers.begin(), GetParam().answers.end());
    vatchange::Report report = vatchange::run(ui, ayarmodul::NamedFile(file));
    EXPECT_EQ(report.outcome, vatchange::Outcome::notconnected);
    EXPECT_NE(report.cause.find(app::bitness() + " 'Olmayan Sürücü' kurulu değil\n"), std::string::npos)
        << report.cause;
    EXPECT_NE(app::resultmessage(report).find(app::bitness() + " 'Olmayan Sürücü' kurulu değil"), std::string::npos);
    EXPECT_EQ(report.cause.find("gizli"), std::string::npos) << report.cause;
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingDriver,
                         ::testing::Values(MissingDriverCase{"SqlServerDriverSetting",
                                                             {{"veritabani", "2"},
                                                              {"sqladi", "127.0.0.1"},
                                                              {"port", "1433"},
                                                              {"sqldata", "dukkan"},
                                                              {"sql_baglanti_sekli", "1"},
                                                              {"sqlkullanici", "sa"},
                                                              {"sqlsifre", "gizli"},
                                                              {"sqlsurucu", "Olmayan Sürücü"}},
                                                             {}},
                                           MissingDriverCase{
                                               "OdbcStringOfADatabaseFile",
                                               {{"veritabani", "1"},
                                                {"odbc", "Driver={Olmayan Sürücü};Database=x.db;PWD=gizli"}},
                                               {platform::answer::yes}}),
                         RowName{});

}  // namespace
}  // namespace hizlikdv::testing
