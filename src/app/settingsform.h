// What the settings dialog does with its values, whichever toolkit draws it:
// "Kaydet" and the offer to save a UTF-8 file again in Windows-1254. "Bağlantıyı
// sına" is the session's (Session::tryconnection): it waits off the window's
// thread. Knows no toolkit.
#pragma once

#include "app/connectionsettings.h"
#include "platform/uiservices.h"
#include "settings/ayarmodul.h"

#include <functional>
#include <string>
#include <vector>

namespace hizlikdv::app {

// A kind of file that "Gözat…" offers: its name and its patterns, separated by ';'.
struct FileFilter {
    std::string name;
    std::string patterns;
};

// What "Gözat…" offers, in this order: every kind of database file at once, so
// that the dialog opens hiding none of them; then each kind; then every file.
std::vector<FileFilter> databasefilters();

// The problems of validate, one to a line.
std::string problemstext(const std::vector<std::string>& problems);

// Runs job while the dialog's window lives on, and raises what job raised
// (Session::offthread); empty: job runs where it is called.
using Offthread = std::function<void(const std::function<void()>& job)>;

// "Kaydet": checks the values, tries them (tryconnection, through offthread),
// writes them and says so, naming the file. A problem or a file that cannot be written is said in
// a box instead; a database that lacks a table or column that the change needs
// is named and the save asked for first (a connection that fails is no reason
// not to save: the server may be down for now). True when saved: the dialog
// closes.
bool savefromdialog(platform::UiServices& ui, const ayarmodul::SettingsLocation& location,
                    const ConnectionSettings& values, const Offthread& offthread = {});

// When the settings file was saved as UTF-8: says so and offers to save it again
// in Windows-1254. True when it was saved again (the dialog reads it anew).
bool offerresave(platform::UiServices& ui, const std::string& path);

}  // namespace hizlikdv::app
