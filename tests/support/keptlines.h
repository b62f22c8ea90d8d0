// The lines that a change adds to its report when it kept a journal or a copy
// of the database file: "günlük: <file> (geri almak için: hizlikdv --undo)",
// for each table whose change it cannot take back "not: <step> geri alınamaz:
// <why>", and "yedek: <file>" or "not: yedek alınmadı: <why>". Tests about the steps
// and their counts compare the report without them; tests about the journal
// look for them by name.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace hizlikdv::testing {

// Whether line names the journal, or a step that the journal cannot take back.
bool keptline(const std::string& line);

// lines without the journal's lines, in their order.
std::vector<std::string> withoutkept(std::vector<std::string> lines);

// text, lines each ended by "\n", without the journal's lines.
std::string withoutkept(const std::string& text);

// text, lines each ended by "\n", without the lines that name the copy of the
// database file ("yedek: <file>", "not: yedek alınmadı: <why>").
std::string withoutcopy(const std::string& text);

// What the window's end box says of the one journal beside settingsfile, as
// its paragraph under the steps' lines: "\nDeğişiklik, menüdeki \"Geri al\" ile
// geri alınabilir. Günlüğü: <file>\n", and the copy of the database beside
// the settings file when there is one. Empty unless exactly one journal is
// there, so that a comparison with it fails.
std::string endboxjournal(const std::string& settingsfile);

// The journals beside the settings file settingsfile (in its folder "gunluk"),
// in the order of their names; none when the folder is not there.
std::vector<std::filesystem::path> journalsbeside(const std::string& settingsfile);

}  // namespace hizlikdv::testing
