#include "platform/interruptions.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace hizlikdv::platform {

namespace {

constexpr std::array<int, 3> caught = {SIGINT, SIGTERM, SIGHUP};

// A signal handler can only reach state of the process: the pipe that it writes
// a byte into, for wait() to read, and what it took over from.
int signalpipe[2] = {-1, -1};
int finishpipe[2] = {-1, -1};
struct sigaction earlier[caught.size()];

extern "C" void onsignal(int) {
    int saved = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(signalpipe[1], &byte, 1);
    errno = saved;
}

void openpipe(int (&fds)[2]) {
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe2");
}

void closepipe(int (&fds)[2]) {
    for (int& fd : fds) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace

Interruptions::Interruptions() {
    openpipe(signalpipe);
    openpipe(finishpipe);
    struct sigaction action {};
    action.sa_handler = onsignal;
    // Other threads go on with what a signal broke into.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < caught.size(); ++i) ::sigaction(caught[i], &action, &earlier[i]);
}

Interruptions::~Interruptions() {
    for (std::size_t i = 0; i < caught.size(); ++i) ::sigaction(caught[i], &earlier[i], nullptr);
    closepipe(signalpipe);
    closepipe(finishpipe);
}

Interruptions::Event Interruptions::wait(std::optional<std::chrono::milliseconds> timeout) {
    pollfd fds[2] = {{finishpipe[0], POLLIN, 0}, {signalpipe[0], POLLIN, 0}};
    int limit = timeout ? static_cast<int>(timeout->count()) : -1;
    int ready = ::poll(fds, 2, limit);
    if (ready < 0 && errno == EINTR) {
        // A signal came in the middle of poll: its byte is in the pipe.
        ready = ::poll(fds, 2, 0);
    }
    if (ready <= 0) return Event::timeout;
    if (fds[0].revents != 0) return Event::finished;
    char byte = 0;
    [[maybe_unused]] ssize_t n = ::read(signalpipe[0], &byte, 1);
    return Event::interrupted;
}

void Interruptions::finish() noexcept {
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(finishpipe[1], &byte, 1);
}

void nobrokenpipesignal() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace hizlikdv::platform
