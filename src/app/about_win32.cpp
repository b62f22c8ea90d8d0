#include "app/about.h"

#include "platform/programfolder.h"

namespace hizlikdv::app {

// The installer puts the guide beside the program.
std::string guidepathfor(const std::string& programfolder) {
    std::string folder = programfolder;
    if (!folder.empty() && folder.back() != platform::pathseparator) folder += platform::pathseparator;
    return folder + "kullanim.html";
}

}  // namespace hizlikdv::app
