#include "app/settingsencoding.h"

#include "app/filewrite.h"
#include "database/connectionsettings.h"
#include "platform/codepage.h"
#include "platform/filekind.h"
#include "platform/filereplace.h"
#include "platform/fspath.h"
#include "platform/profile.h"

#include <fstream>
#include <iterator>

namespace hizlikdv::app {

namespace {

const std::string utf8mark = "\xEF\xBB\xBF";

std::string readbytes(const std::string& path) {
    std::ifstream in(platform::fspath(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The length of the UTF-8 sequence at pos, or 0 when the bytes there are no
// valid UTF-8 (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t sequence(const std::string& text, std::size_t pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || pos + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    unsigned char second = length > 1 ? byte(pos + 1) : 0;
    if (lead == 0xE0 && second < 0xA0) return 0;   // overlong
    if (lead == 0xED && second >= 0xA0) return 0;  // a surrogate
    if (lead == 0xF0 && second < 0x90) return 0;   // overlong
    if (lead == 0xF4 && second >= 0x90) return 0;  // past U+10FFFF
    return length;
}

// Valid UTF-8 with at least one letter beyond ASCII: a text in Windows-1254 with
// Turkish letters is almost never that, and a text of ASCII alone reads the same
// either way.
bool multibyteutf8(const std::string& text) {
    bool multibyte = false;
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t length = sequence(text, pos);
        if (length == 0) return false;
        multibyte = multibyte || length > 1;
        pos += length;
    }
    return multibyte;
}

}  // namespace

Encoding settingsencoding(const std::string& path) {
    // Only an ordinary file of a sane size is looked into: a FIFO would wait for
    // a writer, a device would feed bytes without end. Such a file is refused
    // with its own reason where the settings are read.
    const platform::FileFacts facts = platform::lookat(path);
    if (facts.kind != platform::FileKind::regular || facts.size > platform::profilesizelimit)
        return Encoding::windows1254;
    std::string bytes = readbytes(path);
    if (bytes.compare(0, utf8mark.size(), utf8mark) == 0) return Encoding::utf8bom;
    return multibyteutf8(bytes) ? Encoding::utf8 : Encoding::windows1254;
}

std::string encodingmessage(Encoding encoding) {
    switch (encoding) {
    case Encoding::windows1254: break;
    case Encoding::utf8bom:
        return "Ayar dosyası UTF-8 olarak (başında UTF-8 işaretiyle) kaydedilmiş. Program dosyayı Windows-1254 "
               "olarak okur: işaret ilk bölümün adını bozar ve o bölümdeki değerler okunamaz, Türkçe harfler de "
               "bozulur. Dosyayı Bağlantı ayarları penceresinden Windows-1254 olarak yeniden kaydedin.";
    case Encoding::utf8:
        return "Ayar dosyası UTF-8 olarak kaydedilmiş. Program dosyayı Windows-1254 olarak okur: Türkçe harfler "
               "(klasör adlarındakiler de) bozuk okunur. Dosyayı Bağlantı ayarları penceresinden Windows-1254 "
               "olarak yeniden kaydedin.";
    }
    return {};
}

void resaveas1254(const std::string& path) {
    if (std::optional<Failure> problem = database::settingsfileproblem(path))
        throw leftasitwas(writefailure(path, "Ayar dosyası", problem->description()), path, "Ayar dosyası");
    std::string bytes;
    if (std::error_code error = platform::readwhole(path, bytes))
        throw writefailure(path, "Ayar dosyası", "Ayar dosyası okunamadı.\n" + writereason(error));
    bool marked = bytes.compare(0, utf8mark.size(), utf8mark) == 0;
    if (marked) bytes.erase(0, utf8mark.size());
    // A file without the mark is taken as UTF-8 only when it reads as such; one
    // in Windows-1254 already keeps its bytes.
    if (marked || multibyteutf8(bytes)) {
        std::string ansi = platform::toansi(bytes);
        if (platform::fromansi(ansi) != bytes)
            throw Failure(failurenumber::badcall,
                          "Ayar dosyası Windows-1254 olarak kaydedilemedi: " + path +
                              "\nDosyada Windows-1254'te olmayan karakterler var; onları düzeltip yeniden deneyin.");
        bytes = std::move(ansi);
    }
    try {
        keepbackup(path, "Ayar dosyası");
    } catch (const Failure& failure) {
        throw leftasitwas(failure, path, "Ayar dosyası");
    }
    writewhole(path, bytes, "Ayar dosyası");
}

}  // namespace hizlikdv::app
