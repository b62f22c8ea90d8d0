/*
 * Tests the settings module. readini and writeini read and write one key of an ini-style file at a
 * path and hand each text back to the caller. cutbyreadini tells whether readini cuts a value,
 * fullpath completes a relative path, and settingsfile and DefaultLocation decide where the file
 * is looked for. The AyarModul fixture gives each test a fresh temporary folder with a file path
 * named PELTA.dll in it. Tests write raw code-page bytes with writefile and compare against UTF-8
 * texts, showing the conversion between the caller's UTF-8 and the file's code page, with '?' for
 * characters the code page lacks. Platform branches cover the program's own path and the XDG
 * environment rules.
 */
#include "settings/ayarmodul.h"

#include "platform/programfolder.h"
#include "platform/settingsfolder.h"
#include "support/rowname.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace hizlikdv::ayarmodul {
namespace {

namespace fs = std::filesystem;
using testing::readfile;
using testing::TempDir;
using testing::writefile;

// Root writes a read-only file all the same, under Wine too; there the refusal
// cannot be shown.
bool canstillwrite(const std::string& path) { return static_cast<bool>(std::ofstream(path, std::ios::app)); }

class AyarModul : public ::testing::Test {
protected:
    // readini and writeini take every text in-out, so each call gets copies.
    std::string read(std::string section, std::string key) { return readini(section, key, file); }
    // The parameters are taken by value, so literals can be passed and writeini only ever changes
    // these copies.
    void write(std::string section, std::string key, std::string value) { writeini(section, key, value, file); }

    // A path in the test's folder, as UTF-8 text (the folder's own name is ASCII).
    std::string inside(const std::string& name) const { return dir.path().string() + platform::pathseparator + name; }

    // dir has to stay declared before file: members are built in declaration order, and file's
    // initializer calls dir.file.
    TempDir dir;
    std::string file = dir.file("PELTA.dll");
};

TEST_F(AyarModul, ReadsTheValue) {
    writefile(file, "[ayar]\r\nveritabani=1\r\nip=C:\\veri\\data.mdb\r\n");
    EXPECT_EQ(read("ayar", "veritabani"), "1");
    EXPECT_EQ(read("ayar", "ip"), "C:\\veri\\data.mdb");
}

TEST_F(AyarModul, MissingKeyReadsEmpty) {
    writefile(file, "[ayar]\r\nveritabani=1\r\n");
    EXPECT_EQ(read("ayar", "sqladi"), "");
    EXPECT_EQ(read("diger", "veritabani"), "");
}

// A read of a missing file gives the empty text and does not create the file as a side effect.
TEST_F(AyarModul, MissingFileReadsEmptyAndStaysMissing) {
    EXPECT_EQ(read("ayar", "veritabani"), "");
    EXPECT_FALSE(fs::exists(file));
}

// A 300-character value comes back as its first 254 characters, while a 254-character value comes
// back whole, so 254 is where readini cuts.
TEST_F(AyarModul, LongValueIsCutTo254Characters) {
    writefile(file, "[ayar]\r\nuzun=" + std::string(300, 'u') + "\r\ntam=" + std::string(254, 't') + "\r\n");
    EXPECT_EQ(read("ayar", "uzun"), std::string(254, 'u'));
    EXPECT_EQ(read("ayar", "tam"), std::string(254, 't'));
}

// The cut counts characters: 254 Turkish letters are 254 characters, 508 bytes.
TEST_F(AyarModul, CutCountsCharactersNotBytes) {
    writefile(file, "[ayar]\r\nuzun=" + std::string(300, '\xFE') + "\r\n");
    std::string expected;
    for (int i = 0; i < 254; ++i) expected += "ş";
    EXPECT_EQ(read("ayar", "uzun"), expected);
}

TEST_F(AyarModul, AnsiBytesOfTheFileReadAsTheirCharacters) {
    writefile(file, "[ayar]\r\nsqlsifre=\xDE\xFD\xF0\xDD\xFC\x80\r\n");
    EXPECT_EQ(read("ayar", "sqlsifre"), "Şığİü€");
}

TEST_F(AyarModul, TurkishNamesAreFound) {
    writefile(file,
              "[\xDE"
              "ube]\r\n\xFE"
              "ifre=1\r\n");
    // The section and key are given in UTF-8 and match names the file holds as single code-page
    // bytes, so the names are converted before the file is searched.
    EXPECT_EQ(read("Şube", "şifre"), "1");
}

// The texts go to the file in the ANSI code page: a character that it lacks
// has become '?' before the file is searched, and the caller's variables show it.
TEST_F(AyarModul, TextsComeBackConvertedToTheCodePageAndBack) {
    // The file holds a literal '?' where the caller's texts have ✓, so the lookup finds 7 only if
    // the conversion happened before the search. The path copy checks that the path is not
    // converted the same way.
    writefile(file, "[ayar?]\r\nip?=7\r\n");
    std::string section = "ayar✓";
    std::string key = "ip✓";
    std::string path = file;
    EXPECT_EQ(readini(section, key, path), "7");
    EXPECT_EQ(section, "ayar?");
    EXPECT_EQ(key, "ip?");
    EXPECT_EQ(path, file);
}

// The path goes to the system as Unicode: a folder whose letters the ANSI code
// page lacks is found, and the caller's path stays as it was.
TEST_F(AyarModul, PathOutsideTheCodePageIsFoundAndStaysWhole) {
    // Runs once for each of two folder names that the code page cannot spell. Each run writes and
    // then reads through fresh path copies and checks that neither call alters the path.
    // cutbyreadini must report no cut for the three-letter value.
    for (const std::string folder : {"Настройки", "ayar✓"}) {
        // The UTF-8 bytes are passed as a std::u8string, so std::filesystem::path takes them as
        // UTF-8 rather than in the system's narrow encoding.
        fs::create_directory(dir.path() / std::u8string(folder.begin(), folder.end()));
        const std::string path = inside(folder) + platform::pathseparator + "PELTA.dll";
        std::string section = "ayar", key = "ip", value = "çay", writepath = path;
        writeini(section, key, value, writepath);
        EXPECT_EQ(writepath, path);
        std::string readpath = path;
        EXPECT_EQ(readini(section, key, readpath), "çay") << folder;
        EXPECT_EQ(readpath, path);
        EXPECT_FALSE(cutbyreadini(section, key, path));
    }
}

// line is written as the only line under [ayar]; cut is what cutbyreadini must say for key v.
struct CutCase {
    std::string name;
    std::string line;  // the line of key v in [ayar]
    bool cut;
};

void PrintTo(const CutCase& row, std::ostream* out) { *out << row.name; }

// Inherits the fixture, so each row gets its own temporary file; WithParamInterface supplies
// GetParam.
class CutByReadini : public AyarModul, public ::testing::WithParamInterface<CutCase> {};

// A value that just fills readini's buffer reads whole; one character more is
// told apart, however the value is written.
TEST_P(CutByReadini, TellsAValueThatReadiniCuts) {
    writefile(file, "[ayar]\r\n" + GetParam().line + "\r\n");
    EXPECT_EQ(cutbyreadini("ayar", "v", file), GetParam().cut);
}

// For example, BlanksAround254 has 260 characters after the equals sign, but only 254 are left
// once the blanks are trimmed, so it is not cut. QuotedInner255 has 255 characters inside its
// quotes, so it is. KeyMissing and Past65536OtherKey are long but under another key, so they
// report false. Past65536InAnyCase still matches v with blanks and a capital.
INSTANTIATE_TEST_SUITE_P(Cases, CutByReadini,
                         ::testing::Values(CutCase{"Short", "v=abc", false},
                                           CutCase{"Exactly254", "v=" + std::string(254, 'x'), false},
                                           CutCase{"Just255", "v=" + std::string(255, 'x'), true},
                                           CutCase{"Thousand", "v=" + std::string(1000, 'x'), true},
                                           CutCase{"TenThousand", "v=" + std::string(10000, 'x'), true},
                                           CutCase{"BlanksAround254", "v=   " + std::string(254, 'x') + "   ", false},
                                           CutCase{"QuotedInner255", "v=\"" + std::string(255, 'x') + "\"", true},
                                           CutCase{"TurkishLetters255", "v=" + std::string(255, '\xFE'), true},
                                           CutCase{"KeyMissing", "w=" + std::string(300, 'x'), false},
                                           // The routine gives 5 characters of these.
                                           CutCase{"Past65536", "v=" + std::string(65536 + 5, 'x'), true},
                                           CutCase{"Past65536InAnyCase", "  V  =" + std::string(65536 + 5, 'x'), true},
                                           CutCase{"Past65536OtherKey", "w=" + std::string(65536 + 5, 'x'), false}),
                         hizlikdv::testing::RowName());

// A relative name is joined to the current folder with the platform separator. A full path comes
// back as given, and the empty text stays empty. The expected text is built from u8string, so both
// sides are UTF-8.
TEST(FullPath, MakesARelativePathFullFromTheCurrentFolder) {
    const std::u8string here = fs::current_path().u8string();
    const std::string expected = std::string(here.begin(), here.end()) + platform::pathseparator + "deneme.ini";
    EXPECT_EQ(fullpath("deneme.ini"), expected);
    EXPECT_EQ(fullpath(expected), expected);
    EXPECT_EQ(fullpath(""), "");
    // From a root (on Windows the current drive's): as written.
    EXPECT_EQ(fullpath("/kök/PELTA.dll"), "/kök/PELTA.dll");
}

TEST_F(AyarModul, FileInAFolderWithTurkishLetters) {
    const std::string folder = "Ayarlar-ŞĞİ";
    fs::create_directory(dir.path() / std::u8string(folder.begin(), folder.end()));
    std::string path = inside(folder) + platform::pathseparator + "PELTA.dll";
    std::string section = "ayar", key = "ip", value = "çay";
    writeini(section, key, value, path);
    EXPECT_TRUE(fs::exists(dir.path() / std::u8string(folder.begin(), folder.end()) / "PELTA.dll"));
    EXPECT_EQ(readini(section, key, path), "çay");
}

// The second write of veritabani replaces its line in place, so sqladi, written in between, stays
// after it instead of moving.
TEST_F(AyarModul, WriteCreatesTheFileAndTheSection) {
    write("ayar", "veritabani", "1");
    EXPECT_EQ(readfile(file), "[ayar]\r\nveritabani=1\r\n");
    write("ayar", "sqladi", "SUNUCU\\SQLEXPRESS");
    write("ayar", "veritabani", "2");
    EXPECT_EQ(readfile(file), "[ayar]\r\nveritabani=2\r\nsqladi=SUNUCU\\SQLEXPRESS\r\n");
    EXPECT_EQ(read("ayar", "sqladi"), "SUNUCU\\SQLEXPRESS");
}

// After the call, the caller's value holds '?' where ✓ was, and the file holds the code-page bytes
// of the converted text.
TEST_F(AyarModul, WrittenValueComesBackConverted) {
    std::string section = "ayar", key = "sqlsifre", value = "Şifre✓";
    writeini(section, key, value, file);
    EXPECT_EQ(value, "Şifre?");
    EXPECT_EQ(readfile(file),
              "[ayar]\r\nsqlsifre=\xDE"
              "ifre?\r\n");
}

// The folder yok does not exist: the write neither throws nor creates the folder.
TEST_F(AyarModul, RefusedWriteGoesUnnoticed) {
    std::string inmissing = dir.file("yok") + "/PELTA.dll";
    std::string section = "ayar", key = "ip", value = "1";
    EXPECT_NO_THROW(writeini(section, key, value, inmissing));
    EXPECT_FALSE(fs::exists(dir.path() / "yok"));
}

// Clears every write bit, then skips when the process can still append (as root can). Otherwise
// the write must not throw and must leave the bytes as they were.
TEST_F(AyarModul, WriteOnAReadOnlyFileLeavesItUnchanged) {
    writefile(file, "[ayar]\r\nveritabani=1\r\n");
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (canstillwrite(file)) GTEST_SKIP() << "this user writes read-only files all the same (root does)";
    EXPECT_NO_THROW(write("ayar", "veritabani", "2"));
    EXPECT_EQ(readfile(file), "[ayar]\r\nveritabani=1\r\n");
}

// Finds the folder of the running test executable. On Windows, GetModuleFileNameW with a null
// module fills a 32768-character buffer with the executable's path; elsewhere, /proc/self/exe is
// resolved through canonical.
fs::path testprogramfolder() {
#ifdef _WIN32
    std::wstring path(32768, L'\0');
    // Resizing to the returned count drops the unused NUL characters; a return of 0 leaves an
    // empty path.
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return fs::path(path).parent_path();
#else
    return fs::canonical("/proc/self/exe").parent_path();
#endif
}

// settingsfile must end in the separator followed by PELTA.dll, and its folder must equal the test
// executable's folder.
TEST(SettingsFile, LiesBesideTheProgram) {
    std::string path = settingsfile();
#ifdef _WIN32
    const std::string name = "\\PELTA.dll";
#else
    const std::string name = "/PELTA.dll";
#endif
    ASSERT_GE(path.size(), name.size());
    EXPECT_EQ(path.substr(path.size() - name.size()), name);
    EXPECT_EQ(fs::path(path).parent_path(), testprogramfolder());
}

TEST(SettingsFile, IsBuiltAnewAndTheSameEachTime) { EXPECT_EQ(settingsfile(), settingsfile()); }

// Where the settings are looked for when none is named: the program's folder,
// then the user's own settings folder.
struct Place {
    const char* name;
    bool beside;         // a PELTA.dll lies beside the program
    bool userfolder;     // the system has a settings folder of the user's (Linux)
    bool inuserfolder;   // a PELTA.dll lies in it
    const char* chosen;  // "beside" or "user"
};

void PrintTo(const Place& place, std::ostream* out) { *out << place.name; }

class DefaultPlaces : public ::testing::TestWithParam<Place> {};

// Builds bin and config/hizlikdv in a fresh folder, writes the files each row asks for, and passes
// the beside path with an optional user folder. The beside path is expected when its file exists
// or when there is no user folder; otherwise the user path is expected, even if its file is
// missing. places lists the beside path and then the user file.
TEST_P(DefaultPlaces, BesideTheProgramWinsElseTheUsersFolder) {
    const Place& place = GetParam();
    TempDir dir;
    fs::create_directories(dir.path() / "bin");
    fs::create_directories(dir.path() / "config" / "hizlikdv");
    const std::string beside = dir.file("bin/PELTA.dll");
    const std::string user = dir.file("config/hizlikdv") + platform::pathseparator + "PELTA.dll";
    if (place.beside) writefile(beside, "[ayar]\r\n");
    if (place.inuserfolder) writefile(user, "[ayar]\r\n");
    std::optional<std::string> userfolder;
    if (place.userfolder) userfolder = dir.file("config/hizlikdv");
    DefaultLocation location(beside, userfolder);
    EXPECT_EQ(location.build(), std::string(place.chosen) == "beside" ? beside : user);
    const std::vector<std::string> places =
        place.userfolder ? std::vector<std::string>{beside, user} : std::vector<std::string>{beside};
    EXPECT_EQ(location.places(), places);
}

// UsersFolderWhenNoFileAnywhere picks the user path although no file exists, while
// BesideOnlyWithoutAUserFolder picks beside although no file exists there either.
INSTANTIATE_TEST_SUITE_P(Cases, DefaultPlaces,
                         ::testing::Values(Place{"BesideWinsOverTheUsersFile", true, true, true, "beside"},
                                           Place{"BesideWinsOverAnEmptyUserFolder", true, true, false, "beside"},
                                           Place{"UsersFileWhenNoneBeside", false, true, true, "user"},
                                           Place{"UsersFolderWhenNoFileAnywhere", false, true, false, "user"},
                                           Place{"BesideOnlyWithoutAUserFolder", false, false, false, "beside"}),
                         hizlikdv::testing::RowName{});

// A file put beside the program while the program runs wins from then on.
TEST(DefaultLocationTest, LooksAgainOnEveryBuild) {
    // The first build misses beside because the file is absent and a user folder is given. Once
    // the file is written, the same object returns beside, so existence is checked on each build
    // call.
    TempDir dir;
    const std::string beside = dir.file("PELTA.dll");
    DefaultLocation location(beside, dir.file("config"));
    EXPECT_NE(location.build(), beside);
    writefile(beside, "[ayar]\r\n");
    EXPECT_EQ(location.build(), beside);
}

// The user's folder is made on the first save, open to its owner alone; beside
// the program nothing is made.
TEST(DefaultLocationTest, MakesTheUsersFolderOnlyWhenItsFileIsInUse) {
    // makefolder returns an error code, so false means it succeeded. Both the new folder and the
    // .config folder above it get mode 0700 on POSIX, and a second call on the existing folder
    // also succeeds. When the beside file exists, nothing is made under config.
    TempDir dir;
    const std::string folder = dir.file("ev/.config/hizlikdv");
    DefaultLocation location(dir.file("PELTA.dll"), folder);
    EXPECT_FALSE(location.makefolder());
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_FALSE(location.makefolder()) << "a folder that is there already";
#ifndef _WIN32
    struct stat status {};
    ASSERT_EQ(::stat(folder.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(dir.file("ev/.config").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
#endif

    TempDir other;
    writefile(other.file("PELTA.dll"), "[ayar]\r\n");
    DefaultLocation beside(other.file("PELTA.dll"), other.file("config/hizlikdv"));
    EXPECT_FALSE(beside.makefolder());
    EXPECT_FALSE(fs::exists(other.path() / "config"));
}

// A plain file named config blocks config/hizlikdv. POSIX must report not_a_directory, while on
// Windows only some error is required.
TEST(DefaultLocationTest, AFileInTheWayOfTheFolderIsAnError) {
    TempDir dir;
    writefile(dir.file("config"), "");
    DefaultLocation location(dir.file("PELTA.dll"), dir.file("config/hizlikdv"));
#ifdef _WIN32
    EXPECT_TRUE(location.makefolder());
#else
    EXPECT_EQ(location.makefolder(), std::errc::not_a_directory);
#endif
}

#ifndef _WIN32
// The rules of the XDG base directories, from the environment's two values.
struct XdgCase {
    const char* name;
    const char* xdgconfighome;  // null: unset
    const char* home;
    std::optional<std::string> folder;
};

void PrintTo(const XdgCase& row, std::ostream* out) { *out << row.name; }

class XdgRules : public ::testing::TestWithParam<XdgCase> {};

TEST_P(XdgRules, GiveTheUsersSettingsFolder) {
    const XdgCase& row = GetParam();
    EXPECT_EQ(platform::usersettingsfolder(row.xdgconfighome, row.home), row.folder);
}

// Trailing separators are removed from both values, and an empty or relative XDG_CONFIG_HOME falls
// back to HOME/.config. When neither value gives a full path, the result is nullopt.
INSTANTIATE_TEST_SUITE_P(
    Cases, XdgRules,
    ::testing::Values(XdgCase{"XdgConfigHomeWhenSet", "/srv/ayar", "/home/ali", "/srv/ayar/hizlikdv"},
                      XdgCase{"DotConfigWhenUnset", nullptr, "/home/ali", "/home/ali/.config/hizlikdv"},
                      XdgCase{"EmptyXdgConfigHomeIsIgnored", "", "/home/ali", "/home/ali/.config/hizlikdv"},
                      XdgCase{"RelativeXdgConfigHomeIsIgnored", "ayar", "/home/ali", "/home/ali/.config/hizlikdv"},
                      XdgCase{"TrailingSeparatorsDropped", "/srv/ayar//", "/home/ali/", "/srv/ayar/hizlikdv"},
                      XdgCase{"HomeTrailingSeparatorDropped", nullptr, "/home/ali/", "/home/ali/.config/hizlikdv"},
                      XdgCase{"NoFullPathAnywhere", "ayar", "", std::nullopt},
                      XdgCase{"NothingSet", nullptr, nullptr, std::nullopt}),
    hizlikdv::testing::RowName{});

// An environment variable set for the length of a test.
class ScopedVariable {
public:
    // Saves the old value, then sets the new one, or unsets the variable when value is null; the
    // destructor restores or unsets it. name is kept as a pointer, so the text must outlive the
    // object, as the literals here do.
    ScopedVariable(const char* name, const char* value) : name_(name) {
        // The old value is copied because the pointer from getenv may be invalidated by the setenv
        // that follows.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Copying is deleted, so the restore runs only once for each variable.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The program's location takes this process's environment.
TEST(DefaultLocationTest, FollowsTheEnvironment) {
    {
        // The inner block restores XDG_CONFIG_HOME before the second pair is set. places starts
        // with settingsfile and then the user file under the given folder.
        ScopedVariable xdg("XDG_CONFIG_HOME", "/srv/ayar");
        EXPECT_EQ(DefaultLocation().places(),
                  (std::vector<std::string>{settingsfile(), "/srv/ayar/hizlikdv/PELTA.dll"}));
    }
    // An empty XDG_CONFIG_HOME is ignored, as the XdgRules rows show, so HOME decides the user
    // folder.
    ScopedVariable xdg("XDG_CONFIG_HOME", "");
    ScopedVariable home("HOME", "/home/ali");
    EXPECT_EQ(DefaultLocation().places(),
              (std::vector<std::string>{settingsfile(), "/home/ali/.config/hizlikdv/PELTA.dll"}));
}
#else
// On Windows usersettingsfolder gives nullopt even when both values are full paths, so places
// holds only settingsfile and build returns it.
TEST(DefaultLocationTest, WindowsLooksBesideTheProgramOnly) {
    EXPECT_EQ(platform::usersettingsfolder("C:\\ayar", "C:\\Users\\ali"), std::nullopt);
    EXPECT_EQ(DefaultLocation().places(), std::vector<std::string>{settingsfile()});
    EXPECT_EQ(DefaultLocation().build(), settingsfile());
}
#endif

}  // namespace
}  // namespace hizlikdv::ayarmodul
