// Situations of the profile-string routines, as tables: the parser test runs them
// on strings, the routine test on real files. On Windows the same tables run
// against the system's own routines, so every expectation here is what Windows
// does. Rows marked winediffers are known to come out otherwise under Wine and
// are skipped there.
//
// Every text is in the ANSI code page, which the rows take to be Windows-1254.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace hizlikdv::testing::profilecases {

// One row of the read table, in aggregate order: a name for reports, the file's raw bytes, the
// section and key passed to the lookup exactly as written (blanks and case included), the expected
// value and the optional Wine flag. Rows fill these members by position, so reordering the fields
// here would silently reassign every row in readcases.
struct ReadCase {
    std::string name;
    std::string content;  // the file's bytes
    std::string section;
    std::string key;
    // The comparison is on the optional, so an empty value and an absent key differ: empty_value
    // expects "" while key_missing expects notfound.
    std::optional<std::string> expected;  // the whole value; nothing when the key is not found
    // Most rows leave this off and so get false; a row that sets it writes the constant
    // winediffers below rather than a bare true.
    bool winediffers = false;
};

// One row of the write table: the file's bytes before, the section, key and value to store, and
// the file's whole bytes after. The expectation covers every byte, so untouched lines, their line
// breaks and any byte order mark are all part of what a row checks.
struct WriteCase {
    std::string name;
    std::string before;  // the file's bytes
    std::string section;
    std::string key;
    std::string value;
    std::string after;
    bool winediffers = false;
};

// Test names in failure reports instead of kilobytes of file content.
inline void PrintTo(const ReadCase& row, std::ostream* out) { *out << row.name; }
// googletest finds these overloads by argument-dependent lookup, so they only take effect while
// they stay in the namespace of ReadCase and WriteCase.
inline void PrintTo(const WriteCase& row, std::ostream* out) { *out << row.name; }

// Written as a row's last element so the row reads by name. Inside the braced rows the field is
// not in scope, so the name there refers to this constant.
inline constexpr bool winediffers = true;
// Marks an absent value in the expected column; each row that uses it gets an empty optional.
inline const std::optional<std::string> notfound = std::nullopt;

// A file of section ayar holding the given lines, each ended by CR LF.
inline std::string inayar(std::string_view lines) { return "[ayar]\r\n" + std::string(lines) + "\r\n"; }

// Text as the bytes of a UTF-16LE file with its byte order mark.
inline std::string utf16le(std::u16string_view text) {
    // Starts with the little-endian byte order mark FF FE, then writes each UTF-16 code unit low
    // byte first, so 'i' (0x0069) becomes 69 00. The loop works per code unit, so a character
    // outside the basic plane would go out as its two surrogate units.
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : text) {
        // The mask keeps the low eight bits, and the cast stores them as one byte whatever the
        // signedness of char.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
}

// The big-endian twin of utf16le: the mark FE FF, then the high byte first, so 'i' becomes 00 69.
// The utf16be row expects such a file to yield nothing.
inline std::string utf16be(std::u16string_view text) {
    std::string bytes = "\xFE\xFF";
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

// Builds the read table afresh on each call, grouped by topic. The name rows show how matching
// works: ASCII letters compare without case, and a key that is only a prefix of the file's key, or
// runs past it, is not found. A key before the first header is not found under ayar, and the first
// section and first key of a repeated name win.
inline std::vector<ReadCase> readcases() {
    using namespace std::string_literals;
    // Used by long_value_with_inner_spaces: 250 letters, ten spaces and an x make a 261-byte value
    // whose blanks are bytes 251 to 260, and the whole value, inner blanks kept, is expected back.
    const std::string a250 = std::string(250, 'a');
    // The one-key file "[ayar]\r\nip=1\r\n", shared by rows that vary only the section or key
    // asked for.
    const std::string ayarip1 = inayar("ip=1");
    // A hex escape takes in every hex digit that follows it, so literals are split where one comes
    // next: "\xC7" "AY=1" keeps the A out of the escape. Trimming removes space, tab, vertical
    // tab, form feed and Ctrl-Z but keeps \xA0. One matching pair of quotes around the trimmed
    // value is dropped, so ip=  "  abc  "   gives "  abc  ", while a lone or mismatched quote
    // stays. Values of 253 to 65535 bytes come back whole.
    return {
        // names
        {"found", inayar("veritabani=1"), "ayar", "veritabani", "1"},
        {"ascii_case_ignored", "[AYAR]\r\nVeriTabani=AbC\r\n", "ayar", "VERITABANI", "AbC"},
        {"non_ascii_case_kept",
         inayar("\xC7"
                "AY=1"),
         "ayar",
         "\xE7"
         "ay",
         notfound},
        {"non_ascii_same_letters", inayar("\xDDL=1"), "ayar", "\xDDl", "1"},
        {"key_missing", ayarip1, "ayar", "port", notfound},
        {"section_missing", ayarip1, "diger", "ip", notfound},
        {"empty_file", "", "ayar", "ip", notfound},
        {"section_without_keys", "[ayar]\r\n", "ayar", "ip", notfound},
        {"key_prefix", ayarip1, "ayar", "i", notfound},
        {"key_longer", ayarip1, "ayar", "ipx", notfound},
        {"key_in_other_section", "[diger]\r\nip=1\r\n[ayar]\r\nport=2\r\n", "ayar", "ip", notfound},
        {"long_key", inayar(std::string(1 << 20, 'k') + "=1"), "ayar", std::string(1 << 20, 'k'), "1", winediffers},

        // whitespace
        {"blanks_before_header", " \t\v\r\n\r\n [ayar]\r\nip=1\r\n", "ayar", "ip", "1"},
        {"blanks_inside_header", "[ \t\vayar \t\v]\r\nip=1\r\n", "ayar", "ip", "1"},
        {"inner_space_of_section_kept", "[s mid]\r\nip=1\r\n", "smid", "ip", notfound},
        {"section_with_inner_space", "[s mid]\r\nip=1\r\n", "s mid", "ip", "1"},
        {"blanks_around_key", inayar(" \t\vip \t\v=1"), "ayar", "ip", "1"},
        {"blanks_around_value", inayar("ip= \t\v1  2 \t\v"), "ayar", "ip", "1  2"},
        {"tab_inside_value", inayar("ip=a\tb"), "ayar", "ip", "a\tb"},
        {"form_feed_and_ctrl_z_stripped",
         inayar("\f\x1Aip\f=\x1A"
                "1\f"),
         "ayar", "ip", "1"},
        {"nbsp_kept_around_value",
         inayar("ip=\xA0"
                "1\xA0"),
         "ayar", "ip",
         "\xA0"
         "1\xA0"},
        {"nbsp_kept_around_key", inayar("\xA0k\xA0=1"), "ayar", "k", notfound},
        {"spaces_around_parameters", ayarip1, "  ayar  ", " ip ", "1"},
        {"tab_in_section_parameter", ayarip1, "\tayar", "ip", notfound, winediffers},
        {"tab_in_key_parameter", ayarip1, "ayar", "ip\t", notfound, winediffers},
        {"vt_in_key_parameter", ayarip1, "ayar", "\vip", notfound, winediffers},
        {"blank_lines", "[ayar]\r\n\r\n   \r\n\t\r\nip=1\r\n", "ayar", "ip", "1"},

        // quotes
        {"double_quotes", inayar("ip=\"abc\""), "ayar", "ip", "abc"},
        {"single_quotes", inayar("ip='abc'"), "ayar", "ip", "abc"},
        {"blanks_outside_quotes_stripped", inayar("ip=  \"  abc  \"  "), "ayar", "ip", "  abc  "},
        {"nested_quotes", inayar("ip=\"'abc'\""), "ayar", "ip", "'abc'"},
        {"nested_quotes_reversed", inayar("ip='\"abc\"'"), "ayar", "ip", "\"abc\""},
        {"mismatched_quotes", inayar("ip=\"abc'"), "ayar", "ip", "\"abc'"},
        {"opening_quote_only", inayar("ip=\"abc"), "ayar", "ip", "\"abc"},
        {"closing_quote_only", inayar("ip=abc\""), "ayar", "ip", "abc\""},
        {"quotes_inside", inayar("ip=a\"b\"c"), "ayar", "ip", "a\"b\"c"},
        {"quotes_then_text", inayar("ip=\"abc\" x"), "ayar", "ip", "\"abc\" x"},
        {"empty_double_quotes", inayar("ip=\"\""), "ayar", "ip", ""},
        {"empty_single_quotes", inayar("ip=''"), "ayar", "ip", ""},
        {"lone_quote", inayar("ip=\""), "ayar", "ip", "\""},
        {"three_quotes", inayar("ip=\"\"\""), "ayar", "ip", "\""},

        // comments and odd lines
        {"comment_line", inayar(";ip=1\r\nip=2"), "ayar", "ip", "2"},
        {"indented_comment_line", inayar(" \t\v;ip=1\r\nip=2"), "ayar", "ip", "2"},
        {"comment_key_parameter", inayar(";ip=1"), "ayar", ";ip", notfound, winediffers},
        {"semicolon_inside_value", inayar("ip=sa ; satir sonu"), "ayar", "ip", "sa ; satir sonu"},
        {"value_starting_with_semicolon", inayar("ip=;noktali"), "ayar", "ip", ";noktali"},
        {"hash_key", inayar("#ip=1"), "ayar", "#ip", "1"},
        {"slashes_key", inayar("//ip=1"), "ayar", "//ip", "1"},
        {"comment_after_header", "[ayar] ; x\r\nip=1\r\n", "ayar", "ip", "1"},
        {"key_after_header_on_same_line", "[ayar]ip=1\r\n", "ayar", "ip", notfound},
        {"header_ends_at_first_bracket", "[ayar]x]\r\nip=1\r\n", "ayar", "ip", "1", winediffers},
        {"two_headers_on_one_line", "[ayar][diger]\r\nip=1\r\n", "ayar", "ip", "1", winediffers},
        {"header_without_closing_bracket", "[ayar   \r\nip=1\r\n", "ayar", "ip", "1", winediffers},
        {"closing_bracket_only", "ayar]\r\nip=1\r\n", "ayar", "ip", notfound},
        {"opening_bracket_in_section", "[[sec]\r\nip=1\r\n", "[sec", "ip", "1"},
        {"brackets_in_key", inayar("a[0]=1\r\n]b=2\r\nc]=3"), "ayar", "a[0]", "1"},
        {"key_starting_with_bracket", inayar("a[0]=1\r\n]b=2\r\nc]=3"), "ayar", "]b", "2"},
        {"key_ending_with_bracket", inayar("a[0]=1\r\n]b=2\r\nc]=3"), "ayar", "c]", "3"},
        {"bracket_line_leaves_section", inayar("  [x=y\r\nip=1"), "ayar", "ip", notfound, winediffers},
        {"bracket_line_is_section", inayar("  [x=y\r\nip=1"), "x=y", "ip", "1", winediffers},
        {"line_without_equals", inayar("ip"), "ayar", "ip", notfound},
        {"empty_key", inayar("=value"), "ayar", "", "value"},
        {"empty_key_with_blanks", inayar(" = v"), "ayar", "", "v"},
        {"equals_in_value", inayar("a=b=c"), "ayar", "a", "b=c"},
        {"equals_after_empty_key", inayar(" = = x"), "ayar", "", "= x"},
        {"value_starting_with_equals", inayar("port==1433"), "ayar", "port", "=1433"},
        {"before_first_section", "ip=1\r\n[ayar]\r\nport=2\r\n", "ayar", "ip", notfound},
        {"before_first_section_empty_name", "ip=1\r\n[ayar]\r\n", "", "ip", notfound, winediffers},
        // The A routine of Windows reportedly crashes on this one; the W routine finds it.
        {"empty_section_name", "[]\r\nip=1\r\n", "", "ip", "1", winediffers},
        {"second_section_of_a_name_ignored", "[ayar]\r\nip=1\r\n[diger]\r\n[AYAR]\r\nport=2\r\n", "ayar", "port",
         notfound},
        {"first_section_of_a_name", "[ayar]\r\nip=1\r\n[diger]\r\n[AYAR]\r\nport=2\r\n", "ayar", "ip", "1"},
        {"first_key_of_a_name", inayar("IP=1\r\nip=2"), "ayar", "ip", "1"},

        // empty and long values
        {"empty_value", inayar("ip="), "ayar", "ip", ""},
        {"spaces_only_value", inayar("ip=   "), "ayar", "ip", ""},
        {"tab_only_value", inayar("ip=\t"), "ayar", "ip", ""},
        {"value_253", inayar("ip=" + std::string(253, 'v')), "ayar", "ip", std::string(253, 'v')},
        {"value_254", inayar("ip=" + std::string(254, 'v')), "ayar", "ip", std::string(254, 'v')},
        {"value_255", inayar("ip=" + std::string(255, 'v')), "ayar", "ip", std::string(255, 'v')},
        {"value_300", inayar("ip=" + std::string(300, 'v')), "ayar", "ip", std::string(300, 'v')},
        {"long_value_with_inner_spaces", inayar("ip=" + a250 + std::string(10, ' ') + "x"), "ayar", "ip",
         a250 + std::string(10, ' ') + "x"},
        {"long_quoted_value", inayar("ip=\"" + std::string(300, 'q') + "\""), "ayar", "ip", std::string(300, 'q')},
        {"quoted_value_of_254", inayar("ip=\"" + std::string(254, 'q') + "\""), "ayar", "ip", std::string(254, 'q'),
         winediffers},
        {"value_65535", inayar("ip=" + std::string(65535, 'v')), "ayar", "ip", std::string(65535, 'v')},
        {"value_65536_and_5", inayar("ip=" + std::string(65536 + 5, 'v')), "ayar", "ip", std::string(5, 'v'),
         winediffers},

        // line breaks
        {"lf_only", "[ayar]\nip=1\nport=2\n", "ayar", "port", "2"},
        {"cr_only", "[ayar]\rip=1\rport=2\r", "ayar", "port", "2"},
        {"mixed_breaks", "[ayar]\r\nip=1\nport=2\rsql=3\r\n", "ayar", "port", "2"},
        {"no_break_on_last_line", "[ayar]\r\nip=1", "ayar", "ip", "1"},

        // bytes and encodings
        {"nul_ends_value", inayar("ip=a\0b\r\nport=2"s), "ayar", "ip", "a"},
        {"line_after_nul_read", inayar("ip=a\0b\r\nport=2"s), "ayar", "port", "2"},
        {"high_bytes_unchanged", inayar("ip=\x80\x81\x8D\x8E\x8F\x90\x9D\x9E\xD0\xDD\xDE\xF0\xFD\xFE\xFF"), "ayar",
         "ip", "\x80\x81\x8D\x8E\x8F\x90\x9D\x9E\xD0\xDD\xDE\xF0\xFD\xFE\xFF"},
        {"high_bytes_in_names",
         "[\xDE"
         "ifre]\r\n\xFD\xFE\xFD"
         "k=1\r\n",
         "\xDE"
         "ifre",
         "\xFD\xFE\xFD"
         "k",
         "1"},
        {"utf8_read_as_bytes",
         inayar("ip=\xC5\x9F"
                "ifre"),
         "ayar", "ip",
         "\xC5\x9F"
         "ifre"},
        {"utf8_bom_spoils_first_line", "\xEF\xBB\xBF" + ayarip1, "ayar", "ip", notfound, winediffers},
        {"utf8_bom_rest_read_as_bytes", "\xEF\xBB\xBF[diger]\r\n[ayar]\r\nip=\xC5\x9F\r\n", "ayar", "ip", "\xC5\x9F",
         winediffers},
        {"utf16le", utf16le(u"[ayar]\r\nip=\u015F\u20AC\u2713\r\n"), "ayar", "ip", "\xFE\x80?"},
        {"utf16le_names", utf16le(u"[\u015Eifre]\r\n\u0131p=1\r\n"),
         "\xDE"
         "ifre",
         "\xFDp", "1"},
        {"utf16be", utf16be(u"[ayar]\r\nip=1\r\n"), "ayar", "ip", notfound, winediffers},
    };
}

// Builds the write table afresh on each call. A new key goes after the section's last key and
// before the next header, and a new section goes at the end. A last line without a break gets CR
// LF before anything follows it. A replaced line keeps the file's spelling of the section and key
// but is rewritten as key=value, as replace_spaced_line turns   ip = 1 into ip=2.
inline std::vector<WriteCase> writecases() {
    using namespace std::string_literals;
    // The same one-key file as in readcases; the empty_value row adds port= after it and leaves
    // ip=1 in place.
    const std::string ayarip1 = inayar("ip=1");
    // Values are stored as given, quotes, semicolons and equals signs included, and where several
    // sections share a name the first one gets the new key. The UTF-16LE rows expect the file to
    // stay UTF-16LE with its mark and its other lines as they were, with a code-page value
    // appearing as the matching UTF-16 characters. A file holding only the mark gets a line break
    // after the mark before the new section.
    return {
        {"empty_file", "", "ayar", "ip", "C:\\veri\\data.mdb", "[ayar]\r\nip=C:\\veri\\data.mdb\r\n"},
        {"value_verbatim", "", "ayar", "ip", "sa;'x' \"y\" =1", "[ayar]\r\nip=sa;'x' \"y\" =1\r\n"},
        {"value_blanks_kept", "", "ayar", "ip", " 1.2 ", "[ayar]\r\nip= 1.2 \r\n", winediffers},
        {"parameters_lose_spaces", "", "  ayar  ", "  ip  ", "1", "[ayar]\r\nip=1\r\n", winediffers},
        {"parameters_keep_tabs", "", "\tayar", "ip\t", "1", "[\tayar]\r\nip\t=1\r\n", winediffers},
        {"empty_value", ayarip1, "ayar", "port", "", "[ayar]\r\nip=1\r\nport=\r\n"},
        {"high_bytes", "",
         "\xDE"
         "ifre",
         "ip", "\x80\x81\x9D\xFE",
         "[\xDE"
         "ifre]\r\nip=\x80\x81\x9D\xFE\r\n"},

        {"new_section_at_end", "[diger]\r\nx=1\r\n", "ayar", "ip", "1", "[diger]\r\nx=1\r\n[ayar]\r\nip=1\r\n"},
        {"new_section_after_open_last_line", "[diger]\r\nx=1", "ayar", "ip", "1",
         "[diger]\r\nx=1\r\n[ayar]\r\nip=1\r\n"},
        {"new_key_before_next_section", "[ayar]\r\nip=1\r\n[diger]\r\nx=2\r\n", "ayar", "port", "3",
         "[ayar]\r\nip=1\r\nport=3\r\n[diger]\r\nx=2\r\n"},
        {"new_key_after_last_key", "[ayar]\r\nip=1\r\n;son\r\n\r\n[diger]\r\n", "ayar", "port", "3",
         "[ayar]\r\nip=1\r\nport=3\r\n;son\r\n\r\n[diger]\r\n", winediffers},
        {"new_key_in_section_without_keys", "[ayar]\r\n[diger]\r\nx=2\r\n", "ayar", "ip", "1",
         "[ayar]\r\nip=1\r\n[diger]\r\nx=2\r\n"},
        {"new_key_after_open_header", "[ayar]", "ayar", "ip", "1", "[ayar]\r\nip=1\r\n"},
        {"new_key_after_open_last_key", "[ayar]\r\nip=1", "ayar", "port", "2", "[ayar]\r\nip=1\r\nport=2\r\n"},
        {"new_key_in_first_section_of_a_name", "[ayar]\r\nip=1\r\n[diger]\r\n[ayar]\r\nport=2\r\n", "ayar", "port", "3",
         "[ayar]\r\nip=1\r\nport=3\r\n[diger]\r\n[ayar]\r\nport=2\r\n"},

        {"replace_in_place", "[ayar]\r\nip=1\r\nport=2\r\n", "ayar", "ip", "9", "[ayar]\r\nip=9\r\nport=2\r\n"},
        {"replace_keeps_file_spelling", "[Ayar]\r\nIP=1\r\n", "AYAR", "ip", "Yeni", "[Ayar]\r\nIP=Yeni\r\n"},
        {"replace_first_of_two", inayar("ip=1\r\nip=2"), "ayar", "ip", "3", inayar("ip=3\r\nip=2")},
        {"replace_open_last_line", "[ayar]\r\nip=1", "ayar", "ip", "2", "[ayar]\r\nip=2\r\n"},
        {"replace_spaced_line", inayar("  ip = 1"), "ayar", "ip", "2", inayar("ip=2")},
        {"other_lines_kept", ";yorum\r\nbos=1\r\n[ayar]\r\n;c\r\nip=1\r\nport=2\r\n", "ayar", "ip", "3",
         ";yorum\r\nbos=1\r\n[ayar]\r\n;c\r\nip=3\r\nport=2\r\n"},
        {"nuls_before_first_section_kept", "\0\0\r\n[ayar]\r\nip=1\r\n"s, "ayar", "ip", "2",
         "\0\0\r\n[ayar]\r\nip=2\r\n"s, winediffers},
        {"spacing_and_breaks_kept", "[ayar] ; x\n  ip = 1\n\nport=2\n", "ayar", "port", "3",
         "[ayar] ; x\n  ip = 1\n\nport=3\n", winediffers},

        {"utf8_bom_line_not_a_section", "\xEF\xBB\xBF" + ayarip1, "ayar", "ip", "2",
         "\xEF\xBB\xBF" + ayarip1 + "[ayar]\r\nip=2\r\n", winediffers},
        {"utf16le_stays_utf16le", utf16le(u"[ayar]\r\nip=1\r\n"), "ayar", "ip", "\xFE\x80",
         utf16le(u"[ayar]\r\nip=\u015F\u20AC\r\n")},
        {"utf16le_other_lines_kept", utf16le(u"[diger]\r\nx=\u2713\r\n"), "ayar", "ip", "1",
         utf16le(u"[diger]\r\nx=\u2713\r\n[ayar]\r\nip=1\r\n")},
        {"utf16le_bom_only", utf16le(u""), "ayar", "ip", "1", utf16le(u"\r\n[ayar]\r\nip=1\r\n"), winediffers},
    };
}

}  // namespace hizlikdv::testing::profilecases
