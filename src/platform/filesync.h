// A file that only ever grows at its end, with each addition written through to
// the disk when asked (fsync, FlushFileBuffers): a record that must survive a
// crash or a power cut at any moment, such as the change journal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace hizlikdv::platform {

// Errors come as std::errc conditions where one fits (permission_denied,
// read_only_file_system, no_space_on_device, file_exists,
// no_such_file_or_directory), so that callers can word them alike on every
// system; others as the system reports them.
class AppendFile {
public:
    // Holds no file.
    AppendFile() noexcept = default;
    ~AppendFile() noexcept;
    AppendFile(AppendFile&& other) noexcept;
    AppendFile& operator=(AppendFile&& other) noexcept;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Makes a new, empty file at path; a file that is there already is never
    // opened (file_exists). Others may read it while it is written. On failure
    // error is set and the object holds no file.
    static AppendFile create(const std::filesystem::path& path, std::error_code& error);
    // Opens the existing file at path to add to it, after cutting it to its first
    // length bytes (a line that a crash left half written goes). On failure error
    // is set, the file is not cut, and the object holds no file.
    static AppendFile extend(const std::filesystem::path& path, std::uint64_t length, std::error_code& error);

    bool valid() const noexcept { return handle_ != -1; }
    // Adds every byte at the end, or fails; bytes that went out before a failure
    // stay in the file.
    std::error_code append(std::string_view bytes);
    // Returns once everything added so far is on the disk.
    std::error_code sync();
    // Closes now, so that a delayed write that fails is seen. Afterwards the
    // object holds no file either way.
    std::error_code close();

private:
    explicit AppendFile(std::intptr_t handle) noexcept : handle_(handle) {}
    // Gives the handle back to the system; each platform has its own.
    static void release(std::intptr_t handle) noexcept;

    std::intptr_t handle_ = -1;  // a descriptor, or a Windows HANDLE
};

// Makes the folder at path when it is missing; its parent must exist. A folder
// that is there already is no error, a file of that name is (file_exists).
std::error_code makefolder(const std::filesystem::path& path);

// Writes the entries of a folder through to the disk, so that a file just made
// in it, or a folder just made, is still found after a crash. Where the system
// keeps its folders safe by itself (NTFS journals them), does nothing.
std::error_code syncfolder(const std::filesystem::path& folder);

}  // namespace hizlikdv::platform
