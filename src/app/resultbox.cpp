#include "app/resultbox.h"

namespace hizlikdv::app {

std::string resultline(const vatchange::Report&, std::size_t) { return {}; }

std::string resultmessage(const vatchange::Report& report) { return report.message(); }

int resultstyle(const vatchange::Report& report) { return report.messagestyle(); }

}  // namespace hizlikdv::app
