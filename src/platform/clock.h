// The time of day as the shop's own clock shows it, with its distance from UTC,
// for records that a person reads and that must sort by time.
#pragma once

namespace hizlikdv::platform {

struct LocalTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int utcoffset = 0;  // minutes east of UTC (Turkey: 180), summer time included
};

// Now, to the second, in the system's time zone.
LocalTime localnow();

}  // namespace hizlikdv::platform
