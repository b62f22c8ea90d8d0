// The profile-string routines of the platform: on Windows the system's own,
// elsewhere our own with the same behaviour. Section, key, default, value and
// buffer are in the system's ANSI code page, as GetPrivateProfileStringA and
// WritePrivateProfileStringA take them; the file's path is UTF-8, so that a file
// in a folder whose name the code page lacks is found all the same (on Windows
// the path goes to the wide routines).
#pragma once

#include <cstddef>
#include <cstdint>

namespace hizlikdv::platform {

// The most of a file that the routines read: any real settings file is far
// smaller. A larger file reads as missing on Linux; callers check the size first.
inline constexpr std::uint64_t profilesizelimit = 16u << 20;

// Copies the value of key in section of file into buffer, or deflt when there is
// none; copies at most size - 1 bytes and ends them with a NUL; returns the number
// of bytes copied without the NUL. A missing file is no failure and is not created.
// file is a UTF-8 path.
unsigned long getprivateprofilestring(const char* section, const char* key, const char* deflt, char* buffer,
                                      unsigned long size, const char* file);

// Stores value under key in section of file, creating the file and the section
// when missing. Returns false when the file could not be written (read-only file,
// missing folder); nothing is raised.
bool writeprivateprofilestring(const char* section, const char* key, const char* value, const char* file);

}  // namespace hizlikdv::platform
