#include "platform/profiletext.h"

#include "platform/ascii.h"
#include "platform/codepage.h"

#include <vector>

namespace hizlikdv::platform::profiletext {

namespace {

// Stripped at the ends of names and values in the file. Form feed and Ctrl-Z go
// with them as under Wine (for Windows it is not documented); the no-break space
// 0xA0 stays, as it does there.
bool isprofileblank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a'; }

std::string_view trimblanks(std::string_view text) {
    while (!text.empty() && isprofileblank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isprofileblank(text.back())) text.remove_suffix(1);
    return text;
}

// The section and key handed in lose only their spaces: with a tab at an end a
// name matches nothing, as with the Windows routines.
std::string_view trimspaces(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

struct Line {
    std::size_t begin;  // first byte of the line
    std::size_t end;    // where its line break starts (or the content ends)
    std::size_t next;   // first byte after the line break

    bool hasbreak() const { return next > end; }
};

// CR LF, LF and a lone CR each end a line.
std::vector<Line> splitlines(std::string_view content) {
    std::vector<Line> lines;
    std::size_t begin = 0;
    while (begin < content.size()) {
        std::size_t end = content.find_first_of("\r\n", begin);
        if (end == std::string_view::npos) {
            lines.push_back({begin, content.size(), content.size()});
            break;
        }
        std::size_t next = end + 1;
        if (content[end] == '\r' && next < content.size() && content[next] == '\n') ++next;
        lines.push_back({begin, end, next});
        begin = next;
    }
    return lines;
}

enum class Kind { other, header, key };

struct Entry {
    Kind kind = Kind::other;
    std::string_view name;   // the section of a header, the key of a key line
    std::string_view value;  // the value of a key line, blanks stripped
};

// A header's name ends at its first ']' or, lacking one, at the end of the line;
// whatever follows the ']' is ignored. So "  [x=y" is a header, not a key.
Entry parse(std::string_view line) {
    while (!line.empty() && isprofileblank(line.front())) line.remove_prefix(1);
    if (line.empty() || line.front() == ';') return {};
    if (line.front() == '[') {
        line.remove_prefix(1);
        return {Kind::header, trimblanks(line.substr(0, line.find(']'))), {}};
    }
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return {};
    return {Kind::key, trimblanks(line.substr(0, equals)), trimblanks(line.substr(equals + 1))};
}

// Where a key stands. Only the first section of a name is searched and only the
// first key of a name in it counts; lines before the first header are in no
// section at all.
struct Place {
    std::optional<std::size_t> section;  // line of the section's header
    std::optional<std::size_t> key;      // line of the key
    std::size_t lastkey = 0;             // the section's last key line, else its header
};

class Profile {
public:
    explicit Profile(std::string_view content) : content_(content), lines_(splitlines(content)) {}

    std::string_view text(const Line& line) const { return content_.substr(line.begin, line.end - line.begin); }

    Place locate(std::string_view section, std::string_view key) const {
        Place place;
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            Entry entry = parse(text(lines_[i]));
            if (entry.kind == Kind::header) {
                if (place.section) break;
                if (ascii::sameletters(entry.name, section)) place.section = place.lastkey = i;
            } else if (entry.kind == Kind::key && place.section) {
                place.lastkey = i;
                if (!place.key && ascii::sameletters(entry.name, key)) place.key = i;
            }
        }
        return place;
    }

    const Line& line(std::size_t index) const { return lines_[index]; }

private:
    std::string_view content_;
    std::vector<Line> lines_;
};

// One pair of equal quotes around the whole value goes; a value cut by a NUL
// ends there; and the length of what is handed back is kept in 16 bits, so a
// value of 65536 + k bytes comes back as its first k bytes, as on Windows.
std::string cleanvalue(std::string_view value) {
    value = value.substr(0, value.find('\0'));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, value.size() % 65536));
}

std::optional<std::string> findin(std::string_view content, std::string_view section, std::string_view key) {
    Profile profile(content);
    Place place = profile.locate(trimspaces(section), trimspaces(key));
    if (!place.key) return std::nullopt;
    return cleanvalue(parse(profile.text(profile.line(*place.key))).value);
}

std::string keyline(std::string_view key, std::string_view value) {
    std::string line(key);
    line += '=';
    line += value;
    return line;
}

// fileempty tells an empty file from one whose only content is a byte order
// mark: after such a mark a new section starts on a line of its own.
std::string storein(std::string_view content, bool fileempty, std::string_view section, std::string_view key,
                    std::string_view value) {
    section = trimspaces(section);
    key = trimspaces(key);
    Profile profile(content);
    Place place = profile.locate(section, key);
    std::string result;
    if (!place.section) {
        result = content;
        bool lastlineopen = !content.empty() ? content.back() != '\r' && content.back() != '\n' : !fileempty;
        if (lastlineopen) result += "\r\n";
        result += '[';
        result += section;
        result += "]\r\n" + keyline(key, value) + "\r\n";
        return result;
    }
    if (place.key) {
        // The key keeps the spelling that the file gives it, and its line keeps
        // its own line break; only the value changes.
        const Line& line = profile.line(*place.key);
        std::string_view linebreak = line.hasbreak() ? content.substr(line.end, line.next - line.end) : "\r\n";
        result = content.substr(0, line.begin);
        result += keyline(parse(profile.text(line)).name, value);
        result += linebreak;
        result += content.substr(line.next);
        return result;
    }
    const Line& last = profile.line(place.lastkey);
    result = content.substr(0, last.next);
    if (!last.hasbreak()) result += "\r\n";
    result += keyline(key, value) + "\r\n";
    result += content.substr(last.next);
    return result;
}

// A file that starts with the UTF-16LE byte order mark holds Unicode text. It is
// worked on as UTF-8 (every character that the parser looks at is ASCII), so
// that lines holding characters outside the ANSI code page survive a store.
bool isutf16le(std::string_view content) { return content.size() >= 2 && content[0] == '\xFF' && content[1] == '\xFE'; }

std::string utf16letoutf8(std::string_view content) {
    std::u16string units;
    units.reserve(content.size() / 2);
    for (std::size_t i = 2; i + 1 < content.size(); i += 2)
        units += static_cast<char16_t>(static_cast<unsigned char>(content[i]) |
                                       static_cast<unsigned char>(content[i + 1]) << 8);
    return fromutf16(units);
}

std::string utf8toutf16le(std::string_view utf8) {
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : toutf16(utf8)) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

}  // namespace

std::optional<std::string> find(std::string_view content, std::string_view section, std::string_view key) {
    if (!isutf16le(content)) return findin(content, section, key);
    std::optional<std::string> value = findin(utf16letoutf8(content), fromansi(section), fromansi(key));
    if (value) *value = toansi(*value);
    return value;
}

std::string store(std::string_view content, std::string_view section, std::string_view key, std::string_view value) {
    if (!isutf16le(content)) return storein(content, content.empty(), section, key, value);
    std::string text = storein(utf16letoutf8(content), false, fromansi(section), fromansi(key), fromansi(value));
    return utf8toutf16le(text);
}

}  // namespace hizlikdv::platform::profiletext
