// Interruptions of a run from outside: on Linux SIGINT, SIGTERM and SIGHUP; on
// Windows Ctrl+C, Ctrl+Break and closing the console (or logging off, shutting
// down). While an Interruptions object lives they no longer end the program:
// wait() tells of them, so that the program can stop cleanly and say what it did.
#pragma once

#include <chrono>
#include <optional>

namespace hizlikdv::platform {

class Interruptions {
public:
    // One object at a time: the system's handlers are the process's own.
    Interruptions();
    // Puts the earlier handlers back. On Windows a console that is being closed
    // waits (for a few seconds at most) until this runs, so that the report is
    // written before the system ends the program.
    ~Interruptions();
    Interruptions(const Interruptions&) = delete;
    Interruptions& operator=(const Interruptions&) = delete;

    enum class Event { interrupted, finished, timeout };

    // Waits for an interruption (each one is told once), for finish() (told from
    // then on) or until timeout passes (nothing: no limit).
    Event wait(std::optional<std::chrono::milliseconds> timeout);

    // From any thread: wait() returns finished.
    void finish() noexcept;
};

// Writing to a pipe whose reader has gone fails, rather than ending the program
// (SIGPIPE), so the program can say that its report was not written. Nothing to
// do on Windows.
void nobrokenpipesignal();

}  // namespace hizlikdv::platform
