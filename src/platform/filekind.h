// What a path names, found without opening it, so that a device, a FIFO or a
// socket in place of a file never blocks the program or feeds it without end.
#pragma once

#include <cstdint>
#include <string>

namespace hizlikdv::platform {

enum class FileKind {
    missing,  // nothing there (or nothing that can be looked at)
    regular,  // an ordinary file
    folder,
    special,  // a device, FIFO, socket, a file of the system's own (/proc, /sys), or on
              // Windows a device name (CON, NUL, COM1, \\.\pipe\..., \\.\PhysicalDrive0)
};

struct FileFacts {
    FileKind kind = FileKind::missing;
    std::uint64_t size = 0;  // bytes, for a regular file
};

// Symbolic links are followed. The path is UTF-8.
FileFacts lookat(const std::string& path);

}  // namespace hizlikdv::platform
