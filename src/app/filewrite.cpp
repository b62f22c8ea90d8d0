#include "app/filewrite.h"

#include "platform/fspath.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace hizlikdv::app {

std::string writereason(std::error_code error) {
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return "Buraya yazma izni yok: salt okunur bir klasör (Program Files gibi) ya da salt okunur bir dosya. "
               "Programı yazılabilir bir klasöre kurun ya da yönetici olarak çalıştırın.";
    if (error == std::errc::read_only_file_system) return "Disk salt okunur.";
    if (error == std::errc::no_such_file_or_directory) return "Klasör bulunamadı.";
    if (error == std::errc::no_space_on_device) return "Diskte yer kalmadı.";
    if (error == std::errc::is_a_directory) return "Bu adda bir klasör var.";
    return "Sistem hatası: " + error.message();
}

Failure writefailure(const std::string& file, const std::string& what, const std::string& why) {
    return Failure(failurenumber::accesserror, what + " kaydedilemedi: " + file + "\n" + why);
}

// The copy is written as any file is, not by the file system's copy: MinGW's
// copy_file will not replace an older copy.
void keepbackup(const std::string& file, const std::string& what) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(platform::fspath(file), error)) return;
    std::ifstream in(platform::fspath(file), std::ios::binary);
    std::string bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) throw writefailure(file + ".bak", what + " yedeği", what + " okunamadı: " + file);
    writewhole(file + ".bak", bytes, what + " yedeği");
}

namespace {

// errno of the failed open or write, or the generic "I/O error" when the library
// left none.
std::error_code lasterror() { return {errno != 0 ? errno : EIO, std::generic_category()}; }

}  // namespace

void checkwritable(const std::string& file, const std::string& what) {
    errno = 0;
    std::ofstream probe(platform::fspath(file), std::ios::binary | std::ios::app);
    if (!probe) throw writefailure(file, what, writereason(lasterror()));
}

void writewhole(const std::string& file, const std::string& bytes, const std::string& what) {
    errno = 0;
    std::ofstream out(platform::fspath(file), std::ios::binary | std::ios::trunc);
    if (!out) throw writefailure(file, what, writereason(lasterror()));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw writefailure(file, what, writereason(lasterror()));
}

}  // namespace hizlikdv::app
