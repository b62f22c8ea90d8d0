/*
 * Turns a runner status into two texts: the progress window's text and the terminal's one-line
 * progress. Both read the step index, the elapsed seconds and the lock flag, and both name the
 * step through rates. The window's text returns early while the leftover rows are counted, so no
 * seconds, lock or stop line shows then.
 */
#include "app/progress.h"

#include "app/rates.h"
#include "app/texts.h"

#include <cmath>

namespace hizlikdv::app {

namespace {

// Whole seconds, counted down: "0" for the first second.
std::string wholeseconds(double seconds) {
    // Negative seconds become zero and fractions are dropped, so 12.9 gives "12" and -0.3 gives
    // "0".
    return std::to_string(static_cast<long>(std::floor(seconds < 0 ? 0 : seconds)));
}

}  // namespace

std::string progresstext(const runner::Status& status, bool stopping) {
    std::string text = status.counting ? texts::counting
                       : status.step   ? rates::steptitle(*status.step)
                                       : texts::connecting;
    if (!status.database.empty()) text += "\n" + (texts::databaseline + status.database);
    if (status.counting) return text;
    text += "\n" + wholeseconds(status.seconds) + " sn";
    if (status.locked) text += std::string("\n") + texts::lockwait;
    if (stopping) text += std::string("\n") + texts::stopping;
    return text;
}

std::string progressline(const runner::Status& status) {
    if (!status.step) return {};
    std::string text = rates::stepname(*status.step) + ": " + wholeseconds(status.seconds) + " sn";
    if (status.locked) text += ", veritabanı kilitli, bekleniyor";
    return text;
}

}  // namespace hizlikdv::app
