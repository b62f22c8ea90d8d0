#include "app/storedvalue.h"

#include "app/rates.h"

#include "platform/failure.h"
#include "platform/value.h"

#include <charconv>
#include <cstdint>
#include <iterator>
#include <tuple>

namespace hizlikdv::check {

namespace {

constexpr char hexdigits[] = "0123456789abcdef";

std::string hexbyte(unsigned byte) { return {hexdigits[(byte >> 4) & 0xF], hexdigits[byte & 0xF]}; }

// One character of a UTF-8 text: its code point and length, or nothing when the
// bytes at pos are no well-formed UTF-8 (overlong forms and surrogates included).
std::optional<std::pair<char32_t, std::size_t>> decode(std::string_view text, std::size_t pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
    unsigned first = byte(0);
    if (first < 0x80) return std::pair{static_cast<char32_t>(first), std::size_t{1}};
    std::size_t length = first >= 0xF0 && first <= 0xF4 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 && first < 0xE0 ? 2 : 0;
    if (length == 0 || pos + length > text.size()) return std::nullopt;
    char32_t code = first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return std::pair{code, length};
}

bool control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

struct Range {
    char32_t first, last;
};

bool within(const Range* begin, const Range* end, char32_t c) {
    for (const Range* range = begin; range != end; ++range)
        if (c >= range->first && c <= range->last) return true;
    return false;
}

// Characters that show as a blank, as nothing, or change how the text around
// them is drawn: Unicode 15.0's White_Space and Default_Ignorable_Code_Point
// (PropList.txt, DerivedCoreProperties.txt) and General_Category Cf
// (UnicodeData.txt), taken together, less the space and the C0 controls, which
// control() and the quotes take care of.
constexpr Range blanks[] = {
    {0x0085, 0x0085},   {0x00A0, 0x00A0},   {0x00AD, 0x00AD},   {0x034F, 0x034F},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},
    {0x115F, 0x1160},   {0x1680, 0x1680},   {0x17B4, 0x17B5},   {0x180B, 0x180F},   {0x2000, 0x200F},
    {0x2028, 0x202F},   {0x205F, 0x206F},   {0x3000, 0x3000},   {0x3164, 0x3164},   {0xFE00, 0xFE0F},
    {0xFEFF, 0xFEFF},   {0xFFA0, 0xFFA0},   {0xFFF0, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
    {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

// Characters that no font shows as themselves: the Braille blank, which looks
// like a space, the private use areas and the noncharacters.
constexpr Range unshown[] = {
    {0x2800, 0x2800},
    {0xE000, 0xF8FF},
    {0xFDD0, 0xFDEF},
    {0xF0000, 0x10FFFF},
};

bool invisible(char32_t c) {
    if ((c & 0xFFFE) == 0xFFFE) return true;  // the noncharacters at the end of every plane
    return within(std::begin(blanks), std::end(blanks), c) || within(std::begin(unshown), std::end(unshown), c);
}

// The first digit, zero, of every run of ten decimal digits (General_Category
// Nd, Unicode 15.0) beyond ASCII: a shop may type a rate with any of them, the
// full-width ８ of an East Asian keyboard or the Arabic-Indic ٨ among them.
constexpr char32_t digitzeros[] = {
    0x0660,  0x06F0,  0x07C0,  0x0966,  0x09E6,  0x0A66,  0x0AE6,  0x0B66,  0x0BE6,  0x0C66,  0x0CE6,  0x0D66,
    0x0DE6,  0x0E50,  0x0ED0,  0x0F20,  0x1040,  0x1090,  0x17E0,  0x1810,  0x1946,  0x19D0,  0x1A80,  0x1A90,
    0x1B50,  0x1BB0,  0x1C40,  0x1C50,  0xA620,  0xA8D0,  0xA900,  0xA9D0,  0xA9F0,  0xAA50,  0xABF0,  0xFF10,
    0x104A0, 0x10D30, 0x11066, 0x110F0, 0x11136, 0x111D0, 0x112F0, 0x11450, 0x114D0, 0x11650, 0x116C0, 0x11730,
    0x118E0, 0x11950, 0x11C50, 0x11D50, 0x11DA0, 0x11F50, 0x16A60, 0x16AC0, 0x16B50, 0x1D7CE, 0x1D7D8, 0x1D7E2,
    0x1D7EC, 0x1D7F6, 0x1E140, 0x1E2F0, 0x1E4F0, 0x1E950, 0x1FBF0,
};

// The ASCII character that c stands for in a rate: a decimal digit of any
// script, a percent sign, a decimal separator; nothing for any other.
std::optional<char> asciiof(char32_t c) {
    if (c < 0x80) return static_cast<char>(c);
    for (char32_t zero : digitzeros)
        if (c >= zero && c < zero + 10) return static_cast<char>('0' + (c - zero));
    switch (c) {
    case 0x066A:              // ARABIC PERCENT SIGN
    case 0xFE6A:              // SMALL PERCENT SIGN
    case 0xFF05: return '%';  // FULLWIDTH PERCENT SIGN
    case 0x066B:              // ARABIC DECIMAL SEPARATOR
    case 0xFF0C: return ',';  // FULLWIDTH COMMA
    case 0xFF0E: return '.';  // FULLWIDTH FULL STOP
    default: return std::nullopt;
    }
}

std::string escaped(char32_t c) {
    switch (c) {
    case 0: return "\\0";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: break;
    }
    if (c < 0x20 || c == 0x7F) return "\\x" + hexbyte(static_cast<unsigned>(c));
    std::string text = c > 0xFFFF ? "\\U" : "\\u";
    for (int shift = c > 0xFFFF ? 28 : 12; shift >= 0; shift -= 4) text += hexdigits[(c >> shift) & 0xF];
    return text;
}

enum class Escape { quoted, bare, message };

std::string escapedtext(std::string_view bytes, Escape style) {
    std::string text;
    for (std::size_t pos = 0; pos < bytes.size();) {
        auto character = decode(bytes, pos);
        if (!character) {
            text += "\\x" + hexbyte(static_cast<unsigned char>(bytes[pos]));
            ++pos;
            continue;
        }
        auto [code, length] = *character;
        if ((code == '\\' && style != Escape::message) || (style == Escape::quoted && code == '\''))
            text += std::string("\\") + static_cast<char>(code);
        else if (control(code) || invisible(code))
            text += escaped(code);
        else
            text += bytes.substr(pos, length);
        pos += length;
    }
    return text;
}

std::string hex(std::string_view bytes) {
    std::string text;
    for (char c : bytes) text += hexbyte(static_cast<unsigned char>(c));
    return text;
}

// The text without what a person does not read as part of a rate.
std::optional<std::string> essence(std::string_view bytes) {
    std::string kept;
    for (std::size_t pos = 0; pos < bytes.size();) {
        auto character = decode(bytes, pos);
        if (!character) return std::nullopt;
        auto [code, length] = *character;
        pos += length;
        if (control(code) || invisible(code)) continue;
        auto ascii = asciiof(code);
        if (!ascii) return std::nullopt;
        if (*ascii == ' ' || *ascii == '%') continue;
        kept += *ascii;
    }
    return kept;
}

// "0*(8|18)([.,]0*)?"
std::optional<int> writtenrate(std::string_view text) {
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    std::size_t stop = text.find_first_of(".,");
    if (stop != std::string_view::npos) {
        std::string_view fraction = text.substr(stop + 1);
        if (fraction.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
        text = text.substr(0, stop);
    }
    for (const auto& rate : rates::rates)
        if (text == rate.from) return std::stoi(rate.from);
    return std::nullopt;
}

}  // namespace

bool listedbefore(const Stored& a, const Stored& b) {
    auto number = [](const Stored& value) {
        double n = 0;
        if (value.kind == Stored::Kind::number) ignorefailure([&] { n = readnumber(value.bytes); });
        return n;
    };
    return std::tuple(a.kind, number(a), a.bytes) < std::tuple(b.kind, number(b), b.bytes);
}

std::string quoted(std::string_view bytes) {
    std::string text(1, '\'');
    text += escapedtext(bytes, Escape::quoted);
    text += '\'';
    return text;
}

std::string visible(std::string_view bytes) { return escapedtext(bytes, Escape::bare); }

std::string harmless(std::string_view text) { return escapedtext(text, Escape::message); }

std::string shown(const Stored& value) {
    switch (value.kind) {
    case Stored::Kind::null: return "NULL";
    case Stored::Kind::number: return visible(value.bytes);
    case Stored::Kind::text: return quoted(value.bytes);
    case Stored::Kind::binary: return "x'" + hex(value.bytes) + "'";
    }
    return {};
}

std::string describe(const Stored& value) {
    switch (value.kind) {
    case Stored::Kind::null: return "NULL";
    case Stored::Kind::number: return "sayı " + shown(value);
    case Stored::Kind::text: return "metin " + shown(value);
    case Stored::Kind::binary: return "ikili " + shown(value);
    }
    return {};
}

std::string numberdigits(double number, bool real) {
    // The longest plain form of a double has 309 digits before the point and
    // 767 after it.
    char buffer[1100];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::fixed);
    std::string digits = error == std::errc() ? std::string(buffer, end) : std::to_string(number);
    bool whole = digits.find_first_not_of("-0123456789") == std::string::npos;
    return real && whole ? digits + ".0" : digits;
}

std::optional<int> rateof(const Stored& value) {
    if (value.kind == Stored::Kind::null) return std::nullopt;
    auto text = essence(value.bytes);
    if (!text || text->empty()) return std::nullopt;
    if (auto rate = writtenrate(*text)) return rate;
    std::optional<double> number;
    ignorefailure([&] { number = readnumber(*text); });
    for (const auto& rate : rates::rates)
        if (number == std::stod(rate.from)) return std::stoi(rate.from);
    return std::nullopt;
}

}  // namespace hizlikdv::check
