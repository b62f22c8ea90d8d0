// The preview: the check's report, made without changing anything, as a text to
// show and to save.
#pragma once

#include "app/check.h"

#include <string>

namespace hizlikdv::app {

// The report that --check prints, lines ended by '\n', under the lines that
// name the database (databaselines) and an empty line, when there are any.
std::string previewtext(const check::Result& result, const std::string& databaselines = {});

// The bytes of a saved report: the UTF-8 mark, then text with every line end
// (LF, CR LF or CR) written as lineend.
std::string reportbytes(const std::string& text, const std::string& lineend);

// Writes text to path in UTF-8 with a mark, lines ended as the system's text files
// end them (platform::textlineend: CR LF on Windows, LF elsewhere), so that Notepad shows it right. Raises Failure as savesettings does.
void savereport(const std::string& path, const std::string& text);

}  // namespace hizlikdv::app
