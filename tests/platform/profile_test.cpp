/*
 * Tests getprivateprofilestring and writeprivateprofilestring against what Windows does with the
 * same files, each test in a fresh temporary folder. Table-driven read and write rows come from
 * profilecases; each gives file content, section, key, the expected outcome and whether Wine is
 * known to differ. readprofile wraps every read, checking the returned count and the closing NUL.
 * Other tests cover missing files and folders, buffer cutting, defaults, read-only files and
 * Unicode paths. Off Windows they also check that a write rewrites the file in place.
 */
#include "platform/profile.h"

#include "platform/profilecases.h"
#include "support/rowname.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#endif

namespace hizlikdv::platform {
namespace {

namespace fs = std::filesystem;
using testing::readfile;
using testing::TempDir;
using testing::writefile;
using testing::profilecases::ReadCase;
using testing::profilecases::WriteCase;

// Handed in as the default wherever the test must tell "not found" from "empty".
constexpr const char* absent = "<yok>";

// Wine is recognised by ntdll exporting wine_get_version; off Windows the answer is false.
bool underwine() {
#ifdef _WIN32
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
#else
    return false;
#endif
}

// Keeps the returned text together with the count the function reported, so tests can check both.
struct Read {
    std::string value;
    unsigned long count;
};

// Filling the buffer with 0x7F makes an unwritten position visible. The count must stay below size
// and be followed by a NUL. With size 4 and value "123456", the count is 3 and the text is "123".
Read readprofile(const std::string& section, const std::string& key, const std::string& file, unsigned long size = 255,
                 const char* deflt = absent) {
    std::string buffer(size, '\x7F');
    unsigned long count =
        getprivateprofilestring(section.c_str(), key.c_str(), deflt, buffer.data(), size, file.c_str());
    EXPECT_LT(count, size);
    EXPECT_EQ(buffer[count], '\0') << "the value is not ended by a NUL";
    // Cutting at count drops the 0x7F fill after the NUL.
    return {buffer.substr(0, count), count};
}

// Root writes a read-only file all the same, under Wine too; there the refusal
// cannot be shown.
bool canstillwrite(const std::string& path) { return static_cast<bool>(std::ofstream(path, std::ios::app)); }

// Each test gets its own temporary folder and a path inside it; the file exists only once a test
// writes it.
class ProfileFile : public ::testing::Test {
protected:
    TempDir dir;
    // Declared after dir so that dir is built before its file() is called here.
    std::string file = dir.file("PELTA.dll");
};

class ProfileFileRead : public ProfileFile, public ::testing::WithParamInterface<ReadCase> {};

// Reads through a buffer of 255 bytes, as the settings module does: whatever the
// parser finds comes back cut to 254 bytes.
TEST_P(ProfileFileRead, ReadsWhatWindowsReads) {
    const ReadCase& row = GetParam();
    // Rows marked as differing under Wine are skipped only when running under Wine.
    if (row.winediffers && underwine()) GTEST_SKIP() << "Wine is known to differ from Windows here";
    writefile(file, row.content);
    Read read = readprofile(row.section, row.key, file);
    // No expected value means the key is not found and the default comes back. Otherwise the value
    // is cut to 254 bytes, the 255-byte buffer less its NUL, so a 300-byte value is read as its
    // first 254.
    EXPECT_EQ(read.value, row.expected ? row.expected->substr(0, 254) : absent);
    EXPECT_EQ(read.count, read.value.size());
}

// RowName builds each instance's test name from its row.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileFileRead, ::testing::ValuesIn(testing::profilecases::readcases()),
                         hizlikdv::testing::RowName());

class ProfileFileWrite : public ProfileFile, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProfileFileWrite, WritesWhatWindowsWrites) {
    const WriteCase& row = GetParam();
    if (row.winediffers && underwine()) GTEST_SKIP() << "Wine is known to differ from Windows here";
    writefile(file, row.before);
    // The call must report success, and then the whole file is compared byte for byte.
    EXPECT_TRUE(writeprivateprofilestring(row.section.c_str(), row.key.c_str(), row.value.c_str(), file.c_str()));
    EXPECT_EQ(readfile(file), row.after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileFileWrite, ::testing::ValuesIn(testing::profilecases::writecases()),
                         hizlikdv::testing::RowName());

TEST_F(ProfileFile, ReadingAMissingFileGivesTheDefaultAndCreatesNothing) {
    Read read = readprofile("ayar", "veritabani", file);
    EXPECT_EQ(read.value, absent);
    EXPECT_FALSE(fs::exists(file));
    // The temporary folder must stay empty: the read leaves no file behind.
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(ProfileFile, ValueIsCutToTheBuffer) {
    writefile(file, "[ayar]\r\nip=123456\r\n");
    // Size 4 holds three characters and the NUL, and size 7 holds all six; size 1 has room only
    // for the NUL, so the count is 0.
    EXPECT_EQ(readprofile("ayar", "ip", file, 4).value, "123");
    EXPECT_EQ(readprofile("ayar", "ip", file, 7).value, "123456");
    EXPECT_EQ(readprofile("ayar", "ip", file, 1).count, 0u);
}

TEST_F(ProfileFile, DefaultLosesTrailingSpacesAndIsCutToo) {
    // Trailing spaces of the default are dropped ("yok  " gives "yok"), and then a size of 3 cuts
    // "yok" to "yo".
    EXPECT_EQ(readprofile("ayar", "ip", file, 255, "yok  ").value, "yok");
    EXPECT_EQ(readprofile("ayar", "ip", file, 3, "yok").value, "yo");
}

TEST_F(ProfileFile, WriteCreatesAMissingFile) {
    EXPECT_TRUE(writeprivateprofilestring("ayar", "veritabani", "1", file.c_str()));
    // A new file gets the section header and the key line, each ended by CRLF.
    EXPECT_EQ(readfile(file), "[ayar]\r\nveritabani=1\r\n");
    EXPECT_EQ(readprofile("ayar", "veritabani", file).value, "1");
}

TEST_F(ProfileFile, WriteIntoAMissingFolderFailsAndCreatesNothing) {
    // The folder "yok" does not exist; the write must fail without creating it.
    std::string inmissing = dir.file("yok") + "/PELTA.dll";
    EXPECT_FALSE(writeprivateprofilestring("ayar", "ip", "1", inmissing.c_str()));
    EXPECT_FALSE(fs::exists(dir.path() / "yok"));
}

TEST_F(ProfileFile, WriteOntoAFolderFails) {
    // A folder stands at the file's path, so the write must fail and leave the folder as it is.
    fs::create_directory(file);
    EXPECT_FALSE(writeprivateprofilestring("ayar", "ip", "1", file.c_str()));
    EXPECT_TRUE(fs::is_directory(file));
}

TEST_F(ProfileFile, WriteOnAReadOnlyFileFailsAndLeavesItUnchanged) {
    const std::string before = "[ayar]\r\nip=1\r\n";
    writefile(file, before);
    // All write bits are removed; where the process can still append, as root can, the test is
    // skipped.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (canstillwrite(file)) GTEST_SKIP() << "this user writes read-only files all the same (root does)";
    EXPECT_FALSE(writeprivateprofilestring("ayar", "ip", "2", file.c_str()));
    // Both replacing an existing key and adding a new one must fail, and the file must keep its
    // bytes.
    EXPECT_FALSE(writeprivateprofilestring("ayar", "port", "3", file.c_str()));
    EXPECT_EQ(readfile(file), before);
}

// The file's path is Unicode, whatever the ANSI code page lacks: a folder in
// Cyrillic letters or in Turkish ones is found, on Windows through the wide
// routines. Only the file's contents are in the code page.
TEST_F(ProfileFile, FileNameIsUnicode) {
    for (const std::string folder : {"Папка", "Şube-ığüçö", "日本"}) {
        // The UTF-8 literal is turned into a u8string so that the path is read as UTF-8, not in
        // the narrow locale.
        const fs::path ondisk = dir.path() / std::u8string(folder.begin(), folder.end());
        fs::create_directory(ondisk);
        const std::u8string utf8 = (ondisk / "PELTA.dll").generic_u8string();
        // generic_u8string gives forward slashes; its bytes are copied into a std::string because
        // the profile routines take char pointers.
        const std::string path(utf8.begin(), utf8.end());
        // The value is a single byte above 0x7F, which must reach the file unchanged.
        EXPECT_TRUE(writeprivateprofilestring("ayar", "ip", "\xFE", path.c_str())) << folder;
        std::ifstream written(ondisk / "PELTA.dll", std::ios::binary);
        // Opened through fs::path and read in binary, so the exact bytes on disk are compared.
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "[ayar]\r\nip=\xFE\r\n") << folder;
        EXPECT_EQ(readprofile("ayar", "ip", path).value, "\xFE") << folder;
    }
}

#ifndef _WIN32

// The file is rewritten where it lies, not replaced by a new one.
TEST_F(ProfileFile, WriteKeepsTheFilesPermissionsAndLinks) {
    writefile(file, "[ayar]\r\nip=1\r\n");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    std::string link = dir.file("link.dll");
    fs::create_symlink(file, link);
    // The write goes through the link, and a value of 500 bytes makes the file grow.
    EXPECT_TRUE(writeprivateprofilestring("ayar", "ip", std::string(500, 'x').c_str(), link.c_str()));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readfile(file), "[ayar]\r\nip=" + std::string(500, 'x') + "\r\n");
    // The target keeps the permissions set above, and the link stays a link.
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ProfileFile, ShorterContentLeavesNoTail) {
    // Replacing the 500-byte value with a shorter one must shrink the file, leaving no old bytes
    // after the new end.
    writefile(file, "[ayar]\r\nip=" + std::string(500, 'x') + "\r\nport=1\r\n");
    EXPECT_TRUE(writeprivateprofilestring("ayar", "ip", "1", file.c_str()));
    EXPECT_EQ(readfile(file), "[ayar]\r\nip=1\r\nport=1\r\n");
}

#endif

}  // namespace
}  // namespace hizlikdv::platform
