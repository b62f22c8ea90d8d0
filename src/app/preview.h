// The preview: the check's report, made without changing anything, as a text to
// show and to save.
#pragma once

#include "app/check.h"

#include <string>

namespace hizlikdv::app {

// The report that --check prints, lines ended by '\n'.
std::string previewtext(const check::Result& result);

// Writes text to path in UTF-8 with a mark, lines ended by CR LF on Windows and
// LF elsewhere, so that Notepad shows it right. Raises Failure as savesettings does.
void savereport(const std::string& path, const std::string& text);

}  // namespace hizlikdv::app
