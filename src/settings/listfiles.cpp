#include "settings/ayarmodul.h"

#include "platform/codepage.h"
#include "platform/failure.h"
#include "platform/textfile.h"

#include <utility>

namespace hizlikdv::ayarmodul {

namespace {

// File number 1: whether one of the list routines holds it. The module's only
// state; it lives on the one UI thread.
bool fileoneopen = false;

// A list file opened under file number 1, which it holds until it goes; the file
// is closed on every way out, so a failure never leaves the number taken.
class FileOne {
public:
    FileOne(const std::string& path, platform::TextFile::Mode mode) : file_(claim(path, mode)) { fileoneopen = true; }
    ~FileOne() { fileoneopen = false; }
    FileOne(const FileOne&) = delete;
    FileOne& operator=(const FileOne&) = delete;

    platform::TextFile* operator->() { return &file_; }

private:
    // The number is checked before the file is touched: a second routine neither
    // creates nor empties its file.
    static platform::TextFile claim(const std::string& path, platform::TextFile::Mode mode) {
        if (fileoneopen) throw platform::filefailure(failurenumber::fileinuse);
        return platform::TextFile(path, mode);
    }

    platform::TextFile file_;
};

std::string writelistmessage(const Failure& failure) {
    return "Error In WriteList\r\r" + std::to_string(failure.number()) + " - " + failure.description();
}

}  // namespace

void loadlist(platform::ListBox& list, std::string path) {
    try {
        FileOne file(path, platform::TextFile::Mode::input);
        platform::FieldReader fields(file->readall());
        while (!fields.eof()) list.additem(platform::fromansi(fields.next()));
        file->close();
    } catch (const Failure&) {
        // Silently: the entries added so far stay.
    }
}

void savelist(platform::ListBox& list, std::string path, platform::UiServices& ui) {
    if (list.count() <= 0) return;
    try {
        FileOne file(path, platform::TextFile::Mode::output);
        const short count = list.count();
        for (short index = 0; index < count; ++index) file->write(platform::toansi(list.item(index)) + "\r\n");
        file->close();
    } catch (const Failure& failure) {
        ui.messagebox(writelistmessage(failure), platform::style::ok + platform::style::critical, "Error");
    }
}

}  // namespace hizlikdv::ayarmodul
