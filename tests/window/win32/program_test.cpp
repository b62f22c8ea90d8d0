// hizlikdv.exe itself, started as a user would start it: the headless mode with
// its output redirected, the settings file beside the program, and the
// resources that the executable carries.
#include "settings/ayarmodul.h"
#include "support/keptlines.h"
#include "support/loopback.h"
#include "support/rowname.h"
#include "support/settingsfile.h"
#include "support/sqlitefile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#if !defined(HIZLIKDV_EXE) || !defined(HIZLIKDV_COM)
#error "HIZLIKDV_EXE and HIZLIKDV_COM must name the program under test and its console twin"
#endif

namespace hizlikdv::testing {
namespace {

namespace fs = std::filesystem;

struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using Handle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

std::wstring widen(const std::string& utf8) {
    std::wstring wide(static_cast<std::size_t>(
                          MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0)),
                      L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                        static_cast<int>(wide.size()));
    return wide;
}

struct Finished {
    DWORD status = 0;
    std::string out;  // the bytes written to the standard output
    std::string err;  // and to the standard error
};

// Where the program's standard output goes: a pipe that the test reads, or a
// file that it is appended to (as `>>` does; `>` when the file is new).
struct Redirect {
    std::string outfile;  // empty: a pipe
    std::string folder;   // the working folder; empty: the test's
};

// Runs a command line with its standard output redirected and its standard
// error in a file, as a shell redirection would, and waits for it.
Finished startline(std::wstring commandline, const TempDir& dir, const Redirect& redirect = {}) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readraw = nullptr, writeraw = nullptr;
    if (!CreatePipe(&readraw, &writeraw, &inherit, 0)) throw std::runtime_error("CreatePipe");
    Handle reader(readraw), writer(writeraw);
    SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);
    const std::wstring errpath = widen(dir.file("stderr.txt"));
    Handle errfile(CreateFileW(errpath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    Handle outfile;
    if (!redirect.outfile.empty()) {
        outfile.reset(CreateFileW(widen(redirect.outfile).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                  OPEN_ALWAYS, 0, nullptr));
        SetFilePointerEx(outfile.get(), LARGE_INTEGER{}, nullptr, FILE_END);
    }
    startup.hStdOutput = outfile ? outfile.get() : writer.get();
    startup.hStdError = errfile.get();
    PROCESS_INFORMATION info{};
    const std::wstring folder = widen(redirect.folder);
    if (!CreateProcessW(nullptr, commandline.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        throw std::runtime_error("CreateProcessW failed");
    outfile.reset();
    Handle process(info.hProcess), thread(info.hThread);
    writer.reset();  // the pipe ends when the child lets go of its end
    errfile.reset();

    Finished finished;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(reader.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) finished.out.append(chunk, got);
    WaitForSingleObject(process.get(), INFINITE);
    GetExitCodeProcess(process.get(), &finished.status);
    finished.err = readfile(dir.file("stderr.txt"));
    return finished;
}

// Runs the program with its arguments, each quoted.
Finished start(const std::string& program, const std::vector<std::string>& arguments, const TempDir& dir,
               const Redirect& redirect = {}) {
    std::wstring commandline = L"\"" + widen(program) + L"\"";
    for (const auto& argument : arguments) commandline += L" \"" + widen(argument) + L"\"";
    return startline(commandline, dir, redirect);
}

class Program : public ::testing::Test {
protected:
    Finished run(const std::vector<std::string>& arguments) { return start(HIZLIKDV_EXE, arguments, dir); }
    // Without the copy of the database file: these cases are about the report's
    // form; the copy's line is the headless and session tests' business.
    void usedb() { writesettings(settingspath, {{"veritabani", "1"}, {"ip", db}, {"yedek", "0"}}); }
    // The report's line of the one journal beside the settings file; empty when
    // there is not exactly one.
    std::string journalline() const {
        const std::vector<fs::path> journals = journalsbeside(settingspath);
        if (journals.size() != 1) return {};
        const std::u8string file = journals[0].u8string();
        return "günlük: " + std::string(file.begin(), file.end()) + " (geri almak için: hizlikdv --undo)";
    }

    TempDir dir;
    std::string settingspath = dir.file("PELTA.dll");
    std::string db = dir.file("dukkan.db");
};

TEST_F(Program, ApplyChangesTheDatabaseAndPrintsTheReportAsUtf8) {
    makeshopdb(db, {"'8'", "'18'", "'18'"}, {"'8'"});
    usedb();
    const Finished finished = run({"--apply", "--settings", settingspath});
    EXPECT_EQ(finished.status, 0u) << finished.err;
    // The journal of the change, beside the settings file, is named before the message.
    EXPECT_EQ(finished.out,
              "grub 8 -> 10: 1 satır\ngrub 18 -> 20: 2 satır\nurunler 8 -> 10: 1 satır\n"
              "urunler 18 -> 20: 0 satır\n" +
                  journalline() + "\nİŞLEMİNİZ YAPILDI\n");
    EXPECT_EQ(finished.err, "");
    EXPECT_EQ(kdvcolumn(db, "grub"), (std::vector<std::string>{"text:10", "text:20", "text:20"}));
}

TEST_F(Program, ExitStatusAndErrorsReachTheCaller) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        DWORD status;
        bool toerr;  // the text goes to the standard error rather than the output
    };
    const Case cases[] = {
        {"usage error", {"--bogus"}, 64, true},
        {"no settings file", {"--apply", "--settings", dir.file("yok.dll")}, 2, false},
        {"help", {"--help"}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished finished = run(c.arguments);
        EXPECT_EQ(finished.status, c.status);
        EXPECT_FALSE((c.toerr ? finished.err : finished.out).empty());
        EXPECT_TRUE((c.toerr ? finished.out : finished.err).empty());
    }
}

TEST_F(Program, VersionIsTheProjectVersion) {
    const Finished finished = run({"--version"});
    EXPECT_EQ(finished.status, 0u);
    EXPECT_EQ(finished.out, "hizlikdv " HIZLIKDV_VERSION "\n");
}

TEST_F(Program, ReadsThePeltaDllBesideItselfWhenNoSettingsAreNamed) {
    const std::string copy = dir.file("hizlikdv.exe");
    fs::copy_file(fs::u8path(HIZLIKDV_EXE), fs::u8path(copy));
    makeshopdb(db, {"'8'"}, {"'18'"});
    usedb();
    const Finished finished = start(copy, {"--apply"}, dir);
    EXPECT_EQ(finished.status, 0u) << finished.out << finished.err;
    EXPECT_EQ(kdvcolumn(db, "urunler"), std::vector<std::string>{"text:20"});
}

// A report saved with `hizlikdv --check > rapor.txt` opens rightly in Notepad:
// UTF-8 with its mark, CR LF. Appended with `>>`, it gets no second mark.
TEST_F(Program, ReportSavedToAFileIsUtf8WithAMarkAndWindowsLineEnds) {
    makeshopdb(db, {"'8'"}, {"'18'"});
    usedb();
    const std::string saved = dir.file("rapor.txt");
    const Finished first = start(HIZLIKDV_EXE, {"--version"}, dir, {saved, {}});
    EXPECT_EQ(first.status, 0u);
    EXPECT_EQ(readfile(saved), "\xEF\xBB\xBFhizlikdv " HIZLIKDV_VERSION "\r\n");
    const Finished second = start(HIZLIKDV_EXE, {"--apply", "--settings", settingspath}, dir, {saved, {}});
    EXPECT_EQ(second.status, 0u) << second.err;
    EXPECT_EQ(readfile(saved), "\xEF\xBB\xBFhizlikdv " HIZLIKDV_VERSION
                               "\r\n"
                               "grub 8 -> 10: 1 satır\r\ngrub 18 -> 20: 0 satır\r\nurunler 8 -> 10: 0 satır\r\n"
                               "urunler 18 -> 20: 1 satır\r\n" +
                                   journalline() + "\r\nİŞLEMİNİZ YAPILDI\r\n");
}

// Typed at the command prompt, "hizlikdv" finds the console twin hizlikdv.com
// before hizlikdv.exe: cmd waits for it, and its status is cmd's.
TEST_F(Program, CommandPromptRunsTheConsoleTwinAndTakesItsStatus) {
    fs::copy_file(fs::u8path(HIZLIKDV_EXE), fs::u8path(dir.file("hizlikdv.exe")));
    fs::copy_file(fs::u8path(HIZLIKDV_COM), fs::u8path(dir.file("hizlikdv.com")));
    makeshopdb(db, {"'8'"}, {"'8'", "'18'"});
    usedb();
    struct Case {
        const char* name;
        std::string command;
        DWORD status;
        std::string out;
    };
    const Case cases[] = {
        {"check", "hizlikdv --check", 0, "urunler 18 -> 20: 1 "},
        {"no settings", "hizlikdv --check --settings yok.dll", 2, "yok.dll"},
        {"usage error", "hizlikdv --bogus", 64, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Finished finished = startline(L"cmd.exe /c " + widen(c.command), dir, {{}, dir.path().string()});
        EXPECT_EQ(finished.status, c.status) << finished.out << finished.err;
        EXPECT_NE(finished.out.find(c.out), std::string::npos) << finished.out;
    }
    EXPECT_EQ(kdvcolumn(db, "urunler"), (std::vector<std::string>{"text:8", "text:18"}));
}

// "SQL Server", the driver that the program names when the settings name none,
// is FreeTDS in the tests' ODBC configuration, of the program's bitness: a port
// that refuses gives FreeTDS's own text back, and the password shows nowhere.
TEST_F(Program, DefaultSqlServerDriverReachesFreeTds) {
    writesettings(settingspath, {{"veritabani", "2"},
                                 {"sqladi", "127.0.0.1"},
                                 {"port", std::to_string(refusedport())},
                                 {"sqldata", "dukkan"},
                                 {"sql_baglanti_sekli", "1"},
                                 {"sqlkullanici", "kasa"},
                                 {"sqlsifre", "gizlisifre"}});
    const Finished finished = run({"--check", "--settings", settingspath});
    EXPECT_EQ(finished.status, 2u) << finished.out << finished.err;
    EXPECT_NE(finished.out.find("[FreeTDS]"), std::string::npos) << finished.out;
    EXPECT_NE(finished.out.find("Unable to connect"), std::string::npos) << finished.out;
    EXPECT_EQ((finished.out + finished.err).find("gizlisifre"), std::string::npos);
}

// Devices in place of the settings file or the database: refused by name, never
// opened, so that nothing waits on a console, a port, a pipe or a disk.
struct DeviceCase {
    const char* name;
    std::string path;
    bool database;  // the path is the database's (ip), else the settings file's
};

void PrintTo(const DeviceCase& row, std::ostream* out) { *out << row.name; }

class Devices : public Program, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(Devices, AreRefusedByName) {
    const DeviceCase& c = GetParam();
    // A pipe that is there and that nobody serves: opening it would take the one
    // instance that it has.
    Handle pipe;
    if (c.path.rfind("\\\\.\\pipe\\", 0) == 0)
        pipe.reset(CreateNamedPipeW(widen(c.path).c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr));
    std::string settings = settingspath;
    if (c.database)
        writesettings(settingspath, {{"veritabani", "1"}, {"ip", c.path}});
    else
        settings = c.path;
    const Finished finished = run({"--apply", "--settings", settings});
    EXPECT_EQ(finished.status, 2u) << finished.out << finished.err;
    const std::string reason = c.database
                                   ? "Veritabanı yolu bir dosya değil (aygıt, FIFO, soket ya da sistem dosyası): "
                                   : "Ayar dosyası bir dosya değil (aygıt, FIFO, soket ya da sistem dosyası): ";
    // The message names the file actually used: a bare name of the settings file
    // is taken from the current folder, where a device's name is the device.
    const std::string used = c.database ? c.path : ayarmodul::fullpath(c.path);
    EXPECT_NE(finished.out.find(reason + used + "\n"), std::string::npos) << finished.out;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Devices,
    ::testing::Values(DeviceCase{"ConAsSettings", "CON", false}, DeviceCase{"NulAsSettings", "NUL", false},
                      DeviceCase{"Com1AsSettings", "COM1", false},
                      DeviceCase{"NulWithAnExtensionInAFolderAsSettings", "C:\\Windows\\nul.txt", false},
                      DeviceCase{"PipeAsSettings", "\\\\.\\pipe\\hizlikdv-ayar", false},
                      DeviceCase{"PhysicalDriveAsSettings", "\\\\.\\PhysicalDrive0", false},
                      DeviceCase{"ConAsDatabase", "CON", true}, DeviceCase{"NulAsDatabase", "NUL", true},
                      DeviceCase{"Com1AsDatabase", "COM1", true},
                      DeviceCase{"PipeAsDatabase", "\\\\.\\pipe\\hizlikdv-veritabani", true},
                      DeviceCase{"PhysicalDriveAsDatabase", "\\\\.\\PhysicalDrive0", true}),
    hizlikdv::testing::RowName());

// Ctrl+Break in the console while --apply runs a step that would take minutes:
// the step is rolled back (or never started, when the key came first) and the
// run ends with status 3, having changed nothing.
TEST_F(Program, CtrlBreakInTheConsoleRollsTheRunningStepBack) {
    sqliteexec(db,
               "CREATE TABLE grub (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
               "INSERT INTO grub (ad, kdv) VALUES ('a', '8');"
               "CREATE TABLE urunler (id INTEGER PRIMARY KEY, ad TEXT, kdv TEXT);"
               "CREATE TRIGGER yavas AFTER UPDATE ON grub BEGIN SELECT count(*) FROM (WITH RECURSIVE c(x) AS "
               "(SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < 4000000000) SELECT x FROM c); END;");
    usedb();
    if (!GetConsoleWindow()) AllocConsole();
    std::wstring commandline = L"\"" + widen(HIZLIKDV_EXE) + L"\" --apply --settings \"" + widen(settingspath) + L"\"";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readraw = nullptr, writeraw = nullptr;
    ASSERT_TRUE(CreatePipe(&readraw, &writeraw, &inherit, 0));
    Handle reader(readraw), writer(writeraw);
    SetHandleInformation(reader.get(), HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writer.get();
    startup.hStdError = writer.get();
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(nullptr, commandline.data(), nullptr, nullptr, TRUE, CREATE_NEW_PROCESS_GROUP, nullptr,
                               nullptr, &startup, &info));
    Handle process(info.hProcess), thread(info.hThread);
    writer.reset();
    // The program hears the console once it has attached to it; until then a
    // Ctrl+Break goes by. So the key is sent again until the program ends.
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, info.dwProcessId);
        ended = WaitForSingleObject(process.get(), 100) == WAIT_OBJECT_0;
    }
    if (!ended) {
        TerminateProcess(process.get(), 99);
        WaitForSingleObject(process.get(), INFINITE);
        GTEST_SKIP() << "Wine did not pass the console's Ctrl+Break (GenerateConsoleCtrlEvent) on to the program";
    }
    std::string out;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(reader.get(), chunk, sizeof chunk, &got, nullptr) && got > 0) out.append(chunk, got);
    DWORD status = 0;
    GetExitCodeProcess(process.get(), &status);
    EXPECT_EQ(status, 3u) << out;
    EXPECT_TRUE(out == "kesildi: grub 8 -> 10 geri alındı; sonraki adımlar çalışmadı\n" ||
                out == "kesildi: grub 8 -> 10 ve sonraki adımlar çalışmadı\n")
        << out;
    EXPECT_EQ(kdvcolumn(db, "grub"), std::vector<std::string>{"text:8"});
}

// The executable's resources, read as the system reads them.
class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryExW(widen(HIZLIKDV_EXE).c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    std::string resource(LPCWSTR name, LPCWSTR type) {
        HRSRC found = FindResourceW(module, name, type);
        if (!found) return {};
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module, found)));
        return std::string(data, SizeofResource(module, found));
    }
    HMODULE module = nullptr;
};

TEST_F(Resources, IconHasItsThreeImages) {
#pragma pack(push, 2)
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitcount;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    const std::string group = resource(MAKEINTRESOURCEW(1), RT_GROUP_ICON);
    ASSERT_GE(group.size(), 6u);
    const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
    ASSERT_EQ(count, 3);
    ASSERT_EQ(group.size(), 6 + count * sizeof(GroupEntry));
    std::vector<std::string> images;
    for (WORD i = 0; i < count; ++i) {
        const auto* entry = reinterpret_cast<const GroupEntry*>(group.data() + 6 + i * sizeof(GroupEntry));
        images.push_back(std::to_string(entry->width) + "x" + std::to_string(entry->height) + "x" +
                         std::to_string(entry->bitcount) + "bpp");
    }
    EXPECT_EQ(images, (std::vector<std::string>{"32x32x1bpp", "32x32x4bpp", "16x16x4bpp"}));
}

TEST_F(Resources, ManifestAsksForCommonControlsSixAndDpiAwareness) {
    const std::string manifest = resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("<dpiAware"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"" HIZLIKDV_VERSION ".0\""), std::string::npos);
}

TEST_F(Resources, VersionInformationIsTheProjectVersion) {
    const std::wstring program = widen(HIZLIKDV_EXE);
    std::string block(GetFileVersionInfoSizeW(program.c_str(), nullptr), '\0');
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, static_cast<DWORD>(block.size()), block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS)) +
                  "." + std::to_string(HIWORD(fixed->dwFileVersionLS)),
              HIZLIKDV_VERSION);
    wchar_t* description = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\StringFileInfo\\041F04B0\\FileDescription",
                               reinterpret_cast<void**>(&description), &length));
    EXPECT_STREQ(description, L"HIZLI KDV DEĞİŞİMİ");
}

}  // namespace
}  // namespace hizlikdv::testing
