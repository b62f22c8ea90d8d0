#include "app/storedvalue.h"

#include "app/rates.h"

#include "platform/failure.h"
#include "platform/value.h"

#include <cstdint>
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

// Characters that show as a blank, as nothing, or change how the text around
// them is drawn.
bool invisible(char32_t c) {
    struct Range {
        char32_t first, last;
    };
    static constexpr Range ranges[] = {
        {0x00A0, 0x00A0},   {0x00AD, 0x00AD},    {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160},
        {0x17B4, 0x17B5},   {0x180B, 0x180F},    {0x2000, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x206F},
        {0x2800, 0x2800},   {0x3000, 0x3000},    {0x3164, 0x3164}, {0xE000, 0xF8FF}, {0xFDD0, 0xFDEF},
        {0xFE00, 0xFE0F},   {0xFEFF, 0xFEFF},    {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFFB}, {0x1D173, 0x1D17A},
        {0xE0000, 0xE0FFF}, {0xF0000, 0x10FFFF},
    };
    if ((c & 0xFFFE) == 0xFFFE) return true;  // the noncharacters at the end of every plane
    for (const auto& range : ranges)
        if (c >= range.first && c <= range.last) return true;
    return false;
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
        if (code == ' ' || code == '%' || control(code) || invisible(code)) continue;
        if (code >= 0x80) return std::nullopt;
        kept += static_cast<char>(code);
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
