// On Windows the profile-string routines are the system's own: our Linux
// routines are measured against these.
#include "platform/profile.h"

#include <windows.h>

namespace hizlikdv::platform {

unsigned long getprivateprofilestring(const char* section, const char* key, const char* deflt, char* buffer,
                                      unsigned long size, const char* file) {
    return GetPrivateProfileStringA(section, key, deflt, buffer, size, file);
}

bool writeprivateprofilestring(const char* section, const char* key, const char* value, const char* file) {
    return WritePrivateProfileStringA(section, key, value, file) != FALSE;
}

}  // namespace hizlikdv::platform
