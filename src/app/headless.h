// The program without a window: --apply, --check, --help, --version.
#pragma once

#include "app/exitstatus.h"

#include <ostream>
#include <string>
#include <vector>

namespace hizlikdv::headless {

// The exit statuses, as headless::exitdone and the like.
using enum ExitStatus;

// What the front end knows of the program's standard streams.
struct Streams {
    bool terminal = false;      // err is a terminal: a live progress line is shown there
    bool outputclosed = false;  // the program has no standard output at all
};

// True when the arguments ask for the headless mode rather than the window.
bool wanted(const std::vector<std::string>& arguments);

// Runs the headless mode; returns the exit status. out takes the report, err the
// usage errors and a report that could not be written. --apply stops cleanly on
// an interruption (platform::Interruptions) and exits with exitinterrupted.
int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, Streams streams = {});

}  // namespace hizlikdv::headless
