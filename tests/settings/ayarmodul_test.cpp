#include "settings/ayarmodul.h"

#include "platform/programfolder.h"
#include "support/rowname.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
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
    void write(std::string section, std::string key, std::string value) { writeini(section, key, value, file); }

    // A path in the test's folder, as UTF-8 text (the folder's own name is ASCII).
    std::string inside(const std::string& name) const { return dir.path().string() + platform::pathseparator + name; }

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

TEST_F(AyarModul, MissingFileReadsEmptyAndStaysMissing) {
    EXPECT_EQ(read("ayar", "veritabani"), "");
    EXPECT_FALSE(fs::exists(file));
}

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
    EXPECT_EQ(read("Şube", "şifre"), "1");
}

// The texts go to the file in the ANSI code page: a character that it lacks
// has become '?' before the file is searched, and the caller's variables show it.
TEST_F(AyarModul, TextsComeBackConvertedToTheCodePageAndBack) {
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
    for (const std::string folder : {"Настройки", "ayar✓"}) {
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

struct CutCase {
    std::string name;
    std::string line;  // the line of key v in [ayar]
    bool cut;
};

void PrintTo(const CutCase& row, std::ostream* out) { *out << row.name; }

class CutByReadini : public AyarModul, public ::testing::WithParamInterface<CutCase> {};

// A value that just fills readini's buffer reads whole; one character more is
// told apart, however the value is written.
TEST_P(CutByReadini, TellsAValueThatReadiniCuts) {
    writefile(file, "[ayar]\r\n" + GetParam().line + "\r\n");
    EXPECT_EQ(cutbyreadini("ayar", "v", file), GetParam().cut);
}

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

TEST_F(AyarModul, WriteCreatesTheFileAndTheSection) {
    write("ayar", "veritabani", "1");
    EXPECT_EQ(readfile(file), "[ayar]\r\nveritabani=1\r\n");
    write("ayar", "sqladi", "SUNUCU\\SQLEXPRESS");
    write("ayar", "veritabani", "2");
    EXPECT_EQ(readfile(file), "[ayar]\r\nveritabani=2\r\nsqladi=SUNUCU\\SQLEXPRESS\r\n");
    EXPECT_EQ(read("ayar", "sqladi"), "SUNUCU\\SQLEXPRESS");
}

TEST_F(AyarModul, WrittenValueComesBackConverted) {
    std::string section = "ayar", key = "sqlsifre", value = "Şifre✓";
    writeini(section, key, value, file);
    EXPECT_EQ(value, "Şifre?");
    EXPECT_EQ(readfile(file),
              "[ayar]\r\nsqlsifre=\xDE"
              "ifre?\r\n");
}

TEST_F(AyarModul, RefusedWriteGoesUnnoticed) {
    std::string inmissing = dir.file("yok") + "/PELTA.dll";
    std::string section = "ayar", key = "ip", value = "1";
    EXPECT_NO_THROW(writeini(section, key, value, inmissing));
    EXPECT_FALSE(fs::exists(dir.path() / "yok"));
}

TEST_F(AyarModul, WriteOnAReadOnlyFileLeavesItUnchanged) {
    writefile(file, "[ayar]\r\nveritabani=1\r\n");
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (canstillwrite(file)) GTEST_SKIP() << "this user writes read-only files all the same (root does)";
    EXPECT_NO_THROW(write("ayar", "veritabani", "2"));
    EXPECT_EQ(readfile(file), "[ayar]\r\nveritabani=1\r\n");
}

fs::path testprogramfolder() {
#ifdef _WIN32
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return fs::path(path).parent_path();
#else
    return fs::canonical("/proc/self/exe").parent_path();
#endif
}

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

}  // namespace
}  // namespace hizlikdv::ayarmodul
