// The program without a window: --apply, --check, --help, --version.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace hizlikdv::headless {

inline constexpr int usageerror = 64;

// True when the arguments ask for the headless mode rather than the window.
bool wanted(const std::vector<std::string>& arguments);

// Runs the headless mode; returns the exit status. out takes the report, err the
// usage errors.
int run(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace hizlikdv::headless
