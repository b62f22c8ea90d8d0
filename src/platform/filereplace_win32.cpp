/*
 * Does the same whole-file work with Win32 calls: UTF-8 paths become wide strings, and each HANDLE
 * is owned by a Handle that closes it on every return. writenew copies like's access list into the
 * new file's security attributes at creation, so there is no moment when it is wider. copyinto,
 * readwhole and flushfile check GetFileType first and refuse pipes and character devices before
 * any read or write. replacefile then moves the finished file over the old one with write-through.
 */
#include "platform/filereplace.h"

#include "platform/codepage.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace hizlikdv::platform {

namespace {

// Copies the 16-bit units unchanged into wchar_t, which is 16 bits on Windows.
std::wstring wide(const std::string& utf8) {
    std::u16string text = toutf16(utf8);
    return std::wstring(text.begin(), text.end());
}

std::error_code lasterror() {
    DWORD code = GetLastError();
    // ERROR_GEN_FAILURE stands in when the failing call left the last error at zero.
    return {static_cast<int>(code != 0 ? code : ERROR_GEN_FAILURE), std::system_category()};
}

// Owns one HANDLE; INVALID_HANDLE_VALUE marks that it holds none, so the destructor closes only a
// live handle.
class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (valid()) CloseHandle(handle_);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return handle_; }
    // Marks itself empty before closing, so the destructor never closes the same handle twice,
    // even when CloseHandle fails.
    bool close() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return CloseHandle(handle) != FALSE;
    }

private:
    HANDLE handle_;
};

// The access list of like, for a new file that must grant no more; empty when
// like is missing, and the new file then gets what any new file gets.
std::error_code accessof(const std::wstring& like, std::vector<unsigned char>& descriptor) {
    descriptor.clear();
    DWORD attributes = GetFileAttributesW(like.c_str());
    // Only file-not-found and path-not-found count as a missing like; any other reason why its
    // attributes cannot be read is reported.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD code = GetLastError();
        if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return {};
        return lasterror();
    }
    DWORD needed = 0;
    // Only the access list (DACL) is asked for; owner and group come from whoever makes the file.
    const SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION;
    // The first call, with no buffer, is expected to fail and only fills needed with the size;
    // zero there means it failed for some other reason.
    GetFileSecurityW(like.c_str(), what, nullptr, 0, &needed);
    if (needed == 0) return lasterror();
    descriptor.resize(needed);
    if (!GetFileSecurityW(like.c_str(), what, descriptor.data(), needed, &needed)) return lasterror();
    return {};
}

std::error_code writeall(HANDLE file, const char* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // WriteFile takes a DWORD count, so pieces are at most 1 MiB (1048576 bytes): 5 GiB goes
        // out in 5120 writes.
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1u << 20));
        DWORD written = 0;
        // Zero bytes written counts as a failure, so the loop cannot spin without progress.
        if (!WriteFile(file, bytes + done, chunk, &written, nullptr) || written == 0) return lasterror();
        done += written;
    }
    return {};
}

}  // namespace

std::error_code writenew(const std::string& to, const std::string& bytes, const std::string& like) {
    std::vector<unsigned char> descriptor;
    if (std::error_code error = accessof(wide(like), descriptor)) return error;
    // A null descriptor gives the file the default access of any new file. FALSE keeps the handle
    // from being inherited by child processes.
    SECURITY_ATTRIBUTES attributes{sizeof attributes, descriptor.empty() ? nullptr : descriptor.data(), FALSE};
    const std::wstring path = wide(to);
    // CREATE_NEW fails when to exists, and a share mode of 0 keeps others from opening it while it
    // is written.
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return lasterror();
    std::error_code error = writeall(file.get(), bytes.data(), bytes.size());
    // The flush comes before the close, so the content is on the disk before replacefile moves it
    // into place.
    if (!error && !FlushFileBuffers(file.get())) error = lasterror();
    if (!error && !file.close()) error = lasterror();
    if (error) {
        file.close();
        // A file that could not be completed is deleted, after the handle is closed.
        DeleteFileW(path.c_str());
    }
    return error;
}

std::error_code copyinto(const std::string& from, const std::string& to) {
    // Others may go on reading and writing the file while it is copied.
    Handle source(CreateFileW(wide(from).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!source.valid()) return lasterror();
    // A pipe or character device is refused here, before any read that could wait on it or never
    // end.
    if (GetFileType(source.get()) != FILE_TYPE_DISK) return std::make_error_code(std::errc::invalid_argument);
    Handle file(
        CreateFileW(wide(to).c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return lasterror();
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return std::make_error_code(std::errc::invalid_argument);
    // The 1 MiB buffer lives on the heap rather than the stack.
    std::vector<char> chunk(1u << 20);
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(source.get(), chunk.data(), static_cast<DWORD>(chunk.size()), &n, nullptr)) return lasterror();
        // ReadFile reporting zero bytes is the end of the source file.
        if (n == 0) break;
        if (std::error_code error = writeall(file.get(), chunk.data(), n)) return error;
    }
    if (!FlushFileBuffers(file.get()) || !file.close()) return lasterror();
    return {};
}

std::error_code readwhole(const std::string& path, std::string& bytes) {
    bytes.clear();
    Handle file(CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        DWORD code = GetLastError();
        // Only ERROR_FILE_NOT_FOUND reads as empty; a missing folder on the way
        // (ERROR_PATH_NOT_FOUND) is reported.
        if (code == ERROR_FILE_NOT_FOUND) return {};
        return lasterror();
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return std::make_error_code(std::errc::invalid_argument);
    char chunk[65536];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.get(), chunk, sizeof chunk, &n, nullptr)) return lasterror();
        if (n == 0) return {};
        bytes.append(chunk, n);
    }
}

std::error_code flushfile(const std::string& path) {
    // FlushFileBuffers needs a handle with write access, so the file is opened for writing and
    // shared, even though nothing is written.
    Handle file(CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return lasterror();
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return std::make_error_code(std::errc::invalid_argument);
    if (!FlushFileBuffers(file.get())) return lasterror();
    return {};
}

// The new file keeps its own access list: it was made with the old one's.
std::error_code replacefile(const std::string& from, const std::string& to) {
    // MOVEFILE_REPLACE_EXISTING lets to be overwritten, and MOVEFILE_WRITE_THROUGH returns only
    // once the move has reached the disk.
    if (!MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return lasterror();
    return {};
}

void removefile(const std::string& path) { DeleteFileW(wide(path).c_str()); }

}  // namespace hizlikdv::platform
