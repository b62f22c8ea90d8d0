#include "platform/interruptions.h"

#include <windows.h>

namespace hizlikdv::platform {

namespace {

// The console's control handler runs on a thread of its own that the system
// starts: it reaches this state of the process. The events are never closed,
// since a handler may still be waiting on one when the program ends.
HANDLE interrupted = nullptr;  // auto-reset: one wait() per interruption
HANDLE finished = nullptr;     // manual reset
HANDLE reported = nullptr;     // manual reset: the report is out

// Milliseconds that a console being closed waits for the report; the system ends
// the program five seconds after the close whatever the handler does.
constexpr DWORD closewait = 4000;

BOOL WINAPI oncontrol(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: SetEvent(interrupted); return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The program ends when this returns: first the run stops and reports.
        SetEvent(interrupted);
        WaitForSingleObject(reported, closewait);
        return TRUE;
    default: return FALSE;
    }
}

}  // namespace

Interruptions::Interruptions() {
    if (!interrupted) interrupted = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!finished) finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!reported) reported = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ResetEvent(interrupted);
    ResetEvent(finished);
    ResetEvent(reported);
    // The program belongs to the window subsystem: it hears the console's keys
    // only while it is attached to the console that started it. A parent that
    // turned Ctrl+C off for its children does not turn it off for this run.
    AttachConsole(ATTACH_PARENT_PROCESS);
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(oncontrol, TRUE);
}

Interruptions::~Interruptions() {
    SetEvent(reported);
    SetConsoleCtrlHandler(oncontrol, FALSE);
}

Interruptions::Event Interruptions::wait(std::optional<std::chrono::milliseconds> timeout) {
    HANDLE events[2] = {finished, interrupted};
    DWORD limit = timeout ? static_cast<DWORD>(timeout->count()) : INFINITE;
    switch (WaitForMultipleObjects(2, events, FALSE, limit)) {
    case WAIT_OBJECT_0: return Event::finished;
    case WAIT_OBJECT_0 + 1: return Event::interrupted;
    default: return Event::timeout;
    }
}

void Interruptions::finish() noexcept { SetEvent(finished); }

void nobrokenpipesignal() {}

}  // namespace hizlikdv::platform
