#include "app/filewrite.h"

namespace hizlikdv::app {

// The settings lie beside the program: it has to be where the user may write.
std::string nopermissionadvice() {
    return "salt okunur bir klasör (Program Files gibi) ya da salt okunur bir dosya. "
           "Programı yazılabilir bir klasöre kurun ya da yönetici olarak çalıştırın.";
}

}  // namespace hizlikdv::app
