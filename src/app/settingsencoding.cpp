#include "app/settingsencoding.h"

namespace hizlikdv::app {

Encoding settingsencoding(const std::string&) { return Encoding::windows1254; }

std::string encodingmessage(Encoding) { return {}; }

void resaveas1254(const std::string&) {}

}  // namespace hizlikdv::app
