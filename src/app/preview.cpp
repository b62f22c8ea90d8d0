#include "app/preview.h"

namespace hizlikdv::app {

std::string previewtext(const check::Result&) { return {}; }

void savereport(const std::string&, const std::string&) {}

}  // namespace hizlikdv::app
