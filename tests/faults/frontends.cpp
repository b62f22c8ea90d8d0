#include "faults/frontends.h"

#include "app/exitstatus.h"
#include "app/headless.h"
#include "app/rates.h"
#include "app/storedvalue.h"
#include "app/texts.h"
#include "app/vatchange.h"
#include "database/connection.h"
#include "settings/ayarmodul.h"
#include "support/scriptedfrontend.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <iostream>
#include <sstream>
#include <stdexcept>

namespace hizlikdv::testing {

namespace {

using Clock = std::chrono::steady_clock;

double secondssince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::vector<std::string> applyarguments(const std::string& settings) { return {"--apply", "--settings", settings}; }

void writeall(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// hizlikdv --apply in a child process of its own: the program's module state is
// its own there, as it is in a program started from the command line.
class HeadlessChild {
public:
    HeadlessChild(const std::string& settings, unsigned deadline) {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            // Nothing may leave this block: the child must never go on with the test.
            close(fds[0]);
            alarm(deadline);
            int status = 125;
            try {
                std::ostringstream out, err;
                status = headless::run(applyarguments(settings), out, err);
                writeall(fds[1], out.str() + err.str());
            } catch (...) {
                writeall(fds[1], "the headless run raised an exception\n");
            }
            _exit(status);
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~HeadlessChild() {
        if (fd_ >= 0) close(fd_);
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
    }
    HeadlessChild(const HeadlessChild&) = delete;
    HeadlessChild& operator=(const HeadlessChild&) = delete;

    // What it printed and its exit status; a child that a signal ended (a crash,
    // its deadline) gives 128 + the signal's number.
    void finish(Seen& seen) {
        char buffer[4096];
        for (;;) {
            ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            seen.printed.append(buffer, static_cast<std::size_t>(n));
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        seen.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

void click(const std::string& settings, std::deque<int> answers, Seen& seen) {
    freshstart();
    ScriptedUi ui;
    ScriptedFrontend window;
    ui.answers = std::move(answers);
    ayarmodul::NamedFile location(settings);
    try {
        sessionclick(ui, location, &window);
    } catch (const ProgramEnded&) {
        seen.ended = true;
    }
    seen.boxes = ui.shown;
    // The dialog opened empty, to make a missing settings file, is another road.
    if (window.settings && !window.settings->empty) seen.settingsreason = window.settings->reason;
}

void headlessinprocess(const std::string& settings, Seen& seen) {
    freshstart();
    std::ostringstream out, err;
    seen.status = headless::run(applyarguments(settings), out, err);
    seen.printed = out.str() + err.str();
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

Deadline::Deadline(unsigned seconds) { alarm(seconds); }
Deadline::~Deadline() { alarm(0); }

const ShownBox& Seen::closing() const {
    if (boxes.empty()) throw std::logic_error("the click showed no box");
    return boxes.back();
}

std::vector<std::string> Seen::lines() const {
    std::vector<std::string> result;
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

std::string Seen::everything() const {
    std::string text = printed + "\n" + settingsreason.value_or("");
    for (const auto& box : boxes) text += "\n" + box.text + "\n" + box.title.value_or("");
    return text;
}

std::string Seen::windowline(const std::string& headless) {
    for (std::size_t step = 0; step < rates::stepcount; ++step) {
        const std::string head = rates::stepname(step) + ": ";
        if (headless.rfind(head, 0) != 0) continue;
        std::string rest = headless.substr(head.size());
        const std::string rows = " satır";
        if (rest.size() > rows.size() && rest.compare(rest.size() - rows.size(), rows.size(), rows) == 0)
            rest = rest.substr(0, rest.size() - rows.size()) + " kayıt";
        return rates::stepheading(step) + ", " + rest;
    }
    return headless;
}

Seen runboth(const std::string& windowsettings, const std::string& headlesssettings, Order order,
             std::deque<int> answers, unsigned deadlineseconds) {
    Deadline deadline(deadlineseconds);
    Seen seen;
    Clock::time_point start = Clock::now();
    if (order == Order::together) {
        HeadlessChild child(headlesssettings, deadlineseconds);
        click(windowsettings, std::move(answers), seen);
        child.finish(seen);
    } else {
        click(windowsettings, std::move(answers), seen);
        headlessinprocess(headlesssettings, seen);
    }
    seen.seconds = secondssince(start);
    freshstart();
    show(seen);
    return seen;
}

void show(const Seen& seen) {
    for (const auto& box : seen.boxes) std::cout << "[ window   ] " << vatchange::oneline(box.text) << "\n";
    if (seen.settingsreason) std::cout << "[ settings ] " << vatchange::oneline(*seen.settingsreason) << "\n";
    for (const auto& line : seen.lines()) std::cout << "[ headless ] " << line << "\n";
    std::cout << "[ status   ] " << seen.status << " after " << seen.seconds << " s\n";
    ::testing::Test::RecordProperty("seconds", std::to_string(seen.seconds));
}

namespace {

// The reason up to the driver's second diagnostic record. The two front ends
// make two connections of their own, and a peer that hangs up may be caught at
// a different step of each: the records after the first can differ.
std::string firstrecord(const std::string& reason) {
    std::size_t first = reason.find('[');
    std::size_t second = first == std::string::npos ? first : reason.find(" [", first);
    return second == std::string::npos ? reason : reason.substr(0, second);
}

// The style of the end box for an exit status.
int endstyle(int status) {
    if (status == exitdone) return platform::style::ok + platform::style::information;
    if (status == exitinterrupted) return platform::style::ok + platform::style::warning;
    return platform::style::ok + platform::style::critical;
}

// A reason for a failed connection without the words that only the end box and
// the headless lines put before it: the question and the dialog give it bare.
std::string connectionreason(const std::string& reason) {
    const std::string head = "Veritabanına bağlanılamadı: ";
    return reason.rfind(head, 0) == 0 ? reason.substr(head.size()) : reason;
}

}  // namespace

void expectreport(const Seen& seen, int status, const std::string& reason) {
    EXPECT_EQ(seen.status, status) << seen.printed;
    ASSERT_FALSE(seen.ended) << "the click ended the program";
    ASSERT_FALSE(seen.boxes.empty()) << "the click showed nothing";
    const ShownBox& box = seen.closing();
    if (seen.settingsreason) {
        // Yes to the question: no end box; the question and the dialog say why.
        EXPECT_EQ(box.style, platform::style::yesno + platform::style::question) << box.text;
        EXPECT_TRUE(contains(*seen.settingsreason, connectionreason(reason)))
            << "dialog: " << *seen.settingsreason << "\nreason: " << reason;
        EXPECT_TRUE(contains(box.text, *seen.settingsreason)) << box.text;
    } else {
        // A missing settings file is offered to be made in the same box.
        const bool offers = contains(box.text, texts::createquestion);
        EXPECT_EQ(box.style, offers ? platform::style::yesno + platform::style::critical : endstyle(status))
            << box.text;
        EXPECT_FALSE(box.title.has_value());
        EXPECT_TRUE(contains(box.text, reason) || contains(box.text, Seen::windowline(reason)))
            << "window: " << box.text << "\nreason: " << reason;
    }
    EXPECT_FALSE(contains(seen.printed, "\r")) << seen.printed;

    std::vector<std::string> lines = seen.lines();
    ASSERT_FALSE(lines.empty());
    bool online = false;
    for (const auto& line : lines) online = online || contains(line, reason);
    EXPECT_TRUE(online) << "headless: " << seen.printed << "\nreason: " << reason;
    if (status == exitnotconnected) {
        const std::string& last = lines.back();
        ASSERT_EQ(last.rfind("hata: ", 0), 0u) << last;
        EXPECT_TRUE(
            contains(check::harmless(vatchange::oneline(box.text)), firstrecord(connectionreason(last.substr(6)))))
            << "window: " << box.text << "\nheadless: " << last;
    } else {
        // The steps, one line each, as the window lists them.
        for (const auto& line : lines) {
            if (!contains(line, " -> ")) continue;
            EXPECT_TRUE(contains(box.text, Seen::windowline(line) + "\n")) << line << "\n" << box.text;
        }
    }
}

void expectnothingchanged(const Seen& seen) {
    if (seen.settingsreason) {
        EXPECT_EQ(seen.boxes.size(), 1u) << "the question came before any step";
        return;
    }
    ASSERT_FALSE(seen.boxes.empty());
    EXPECT_TRUE(contains(seen.closing().text, "Hiçbir kayıt değiştirilmedi.")) << seen.closing().text;
}

void expectjetquestion(const Seen& seen) {
    ASSERT_FALSE(seen.boxes.empty());
    EXPECT_EQ(seen.boxes.front().style, platform::style::yesno + platform::style::question);
    // Yes opened the settings dialog, or the box that ends the click followed.
    EXPECT_TRUE(seen.settingsreason || seen.boxes.size() >= 2u);
    EXPECT_TRUE(contains(seen.printed, "Hayır sayıldı")) << seen.printed;
}

void expectnosecret(const Seen& seen, const std::vector<std::string>& passwords) {
    std::string all = seen.everything();
    for (const auto& password : passwords) {
        if (password.empty()) continue;
        EXPECT_FALSE(contains(all, password)) << "a password was shown: " << password << "\n" << all;
    }
}

}  // namespace hizlikdv::testing
