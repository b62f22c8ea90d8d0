// A value as the database stores it, for showing to the shop owner: its kind
// (a text '8' and a number 8 are two values), its bytes exactly, and what rate
// it means to a person reading it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace hizlikdv::check {

struct Stored {
    enum class Kind { null, number, text, binary };
    Kind kind = Kind::null;
    // text: the bytes as stored; number: as the engine writes it ("8", "8.0");
    // binary: the bytes themselves. Empty for NULL.
    std::string bytes;

    bool operator==(const Stored&) const = default;
};

// The order in which values are listed: NULL, numbers by size, texts by their
// bytes, then binary values.
bool listedbefore(const Stored& a, const Stored& b);

// The value with its kind, written so that nothing in it is hidden and nothing in
// it reaches the terminal as a control: "metin '18\r'", "sayı 8", "ikili x'3138'",
// "NULL".
std::string describe(const Stored& value);

// The value alone, as a key column shows it: "2", "'A-12'", "x'00ff'", "NULL".
std::string shown(const Stored& value);

// bytes in single quotes, with every character that a terminal would not show
// as itself written as an escape: \\ and \' for the backslash and the quote,
// \0 \t \n \r, \xHH for other control characters and for bytes that are not
// UTF-8, \uHHHH (\UHHHHHHHH beyond) for invisible and formatting characters such
// as the no-break space \u00a0. Spaces stay spaces: the quotes show where the
// value ends.
std::string quoted(std::string_view bytes);
// The same without the quotes, for names taken from the database.
std::string visible(std::string_view bytes);
// A driver's message as the terminal may show it: control and invisible
// characters escaped as above, backslashes (in Windows paths) left alone.
std::string harmless(std::string_view text);

// A number in plain digits, never in scientific notation and never rounded: the
// shortest digits that read back as the same double ("0.1", "100000",
// "18.000000000000004"). A REAL keeps ".0" when it is whole ("18.0"), so that
// it stays apart from the integer.
std::string numberdigits(double number, bool real);

// 8 or 18 when the value reads as that rate once blanks and control characters
// anywhere, percent signs, leading zeros and a zero fraction after a comma or a
// full stop are taken out (" 8", "%18", "08", "18,00", "8.0", "8\u00a0"), or
// when it reads as that number ("+8"); nothing otherwise (NULL included). Digits,
// percent signs and separators of other scripts count as their ASCII
// counterparts ("\uff18", the full-width 8).
std::optional<int> rateof(const Stored& value);

}  // namespace hizlikdv::check
