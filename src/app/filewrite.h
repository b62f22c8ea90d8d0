// Writing the files that the window saves (the settings file, a report): a copy
// of the previous file kept as "<file>.bak", and a failure that tells the user in
// Turkish which file could not be written and why.
#pragma once

#include "platform/failure.h"

#include <string>
#include <system_error>

namespace hizlikdv::app {

// Why a write failed, in a sentence the user can act on.
std::string writereason(std::error_code error);

// Failure(accesserror): "<what> kaydedilemedi: <file>", then why.
Failure writefailure(const std::string& file, const std::string& what, const std::string& why);

// Copies file to "<file>.bak" when it exists, replacing an older copy.
void keepbackup(const std::string& file, const std::string& what);

// Raises writefailure unless file can be written (opened for appending, so that
// nothing in it changes; a missing file is created empty).
void checkwritable(const std::string& file, const std::string& what);

// Replaces the content of file by bytes.
void writewhole(const std::string& file, const std::string& bytes, const std::string& what);

}  // namespace hizlikdv::app
