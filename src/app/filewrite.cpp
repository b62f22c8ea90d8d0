#include "app/filewrite.h"

#include "platform/filekind.h"
#include "platform/filereplace.h"
#include "platform/fspath.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

namespace hizlikdv::app {

// Each known errno gets its own Turkish sentence; any other falls back to the system's message.
std::string writereason(std::error_code error) {
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return "Buraya yazma izni yok: " + nopermissionadvice();
    if (error == std::errc::read_only_file_system) return "Disk salt okunur.";
    if (error == std::errc::no_such_file_or_directory) return "Klasör bulunamadı.";
    if (error == std::errc::no_space_on_device) return "Diskte yer kalmadı.";
    if (error == std::errc::is_a_directory) return "Bu adda bir klasör var.";
    if (error == std::errc::not_a_directory) return "Yoldaki klasörlerden biri klasör değil, dosya.";
    if (error == std::errc::invalid_argument) return "Bu bir dosya değil (aygıt, FIFO ya da soket).";
    return "Sistem hatası: " + error.message();
}

Failure writefailure(const std::string& file, const std::string& what, const std::string& why) {
    return Failure(failurenumber::accesserror, what + " kaydedilemedi: " + file + "\n" + why);
}

// The number and sqlstate of the failure are kept, so a caller can still tell what kind of failure
// it was.
Failure leftasitwas(const Failure& failure, const std::string& file, const std::string& what) {
    return Failure(failure.number(),
                   failure.description() + "\n" + what + " değiştirilmedi, önceki hali olduğu gibi duruyor: " + file,
                   failure.sqlstate());
}

std::string newfilefor(const std::string& file) { return file + ".yeni"; }

namespace {

// Where a link leads: the link stays, and the file it names gets the content.
std::string linktarget(const std::string& file) {
    // If the path is not a link, or canonical cannot resolve it, the path is used as given.
    std::error_code error;
    const std::filesystem::path path = platform::fspath(file);
    if (!std::filesystem::is_symlink(path, error)) return file;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    if (error) return file;
    const std::u8string text = target.u8string();
    return std::string(text.begin(), text.end());
}

void refusespecial(const std::string& file, const std::string& what) {
    if (platform::lookat(file).kind == platform::FileKind::special)
        throw writefailure(file, what, writereason(std::make_error_code(std::errc::invalid_argument)));
}

// bytes into a new file beside file, changed by edit when given, which then
// takes file's place; likefile lends its access. Raises writefailure, or what
// edit raises; file is untouched then, and the new file is gone.
void replacewith(const std::string& file, const std::string& bytes, const std::string& likefile,
                 const std::string& what, const std::function<void(const std::string&)>& edit = {}) {
    // The new file lies beside the link's target and not beside the link, so the replace happens
    // where the content lives.
    const std::string target = linktarget(file);
    const std::string fresh = newfilefor(target);
    platform::removefile(fresh);  // left behind by a run that did not end
    if (std::error_code error = platform::writenew(fresh, bytes, likefile))
        throw writefailure(file, what, writereason(error));
    try {
        if (edit) {
            edit(fresh);
            // What edit wrote is flushed to the disk before the replace, so the file that takes
            // file's place already holds it.
            if (std::error_code error = platform::flushfile(fresh)) throw writefailure(file, what, writereason(error));
        }
        if (std::error_code error = platform::replacefile(fresh, target))
            throw writefailure(file, what, writereason(error));
    } catch (...) {
        platform::removefile(fresh);
        throw;
    }
}

}  // namespace

void keepbackup(const std::string& file, const std::string& what) {
    refusespecial(file, what);
    // A missing file, or a folder, leaves nothing to copy and no backup is made.
    if (platform::lookat(file).kind != platform::FileKind::regular) return;
    std::string bytes;
    if (std::error_code error = platform::readwhole(file, bytes))
        throw writefailure(file + ".bak", what + " yedeği", what + " okunamadı: " + file + "\n" + writereason(error));
    replacewith(file + ".bak", bytes, file, what + " yedeği");
}

void checkwritable(const std::string& file, const std::string& what) {
    refusespecial(file, what);
    if (platform::lookat(file).kind != platform::FileKind::regular) return;
    // errno is cleared so a stale value is not reported; if the stream fails without setting
    // errno, EIO stands in.
    errno = 0;
    // The file is known to exist here, and appending opens it for writing without changing its
    // content.
    std::ofstream probe(platform::fspath(file), std::ios::binary | std::ios::app);
    if (!probe) throw writefailure(file, what, writereason({errno != 0 ? errno : EIO, std::generic_category()}));
}

void writewhole(const std::string& file, const std::string& bytes, const std::string& what) {
    try {
        // checkwritable runs first, so a read-only file is refused even when its folder would
        // allow it to be replaced.
        checkwritable(file, what);
        replacewith(file, bytes, file, what);
    } catch (const Failure& failure) {
        throw leftasitwas(failure, file, what);
    }
}

void rewrite(const std::string& file, const std::string& what, const std::function<void(const std::string&)>& edit) {
    try {
        checkwritable(file, what);
        std::string bytes;
        if (std::error_code error = platform::readwhole(file, bytes))
            throw writefailure(file, what, what + " okunamadı.\n" + writereason(error));
        // The file's bytes are the starting content of the new file that edit receives, and the
        // file lends its access to that new file.
        replacewith(file, bytes, file, what, edit);
    } catch (const Failure& failure) {
        throw leftasitwas(failure, file, what);
    }
}

}  // namespace hizlikdv::app
