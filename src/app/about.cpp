#include "app/about.h"

namespace hizlikdv::app {

std::string abouttext(const ayarmodul::SettingsLocation&) { return {}; }

std::string guidepath() { return {}; }

}  // namespace hizlikdv::app
