#include "app/connectionsettings.h"

namespace hizlikdv::app {

ConnectionSettings loadsettings(const ayarmodul::SettingsLocation&) { return {}; }

std::vector<std::string> validate(const ConnectionSettings&) { return {}; }

void savesettings(const ayarmodul::SettingsLocation&, const ConnectionSettings&) {}

std::string tryconnection(const ConnectionSettings&) { return {}; }

std::vector<std::string> installeddrivers() { return {}; }

std::string bitness() { return sizeof(void*) == 4 ? "32 bit" : "64 bit"; }

}  // namespace hizlikdv::app
