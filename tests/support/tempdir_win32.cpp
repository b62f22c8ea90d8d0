#include "support/tempdir.h"

#include <windows.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace hizlikdv::testing {

namespace {

bool underwine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Under Wine the database files are opened by the host's ODBC drivers, which
// read Unix paths, while Wine's own file routines take a Unix path as well (as
// drive Z:). So under Wine the folders go into the host's temporary folder and
// are named by their Unix paths; the Windows one would be reached only through
// the prefix's dosdevices links, whose "c:" no Windows path may hold.
std::filesystem::path temporaryfolder() {
    if (!underwine()) return std::filesystem::temp_directory_path();
    const DWORD size = GetEnvironmentVariableW(L"TMPDIR", nullptr, 0);
    std::wstring tmpdir(size, L'\0');
    if (size == 0 || GetEnvironmentVariableW(L"TMPDIR", tmpdir.data(), size) != size - 1 || tmpdir[0] != L'/')
        return "/tmp";
    tmpdir.resize(size - 1);
    return tmpdir;
}

}  // namespace

TempDir::TempDir() {
    // No mkdtemp: a name from the process, the object and a try count, made with
    // a call that fails when the folder is there already, so that test programs
    // running at the same time never share one.
    const auto base = temporaryfolder();
    for (unsigned attempt = 0;; ++attempt) {
        auto candidate =
            base / ("hizlikdv-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                    std::to_string(reinterpret_cast<std::uintptr_t>(this) % 1000003) + "-" + std::to_string(attempt));
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = candidate.generic_wstring();
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) throw std::runtime_error("cannot make a temporary folder");
    }
}

}  // namespace hizlikdv::testing
