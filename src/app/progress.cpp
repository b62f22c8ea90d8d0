#include "app/progress.h"

#include "app/texts.h"
#include "app/vatchange.h"

#include <cmath>

namespace hizlikdv::app {

std::string steptitle(std::size_t step) {
    const vatchange::Statement& s = vatchange::statements.at(step);
    return "Adım " + std::to_string(step + 1) + "/" + std::to_string(vatchange::statements.size()) + ": " + s.table +
           " %" + s.from + " → %" + s.to;
}

std::string progresstext(const runner::Status& status) {
    std::string text = status.step ? steptitle(*status.step) : texts::connecting;
    // Whole seconds, counted down: "0 sn" for the first second.
    auto seconds = static_cast<long>(std::floor(status.seconds < 0 ? 0 : status.seconds));
    text += "\n" + std::to_string(seconds) + " sn";
    if (status.locked) text += std::string("\n") + texts::lockwait;
    return text;
}

}  // namespace hizlikdv::app
