// Module ayarmodul: reading and writing values of files of INI form, the
// settings file of the program, list files and window stacking.
#pragma once

#include "platform/listbox.h"
#include "platform/nativewindow.h"
#include "platform/uiservices.h"

#include <cstddef>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace hizlikdv::ayarmodul {

// The most characters that readini returns: its buffer of 255 keeps one place
// for the closing NUL.
inline constexpr std::size_t readinilimit = 254;

// The value of key in section of file: at most readinilimit characters (a longer
// value comes back cut, see cutbyreadini), empty when the file, the section or
// the key is missing (nothing is created then). Section and key are in-out:
// afterwards each holds its text converted to the ANSI code page and back. The
// file's path goes to the system as Unicode and stays as it is: only the file's
// contents are in the code page. Handles no failure: a failure raised inside
// goes to the caller.
std::string readini(std::string& section, std::string& key, std::string& file);

// Whether readini gives the value of key in section of file cut: the value is
// longer than readinilimit. Reads through a buffer larger than readini's, which
// tells a value that just fills readini's buffer from a longer one, and looks
// at the file itself for a value of 65,536 characters or more, which the routine
// gives as its length modulo 65,536. False when the file, the section or the key
// is missing.
bool cutbyreadini(const std::string& section, const std::string& key, const std::string& file);

// Stores value under key in section of file. A write that the system refuses
// (read-only file, missing folder) goes unnoticed. Section, key and value are
// in-out as in readini; the file's path stays as it is.
void writeini(std::string& section, std::string& key, std::string& value, std::string& file);

// The settings file: the program's folder followed directly by the separator and
// "PELTA.dll", built anew on every call.
std::string settingsfile();

// path made full from the current folder when it is relative; unchanged when it
// is full already, starts at a root ("\\x" on Windows, the current drive's), is
// empty, or when the current folder cannot be found. UTF-8.
// A path that the user typed must be made full before anything looks at it:
// the Windows profile routines look for a bare file name in the Windows folder,
// while every other check looks in the current one.
std::string fullpath(const std::string& path);

// Where the connection module finds its settings. build() is called anew before
// every single read.
class SettingsLocation {
public:
    virtual ~SettingsLocation() = default;
    virtual std::string build() const = 0;
    // The files looked for, in the order looked at; build() gives the one in use.
    virtual std::vector<std::string> places() const { return {build()}; }
    // Makes the folder that build()'s file is to be saved in, where the location
    // keeps a folder of its own; the error when it could not be made.
    virtual std::error_code makefolder() const { return {}; }
};

// The settings file where the program looks when none is named. PELTA.dll beside
// the program wins when there is one (Windows looks nowhere else); otherwise
// PELTA.dll in the user's own settings folder (platform::usersettingsfolder; on
// Linux ~/.config/hizlikdv), whether it is there or not: a file that is missing
// is made there when the settings are saved. Looked at anew on every build, so a
// file put beside the program meanwhile wins.
class DefaultLocation : public SettingsLocation {
public:
    // The program's folder (settingsfile) and the user's settings folder as the
    // system gives them when the location is made.
    DefaultLocation();
    // The settings file beside the program, and the user's settings folder when
    // there is one.
    DefaultLocation(std::string besideprogram, std::optional<std::string> userfolder);

    std::string build() const override;
    // Beside the program, then in the user's settings folder.
    std::vector<std::string> places() const override;
    // Makes the user's settings folder (platform::makeprivatefolder) when build()
    // names the file in it; nothing beside the program.
    std::error_code makefolder() const override;

private:
    std::string beside_;
    std::optional<std::string> userfolder_;
};

// A settings file named by its path. A path that the user typed goes through
// fullpath first.
class NamedFile : public SettingsLocation {
public:
    explicit NamedFile(std::string path) : path_(std::move(path)) {}
    std::string build() const override { return path_; }

private:
    std::string path_;
};

// The list files hold one entry per line, in the ANSI code page. Both routines
// open their file under file number 1, held from the open to the close, so one
// list file is open at a time and a list routine called meanwhile (from the list
// box itself, say) fails with "File already open". The file is closed on every
// way out, a failure included.

// Adds the delimited fields of the file at path to list, in file order, after the
// entries that it holds (see platform::FieldReader for how fields are read). Any
// failure (a missing or unreadable file, file number 1 in use, the list refusing
// an entry) ends the routine silently; entries added before it stay.
void loadlist(platform::ListBox& list, std::string path);

// Writes the entries of list to the file at path, each followed by CR LF. An empty
// list writes nothing: no file is created or emptied. A failure while reading the
// count for that check goes to the caller; any later failure shows the box "Error
// In WriteList", two CRs, the failure's number, " - " and its description, titled
// "Error", style 16, and returns. Lines written before the failure stay.
void savelist(platform::ListBox& list, std::string path, platform::UiServices& ui);

// Puts window into the topmost band, above every window outside it, or takes it
// out again, moving and sizing nothing. A failure to reach the window's handle
// goes to the caller; a refusal by the window system goes unnoticed.
void settopmost(platform::NativeWindow& window);
void clearontop(platform::NativeWindow& window);

}  // namespace hizlikdv::ayarmodul
