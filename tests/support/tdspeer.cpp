#include "support/tdspeer.h"

#include "support/tempdir.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef HIZLIKDV_PYTHON
#error "HIZLIKDV_PYTHON names the Python 3 interpreter"
#endif
#ifndef HIZLIKDV_TDSPEER
#error "HIZLIKDV_TDSPEER names tests/support/tdspeer.py"
#endif

extern char** environ;

namespace hizlikdv::testing {

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> arguments(const TdsPeerOptions& options, const std::string& logfile) {
    std::vector<std::string> args = {HIZLIKDV_PYTHON, HIZLIKDV_TDSPEER, "--login",
                                     options.user + ":" + options.password, "--log", logfile};
    for (const auto& [name, file] : options.databases) args.insert(args.end(), {"--database", name + "=" + file});
    for (const auto& text : options.deny) args.insert(args.end(), {"--deny", text});
    for (const auto& text : options.stall) args.insert(args.end(), {"--stall", text});
    return args;
}

// The first line that fd gives within seconds; empty when none came.
std::string firstline(int fd, int seconds) {
    std::string line;
    Clock::time_point end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
        pollfd wait{fd, POLLIN, 0};
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        int ready = poll(&wait, 1, static_cast<int>(std::max<long long>(left, 0)));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char c;
        ssize_t n = read(fd, &c, 1);
        if (n <= 0) break;
        if (c == '\n') return line;
        line += c;
    }
    return {};
}

std::string unescape(const std::string& text) {
    std::string result;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            result += text[i];
            continue;
        }
        char c = text[++i];
        result += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c;
    }
    return result;
}

}  // namespace

TdsPeer::TdsPeer(const TdsPeerOptions& options, std::string logfile) : logfile_(std::move(logfile)) {
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (pipe2(output, O_CLOEXEC) != 0) {
        close(input[0]);
        close(input[1]);
        throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    std::vector<std::string> args = arguments(options, logfile_);
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    input_ = input[1];
    if (spawned != 0) {
        pid_ = -1;
        close(output[0]);
        close(input_);
        throw std::runtime_error(std::string("cannot start ") + HIZLIKDV_PYTHON);
    }
    std::string line = firstline(output[0], 30);
    close(output[0]);
    if (line.rfind("port ", 0) == 0) port_ = std::stoi(line.substr(5));
    if (port_ <= 0) {
        stop();
        throw std::runtime_error("the TDS peer did not start: " + line);
    }
}

TdsPeer::~TdsPeer() { stop(); }

void TdsPeer::stop() noexcept {
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (pid_ <= 0) return;
    // It ends as soon as it reads the end of its input; a hung one is killed.
    for (Clock::time_point end = Clock::now() + std::chrono::seconds(10); Clock::now() < end;) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

std::vector<PeerEvent> TdsPeer::events() const {
    std::vector<PeerEvent> result;
    std::istringstream in(readfile(logfile_));
    for (std::string line; std::getline(in, line);) {
        std::size_t first = line.find('\t'), second = line.find('\t', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;  // a line still being written
        result.push_back({std::stoi(line.substr(0, first)), line.substr(first + 1, second - first - 1),
                          unescape(line.substr(second + 1))});
    }
    return result;
}

std::vector<PeerEvent> TdsPeer::events(const std::string& kind) const {
    std::vector<PeerEvent> result;
    for (auto& event : events())
        if (event.kind == kind) result.push_back(std::move(event));
    return result;
}

std::vector<std::string> TdsPeer::batches() const {
    std::vector<std::string> texts;
    for (auto& event : events("batch")) texts.push_back(std::move(event.text));
    return texts;
}

std::vector<std::string> TdsPeer::transactions() const {
    std::vector<std::string> seen;
    for (const auto& event : events())
        if (event.kind == "begin" || event.kind == "commit" || event.kind == "rollback" || event.kind == "implicit")
            seen.push_back(event.kind + " " + event.text);
    return seen;
}

bool TdsPeer::waitfor(const std::string& kind, std::size_t count, double seconds) const {
    Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (;;) {
        if (events(kind).size() >= count) return true;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace hizlikdv::testing
