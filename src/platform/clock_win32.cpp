#include "platform/clock.h"

#include <windows.h>

namespace hizlikdv::platform {

namespace {

long long ticksof(const SYSTEMTIME& time) {
    FILETIME file{};
    if (!SystemTimeToFileTime(&time, &file)) return 0;
    return static_cast<long long>((static_cast<unsigned long long>(file.dwHighDateTime) << 32) | file.dwLowDateTime);
}

}  // namespace

// One reading of the clock, turned into local time by the zone's rules for that
// moment: the offset is the difference of the two, summer time included.
LocalTime localnow() {
    SYSTEMTIME utc{}, local{};
    GetSystemTime(&utc);
    utc.wMilliseconds = 0;
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) local = utc;
    const long long tickspersecond = 10000000;
    const long long offset = (ticksof(local) - ticksof(utc)) / tickspersecond / 60;
    return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond, static_cast<int>(offset)};
}

}  // namespace hizlikdv::platform
