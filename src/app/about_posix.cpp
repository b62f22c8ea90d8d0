#include "app/about.h"

#include "platform/fspath.h"

#include <filesystem>

namespace hizlikdv::app {

// An installed program lies in <prefix>/bin and its guide in the documentation
// folder of the same prefix; a program run from where it was built, or unpacked
// as one folder, keeps the guide beside it. The first of those that is there,
// else the one that belongs to where the program lies.
std::string guidepathfor(const std::string& programfolder) {
    namespace fs = std::filesystem;
    fs::path folder = platform::fspath(programfolder);
    std::string beside = (folder / "kullanim.html").generic_string();
    if (folder.filename() != "bin") return beside;
    std::string installed = (folder.parent_path() / "share" / "doc" / "hizlikdv" / "kullanim.html").generic_string();
    std::error_code error;
    if (!fs::exists(platform::fspath(installed), error) && fs::exists(platform::fspath(beside), error)) return beside;
    return installed;
}

}  // namespace hizlikdv::app
