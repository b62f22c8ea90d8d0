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

// The lines of the progress window, one to a line: the step title (or
// "Bağlanılıyor…" while no step runs), "Veritabanı: <name>" once the settings
// have been read, the whole seconds elapsed ("12 sn"), and the lock sentence
// when the step waits on a lock; once a stop has been asked for, the sentence
// that says the running step is being rolled back. While the rows that the
// steps left are counted, that sentence and the database alone.
std::string progresstext(const runner::Status& status, bool stopping = false);

// The one-line progress of the headless run on a terminal: "grub 8 -> 10: 3 sn",
// with ", veritabanı kilitli, bekleniyor" while it waits on a lock; empty while
// no step runs.
std::string progressline(const runner::Status& status);

}  // namespace hizlikdv::app
