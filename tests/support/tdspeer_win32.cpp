// The TDS peer for the Windows tests, which run under Wine: the peer is a host
// program, and Wine starts a Unix program as a process of the host. Such a
// process gets no Windows pipes (Wine keeps those to itself) and no process
// handle, so the peer tells its port in a file beside its log and stops when a
// stop file appears there, or when the test's folder goes.
#include "support/tdspeer.h"

#include "support/tempdir.h"

#include <windows.h>

#include <chrono>
#include <stdexcept>

namespace hizlikdv::testing {

namespace {

using Clock = std::chrono::steady_clock;

bool underwine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

std::wstring widen(const std::string& utf8) {
    int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
    return wide;
}

// The host's interpreter by its name on drive Z:, the root of the host's files;
// the arguments stay Unix paths, which the host program reads.
std::wstring commandline(const std::vector<std::string>& args) {
    std::wstring line = L"\"Z:" + widen(args[0]) + L"\"";
    for (auto& c : line)
        if (c == L'/') c = L'\\';
    for (std::size_t i = 1; i < args.size(); ++i) line += L" \"" + widen(args[i]) + L"\"";
    return line;
}

// The port that the peer wrote, polled for within seconds; 0 when none came.
int portfrom(const std::string& file, int seconds) {
    for (Clock::time_point end = Clock::now() + std::chrono::seconds(seconds); Clock::now() < end; Sleep(20)) {
        std::string line = readfile(file);
        if (line.rfind("port ", 0) == 0) return std::stoi(line.substr(5));
    }
    return 0;
}

}  // namespace

struct TdsPeer::Child {
    Child(std::vector<std::string> args, const std::string& logfile)
        : portfile(logfile + ".port"), stopfile(logfile + ".stop") {
        if (!underwine())
            throw std::runtime_error("the TDS peer is a host program: the Windows tests run it under Wine");
        args.insert(args.end(), {"--port-file", portfile, "--stop-file", stopfile});
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        std::wstring line = commandline(args);
        if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info))
            throw std::runtime_error("cannot start the TDS peer");
        if (info.hThread) CloseHandle(info.hThread);
        if (info.hProcess) CloseHandle(info.hProcess);
        port = portfrom(portfile, 30);
        if (port <= 0) {
            stop();
            throw std::runtime_error("the TDS peer did not start");
        }
    }
    ~Child() { stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // The peer also stops when the test's folder goes, should this fail.
    void stop() noexcept {
        try {
            writefile(stopfile, "");
        } catch (...) {
        }
    }

    std::string portfile;
    std::string stopfile;
    int port = 0;
};

TdsPeer::TdsPeer(const TdsPeerOptions& options, std::string logfile)
    : logfile_(std::move(logfile)), child_(std::make_unique<Child>(arguments(options, logfile_), logfile_)) {}

TdsPeer::~TdsPeer() = default;

int TdsPeer::port() const { return child_->port; }

}  // namespace hizlikdv::testing
