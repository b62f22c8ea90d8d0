#include "console.h"

#include "platform/codepage.h"

#include <algorithm>
#include <climits>

namespace hizlikdv::win32window {

namespace {

bool isconsole(HANDLE handle) {
    DWORD mode = 0;
    return handle && GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

bool isfile(HANDLE handle) { return handle && GetFileType(handle) == FILE_TYPE_DISK; }

// A file that we start: nothing before the position we write at.
bool atstart(HANDLE handle) {
    LARGE_INTEGER position{};
    return SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT) && position.QuadPart == 0;
}

// The text with Windows line ends; the lines we get end in LF alone.
std::string windowslines(std::string_view utf8) {
    std::string text;
    text.reserve(utf8.size() + utf8.size() / 16);
    for (const char c : utf8) {
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

HANDLE usable(HANDLE handle) { return handle == INVALID_HANDLE_VALUE ? nullptr : handle; }

// Writes all of the bytes; false when the handle refuses them.
bool writebytes(HANDLE handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), INT_MAX));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool writeconsole(HANDLE handle, std::u16string_view text) {
    while (!text.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size(), 16384));
        DWORD written = 0;
        if (!WriteConsoleW(handle, text.data(), chunk, &written, nullptr) || written == 0) return false;
        text.remove_prefix(written);
    }
    return true;
}

// The handle of a standard stream when the parent gave us one (a redirection);
// otherwise the parent's console, opened once for both streams.
HANDLE standardhandle(DWORD which, OwnedHandle& conout) {
    if (HANDLE given = usable(GetStdHandle(which))) return given;
    if (!conout) {
        if (!AttachConsole(ATTACH_PARENT_PROCESS) && GetLastError() != ERROR_ACCESS_DENIED) return nullptr;
        conout.reset(usable(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                        nullptr, OPEN_EXISTING, 0, nullptr)));
    }
    return conout.get();
}

}  // namespace

HandleBuffer::HandleBuffer(HANDLE handle)
    : handle_(handle), console_(isconsole(handle)), file_(isfile(handle)), markdue_(file_ && atstart(handle)) {}

HandleBuffer::~HandleBuffer() { sync(); }

HandleBuffer::int_type HandleBuffer::overflow(int_type ch) {
    if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
    pending_ += traits_type::to_char_type(ch);
    if (ch == '\n') flushlines();
    return ch;
}

std::streamsize HandleBuffer::xsputn(const char* text, std::streamsize count) {
    pending_.append(text, static_cast<std::size_t>(count));
    flushlines();
    return count;
}

int HandleBuffer::sync() {
    write(pending_);
    pending_.clear();
    return failed_ ? -1 : 0;
}

// Everything up to the last line end is whole UTF-8: a line end never stands
// inside a character.
void HandleBuffer::flushlines() {
    const std::size_t end = pending_.rfind('\n');
    if (end == std::string::npos) return;
    write(std::string_view(pending_).substr(0, end + 1));
    pending_.erase(0, end + 1);
}

void HandleBuffer::write(std::string_view utf8) {
    if (utf8.empty()) return;
    if (!handle_) {
        failed_ = true;
        return;
    }
    // A console that refuses Unicode (an old one, or one behind a terminal
    // emulation) still takes the bytes.
    if (console_ && writeconsole(handle_, platform::toutf16(utf8))) return;
    if (!file_) {
        if (!writebytes(handle_, utf8)) failed_ = true;
        return;
    }
    std::string text = markdue_ ? "\xEF\xBB\xBF" : "";
    markdue_ = false;
    text += windowslines(utf8);
    if (!writebytes(handle_, text)) failed_ = true;
}

ParentConsole::ParentConsole()
    : outbuffer_(standardhandle(STD_OUTPUT_HANDLE, conout_)),
      errbuffer_(standardhandle(STD_ERROR_HANDLE, conout_)),
      out_(&outbuffer_),
      err_(&errbuffer_) {}

}  // namespace hizlikdv::win32window
