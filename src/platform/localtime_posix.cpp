#include "platform/localtime.h"

#include <ctime>

namespace hizlikdv::platform {

LocalTime localnow() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    // localtime_r: the program's worker thread may ask while another reads it.
    if (::localtime_r(&now, &parts) == nullptr) return {};
    return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
}

}  // namespace hizlikdv::platform
