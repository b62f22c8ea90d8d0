// The wall-clock time of the computer's own time zone, as the shop reads it off
// its clock.
#pragma once

namespace hizlikdv::platform {

struct LocalTime {
    int year = 1970;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;   // 0 to 23
    int minute = 0;
    int second = 0;  // 0 to 59 (60 for a leap second where the system gives one)
};

// Now, in the time zone that the system is set to. Raises nothing.
LocalTime localnow();

}  // namespace hizlikdv::platform
