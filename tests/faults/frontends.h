// One VAT-rate change as the user meets it in both front ends: the click in the
// window (every box it showed) and hizlikdv --apply (all it printed, its exit
// status), with the checks that every fault must pass in both.
#pragma once

#include "platform/uiservices.h"
#include "support/freshstart.h"
#include "support/scriptedui.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hizlikdv::testing {

// Ends the test program when a step hangs past its bound, so that a fault that
// hangs fails the run instead of stalling it.
class Deadline {
public:
    explicit Deadline(unsigned seconds);
    ~Deadline();
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
};

// The fixture of a fault test: the connection module as a fresh start has it,
// before and after, and a folder of the test's own in which each front end can
// have a world of its own.
template <class Base = ::testing::Test>
class FaultTest : public Base {
protected:
    void SetUp() override { freshstart(); }
    void TearDown() override { freshstart(); }

    std::string world(const std::string& name) {
        std::string folder = dir.file(name);
        std::filesystem::create_directory(folder);
        return folder;
    }

    TempDir dir;
};

struct Seen {
    std::vector<ShownBox> boxes;  // the window: every box of the click, in order
    bool ended = false;           // the click ended the program
    // The settings dialog that the click opened (after a Yes to the question of
    // a failed connection), with the reason it shows.
    std::optional<std::string> settingsreason;
    std::string printed;  // hizlikdv --apply: all that it wrote
    int status = -1;      // and its exit status
    double seconds = 0;   // how long the slower of the two took

    const ShownBox& closing() const;  // the last box of the click
    // The window's text of a headless step line: "grub 8 -> 10: 3 satır" is
    // "Ürün grupları (grub): %8 → %10, 3 kayıt" in the end box.
    static std::string windowline(const std::string& headless);
    std::vector<std::string> lines() const;  // printed, line by line
    std::string everything() const;          // every text shown or printed
};

enum class Order {
    oneafteranother,  // the click, then the headless run
    together,         // the headless run in a child process while the click runs
};

// The click on sikistir with the window's settings file, through the change
// session as both windows run it, each question answered in turn from answers
// (OK when they run out), and hizlikdv --apply with the headless one. Bounded by
// a deadline of deadlineseconds.
Seen runboth(const std::string& windowsettings, const std::string& headlesssettings, Order order,
             std::deque<int> answers = {platform::answer::yes}, unsigned deadlineseconds = 120);

// What every fault gives: the documented exit status; in the window the end box
// (the critical icon unless all went through) that holds reason - or, after a
// Yes to the question of a failed connection, that question with the reason
// under it and the settings dialog showing it - and the same reason in the
// headless output, each on one line: the cause of a failed connection as the
// last line, the lines of the steps as the window lists them.
void expectreport(const Seen& seen, int status, const std::string& reason);

// The owner is told that nothing changed: in the end box, or by the settings
// dialog that the question opened before any step ran.
void expectnothingchanged(const Seen& seen);

// The Jet question came first, as the window asks it when a database file cannot
// be opened.
void expectjetquestion(const Seen& seen);

// Writes what the user saw to the test's output, for reading a run's log.
void show(const Seen& seen);

// None of the passwords appears in anything shown or printed.
void expectnosecret(const Seen& seen, const std::vector<std::string>& passwords);

}  // namespace hizlikdv::testing
