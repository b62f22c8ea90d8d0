// Sequential text files as the list routines use them: a file opened whole for
// reading or for writing, and the delimited fields that a file's text reads as.
// The bytes are passed through untouched (they are in the ANSI code page).
#pragma once

#include "platform/failure.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace hizlikdv::platform {

// How the system's own text files end a line (what its editors expect).
#ifdef _WIN32
inline constexpr const char* textlineend = "\r\n";
#else
inline constexpr const char* textlineend = "\n";
#endif

// A Failure with a file number of failure.h and its English description ("File
// not found"), worded as the platform's file statements have always reported
// them, so that a message built from one reads the same on every system; any
// other number reads "Device I/O error".
Failure filefailure(long number);

class TextFile {
public:
    enum class Mode { input, output };

    // Opens the file at path (UTF-8). For input the file must exist; for output a
    // missing file is created and an existing one emptied. Raises filefailure:
    // filenotfound, pathnotfound (a folder on the way is missing), accesserror
    // (no right, read-only, a folder), and the like.
    TextFile(const std::string& path, Mode mode);
    // Closes the file; a failure to close is not reported here.
    ~TextFile() noexcept;
    TextFile(TextFile&& other) noexcept;
    TextFile& operator=(TextFile&& other) noexcept;
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    // The bytes from here to the end. Raises filefailure when reading fails.
    std::string readall();
    // Writes every byte, or raises filefailure (diskfull, deviceio): bytes that
    // went out before the failure stay in the file.
    void write(std::string_view bytes);
    // Closes the file, raising filefailure when the system reports that the data
    // could not be kept. Afterwards the object holds no file either way.
    void close();

private:
    // Gives the handle back to the system; each platform has its own.
    static void release(std::intptr_t handle) noexcept;

    std::intptr_t handle_;  // a descriptor, or a Windows HANDLE; -1 when none
};

// Reads a text as a sequence of delimited fields:
// - a field ends at a comma or at the end of a line (CR LF, LF or CR alone);
// - blanks (spaces and tabs) around an unquoted field are dropped;
// - a field that starts with a double quote holds the text up to the next double
//   quote, commas and line ends included; what stands between the closing quote
//   and the next comma or line end is dropped; a quote left open runs to the end;
// - an empty line is one empty field, and a comma is always followed by a field,
//   so "a," reads as "a" and "";
// - fields are not converted: "007" and "1.50" stay as they are written.
class FieldReader {
public:
    explicit FieldReader(std::string text) : text_(std::move(text)) {}

    // True once every field has been read.
    bool eof() const noexcept { return pos_ >= text_.size() && !aftercomma_; }
    // The next field; "" once eof() is true.
    std::string next();

private:
    std::string quoted();
    std::string unquoted();
    void enddelimiter();

    std::string text_;
    std::size_t pos_ = 0;
    bool aftercomma_ = false;
};

}  // namespace hizlikdv::platform
