// Which character set a settings file was saved in. The program reads it in
// Windows-1254 whatever it is; a file saved as UTF-8 garbles Turkish letters,
// and a UTF-8 mark in front of the first section even hides that section.
#pragma once

#include <string>

namespace hizlikdv::app {

enum class Encoding { windows1254, utf8bom, utf8 };

// utf8bom for a file that starts with the UTF-8 mark; utf8 for one that holds at
// least one multi-byte UTF-8 sequence and no byte that UTF-8 cannot read; else
// windows1254 (a missing or unreadable file as well).
Encoding settingsencoding(const std::string& path);

// The Turkish sentence that messages about the file add; empty for windows1254.
std::string encodingmessage(Encoding encoding);

// Writes the file again in Windows-1254 with the same content, the mark dropped;
// the previous file is kept as "<file>.bak". Raises Failure as savesettings does,
// and Failure(badcall), changing nothing, when the file holds a character that
// Windows-1254 lacks.
void resaveas1254(const std::string& path);

}  // namespace hizlikdv::app
