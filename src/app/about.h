// The "Hakkında" box and where the guide lies.
#pragma once

#include "settings/ayarmodul.h"

#include <string>

namespace hizlikdv::app {

// Program title, version, licence and the settings file in use, one to a line;
// where the settings are looked for follows when there is more than one place.
std::string abouttext(const ayarmodul::SettingsLocation& location);

// Where location looks for the settings file, one numbered line to a place, each
// after indent and with what the place is: "1. /usr/bin/PELTA.dll (programın
// yanında)". Empty when there is one place only.
std::string settingsplaces(const ayarmodul::SettingsLocation& location, const std::string& indent);

// The HTML guide installed with the program: on Windows beside it; elsewhere
// <prefix>/share/doc/hizlikdv/kullanim.html for a program in <prefix>/bin, else
// beside the program. The path is given whether or not the file is there.
std::string guidepath();
// The same for a program that lies in programfolder.
std::string guidepathfor(const std::string& programfolder);

}  // namespace hizlikdv::app
