// Output of the headless mode. The program belongs to the window subsystem, so
// it starts without a console: it writes to the one of the command prompt that
// started it, or to wherever its output was redirected.
#pragma once

#include <windows.h>

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace hizlikdv::win32window {

// Closes a handle that we opened ourselves.
struct HandleCloser {
    void operator()(HANDLE handle) const noexcept { CloseHandle(handle); }
};
using OwnedHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, HandleCloser>;

// A stream buffer over a handle that takes UTF-8: written to a console as
// Unicode (WriteConsoleW), anywhere else (a file, a pipe) as the UTF-8 bytes.
// A report saved to a file (hizlikdv --check > rapor.txt) is written as
// Notepad reads it: CR LF line ends, and a UTF-8 mark in front when the file
// starts with it (not when it is appended to with >>).
// Text is passed on line by line, so a character is never split. A handle that
// refuses the text (a full disk, a closed pipe), or a null one, makes the stream
// fail at its next flush, so that a report that was not written is noticed.
class HandleBuffer : public std::streambuf {
public:
    explicit HandleBuffer(HANDLE handle);
    ~HandleBuffer() override;
    HandleBuffer(const HandleBuffer&) = delete;
    HandleBuffer& operator=(const HandleBuffer&) = delete;

    bool console() const noexcept { return console_; }
    bool open() const noexcept { return handle_ != nullptr; }

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    void write(std::string_view utf8);
    void flushlines();

    HANDLE handle_;
    bool console_;
    bool file_;
    bool markdue_;
    bool failed_ = false;
    std::string pending_;
};

// The standard output and error of the program: the handles that it was given
// when they were redirected, else the console of its parent process.
class ParentConsole {
public:
    ParentConsole();
    ParentConsole(const ParentConsole&) = delete;
    ParentConsole& operator=(const ParentConsole&) = delete;

    std::ostream& out() { return out_; }
    std::ostream& err() { return err_; }
    bool outopen() const noexcept { return outbuffer_.open(); }
    bool errconsole() const noexcept { return errbuffer_.console(); }

private:
    OwnedHandle conout_;
    HandleBuffer outbuffer_;
    HandleBuffer errbuffer_;
    std::ostream out_;
    std::ostream err_;
};

}  // namespace hizlikdv::win32window
