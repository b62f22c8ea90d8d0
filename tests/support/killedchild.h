// A piece of a test run in a process of its own that is killed part way, as a
// power cut or the task manager ends a program: no destructor runs, no buffer
// is flushed, and the system closes whatever files the process had open.
#pragma once

#include <functional>
#include <string>

namespace hizlikdv::testing {

// Ends the calling process at once, as a kill does.
[[noreturn]] void diehere();

// Runs work(argument) in a child process and waits for it. work is to end the
// child with diehere(); true when the child was killed so, false when it ended
// any other way (work returned, threw, or the child could not start).
// - POSIX: the child is a fork of this process.
// - Windows: the child is this test program again, running the current test
//   alone, with argument in its environment; the test's own call of
//   killedinchild there runs work (and never returns), and work may only rely
//   on argument. A test that makes files first asks inkilledchild() and, in
//   the child, calls killedinchild before it makes any.
bool killedinchild(const std::string& argument, const std::function<void(const std::string& argument)>& work);

// True in a child that killedinchild started as a process of its own (Windows).
bool inkilledchild();

}  // namespace hizlikdv::testing
