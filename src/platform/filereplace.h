// Replacing a file as a whole: the new content goes into a file of its own,
// which takes the place of the old one in a single step once it is complete, so
// that a full disk or a failure midway leaves the old file exactly as it was.
#pragma once

#include <string>
#include <system_error>

namespace hizlikdv::platform {

// Makes the file to, which must not exist yet, with bytes as its content and
// written through to the disk. Its access is never wider than that of like when
// like is an existing ordinary file (same permission bits and owner on Linux,
// owner bits only when the owner cannot be kept; the same access list on
// Windows); otherwise it is that of any new file. A file that could not be
// completed is removed. Paths are UTF-8.
std::error_code writenew(const std::string& to, const std::string& bytes, const std::string& like);

// Copies the content of the ordinary file from into the existing file to (made
// for it by writenew, which gave it its access), in place of what to held, a
// piece at a time (a database file may be larger than the memory at hand), and
// writes it through to the disk. Others may go on reading and writing from. On
// failure (a full disk midway) to holds a part: the caller removes it. A
// device, FIFO or socket in place of from is refused without waiting on it.
// Paths are UTF-8.
std::error_code copyinto(const std::string& from, const std::string& to);

// The content of the ordinary file at path. A missing file reads as empty with
// no error; a device, FIFO or socket is refused without waiting on it.
std::error_code readwhole(const std::string& path, std::string& bytes);

// Writes what the system still holds of the file at path through to the disk.
std::error_code flushfile(const std::string& path);

// Puts the file from in the place of the file to in a single step (to may be
// missing); from is gone afterwards. On failure both stay as they were.
std::error_code replacefile(const std::string& from, const std::string& to);

// Removes the file at path when it is there; an error is not reported.
void removefile(const std::string& path);

}  // namespace hizlikdv::platform
