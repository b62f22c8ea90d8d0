#include "app/filewrite.h"

#include "platform/settingsfolder.h"

namespace hizlikdv::app {

// The program lies where only the administrator writes (/usr/bin); each user
// keeps the settings in a folder of their own, which the advice names.
std::string nopermissionadvice() {
    const std::optional<std::string> folder = platform::usersettingsfolder();
    std::string own = folder ? "kendi ayar klasörünüzde (" + *folder + ")" : "kendi ayar klasörünüzde";
    return "klasör ya da dosya başka bir kullanıcının, ya da salt okunur. Kendi klasörlerinizden birine kaydedin. "
           "Programın yanında PELTA.dll yoksa ayarlar " +
           own +
           " durur; programın yanındaki PELTA.dll'i ancak yönetici kaldırabilir. "
           "Başka bir ayar dosyası için programı --settings DOSYA ile başlatın.";
}

}  // namespace hizlikdv::app
