// The "Hakkında" box and where the guide lies.
#pragma once

#include "settings/ayarmodul.h"

#include <string>

namespace hizlikdv::app {

// Program title, version, licence and the settings file in use, one to a line.
std::string abouttext(const ayarmodul::SettingsLocation& location);

// The HTML guide installed with the program: on Windows beside it; elsewhere
// <prefix>/share/doc/hizlikdv/kullanim.html for a program in <prefix>/bin, else
// beside the program. The path is given whether or not the file is there.
std::string guidepath();
// The same for a program that lies in programfolder.
std::string guidepathfor(const std::string& programfolder);

}  // namespace hizlikdv::app
