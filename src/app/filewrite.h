// Writing the files that the window saves (the settings file, a report): a copy
// of the previous file kept as "<file>.bak", a new content that replaces the old
// one whole or not at all, and a failure that tells the user in Turkish which
// file could not be written and why.
#pragma once

#include "platform/failure.h"

#include <functional>
#include <string>
#include <system_error>

namespace hizlikdv::app {

// Why a write failed, in a sentence the user can act on.
std::string writereason(std::error_code error);

// What to do when the system refuses a write for want of permission, where the
// program is installed on this system: the end of writereason's sentence for it.
std::string nopermissionadvice();

// Failure(accesserror): "<what> kaydedilemedi: <file>", then why.
Failure writefailure(const std::string& file, const std::string& what, const std::string& why);

// failure with the sentence that file was left as it was added to its text.
Failure leftasitwas(const Failure& failure, const std::string& file, const std::string& what);

// The file beside file into which its new content is written before it takes
// file's place: "<file>.yeni".
std::string newfilefor(const std::string& file);

// Copies file to "<file>.bak" when it exists, replacing an older copy whole. The
// copy grants no more access than file (platform::writenew): a settings file
// that only its owner may read holds a password. Raises writefailure, leaving an
// older copy as it was; a device, FIFO or socket in place of file is refused
// without being opened for long.
void keepbackup(const std::string& file, const std::string& what);

// Raises writefailure unless an existing file can be written (opened for
// appending, so that nothing in it changes): replacing a read-only file is
// refused as writing it would be. A missing file is left missing; a device,
// FIFO or socket is refused without being opened.
void checkwritable(const std::string& file, const std::string& what);

// Replaces the content of file by bytes in one step: written whole into
// newfilefor(file), which then takes file's place. On any failure file stays
// exactly as it was, and the failure says so (leftasitwas).
void writewhole(const std::string& file, const std::string& bytes, const std::string& what);

// Changes file in one step: edit gets the path of a new file that starts as a
// copy of file (empty when file is missing), with no wider access, and changes
// it; the new file, written through to the disk, then takes file's place. When
// anything fails (edit raising included), file stays exactly as it was and the
// failure says so (leftasitwas).
void rewrite(const std::string& file, const std::string& what, const std::function<void(const std::string&)>& edit);

}  // namespace hizlikdv::app
