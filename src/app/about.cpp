#include "app/about.h"

#include "platform/programfolder.h"
#include "platform/uiservices.h"

namespace hizlikdv::app {

std::string abouttext(const ayarmodul::SettingsLocation& location) {
    return std::string(platform::programtitle) + "\nSürüm " + HIZLIKDV_VERSION +
           "\nMIT lisansı\nAyar dosyası: " + location.build();
}

std::string guidepath() { return guidepathfor(platform::programfolder()); }

}  // namespace hizlikdv::app
