// Letters, digits and blanks by ASCII alone, whatever the locale: names of
// keywords, fields and drivers match without regard to case, but only A-Z fold
// (the Turkish dotted and dotless i must not meet their neighbours), and numbers
// are read with the digits 0-9 only.
#pragma once

#include <algorithm>
#include <string_view>

namespace hizlikdv::ascii {

constexpr char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr bool isdigit(char c) { return c >= '0' && c <= '9'; }
// Space and tab: what numbers, fields and connection-string values lose at their ends.
constexpr bool isblank(char c) { return c == ' ' || c == '\t'; }

// Equal but for the case of ASCII letters.
inline bool sameletters(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

// part occurs in text, the case of ASCII letters aside.
inline bool containsletters(std::string_view text, std::string_view part) {
    return std::search(text.begin(), text.end(), part.begin(), part.end(),
                       [](char x, char y) { return lower(x) == lower(y); }) != text.end();
}

// text without the blanks at its ends.
constexpr std::string_view trim(std::string_view text) {
    while (!text.empty() && isblank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isblank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace hizlikdv::ascii
