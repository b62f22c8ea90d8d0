/*
 * Turns a check result into the preview report and its saved bytes: previewtext heads the result's
 * lines with the database lines, reportbytes rewrites every line end and puts the mark first, and
 * savereport writes the bytes whole.
 */
#include "app/preview.h"

#include "app/filewrite.h"
#include "platform/textfile.h"

namespace hizlikdv::app {

std::string previewtext(const check::Result& result, const std::string& databaselines) {
    // An empty databaselines adds neither heading nor blank line.
    std::string text = databaselines.empty() ? "" : databaselines + "\n\n";
    for (const auto& line : result.lines()) text += line + "\n";
    return text;
}

std::string reportbytes(const std::string& text, const std::string& lineend) {
    std::string bytes = "\xEF\xBB\xBF";
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        char c = text[pos];
        if (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') continue;  // CR LF read as one end
        if (c == '\n' || c == '\r')
            bytes += lineend;
        else
            bytes += c;
    }
    return bytes;
}

void savereport(const std::string& path, const std::string& text) {
    writewhole(path, reportbytes(text, platform::textlineend), "Rapor");
}

}  // namespace hizlikdv::app
