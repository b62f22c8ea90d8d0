// What the progress window of a running change shows: which step runs, for how
// long, and whether it waits on another program's lock. Knows no toolkit.
#pragma once

#include "app/runner.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace hizlikdv::app {

// A change that ends sooner than this shows no progress window at all.
inline constexpr auto progressdelay = std::chrono::milliseconds(500);

// Step i (from 0) as the progress window names it: "Adım 3/4: urunler %8 → %10".
std::string steptitle(std::size_t step);

// The lines of the progress window, one to a line: the step title (or
// "Bağlanılıyor…" while no step runs), the whole seconds elapsed ("12 sn"), and
// the lock sentence when the step waits on a lock.
std::string progresstext(const runner::Status& status);

}  // namespace hizlikdv::app
