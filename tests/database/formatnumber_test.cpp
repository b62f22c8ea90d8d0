// formatnumber by given number settings and by the system's.
#include "database/connection.h"

#include "platform/numberformat.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

#include <array>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>

namespace hizlikdv::connection {
namespace {

using platform::NumberFormat;

NumberFormat locale(const char* decimal, const char* group, const char* grouping, int digits, bool leadingzero) {
    NumberFormat format;
    format.decimal = decimal;
    format.group = group;
    platform::setwindowsgrouping(format, grouping);
    format.digits = digits;
    format.leadingzero = leadingzero;
    return format;
}

// The order of these six formats is the column order of Row::expected and of the names in
// ValuesByLocale, so adding or moving one means changing every row and that name list too.
const std::array<NumberFormat, 6> locales = {
    locale(",", ".", "3;0", 2, true),    // tr: Turkish
    locale(".", ",", "3;0", 2, true),    // en: English
    locale(".", ",", "3;0", 2, false),   // nolz: no leading zero
    locale(",", ".", "3;0", 0, true),    // tr0: Turkish without fractional digits
    locale(".", ",", "3;0", 3, true),    // en3: three fractional digits
    locale(".", ",", "3;2;0", 2, true),  // in: Indian grouping
};

// value holds either a number, an empty Value or text that formatnumber must read with the
// locale's own separators before it formats it again.
struct Row {
    const char* name;
    Value value;
    // Per locale, in the order above; nullptr where the value does not read as a number.
    std::array<const char*, 6> expected;
};

const Row rows[] = {
    // name                 value           tr                  en                  nolz                tr0              en3                   in
    {"the example", 1234.5, {"1.234,50", "1,234.50", "1,234.50", "1.235", "1,234.500", "1,234.50"}},
    {"negative half", -0.5, {"-0,50", "-0.50", "-.50", "-1", "-0.500", "-0.50"}},
    {"zero", 0, {"0,00", "0.00", ".00", "0", "0.000", "0.00"}},
    {"negative zero", -0.0, {"0,00", "0.00", ".00", "0", "0.000", "0.00"}},
    {"half", 0.5, {"0,50", "0.50", ".50", "1", "0.500", "0.50"}},
    {"negative rounding to zero", -0.001, {"0,00", "0.00", ".00", "0", "-0.001", "0.00"}},
    {"tie rounds away from zero", 0.125, {"0,13", "0.13", ".13", "0", "0.125", "0.13"}},
    {"tie as written", 2.675, {"2,68", "2.68", "2.68", "3", "2.675", "2.68"}},
    {"negative tie", -2.5, {"-2,50", "-2.50", "-2.50", "-3", "-2.500", "-2.50"}},
    {"carry into a new group", 999.995, {"1.000,00", "1,000.00", "1,000.00", "1.000", "999.995", "1,000.00"}},
    {"millions",
     1234567.891,
     {"1.234.567,89", "1,234,567.89", "1,234,567.89", "1.234.568", "1,234,567.891", "12,34,567.89"}},
    {"negative millions",
     -1234567.891,
     {"-1.234.567,89", "-1,234,567.89", "-1,234,567.89", "-1.234.568", "-1,234,567.891", "-12,34,567.89"}},
    {"big",
     1e20,
     {"100.000.000.000.000.000.000,00", "100,000,000,000,000,000,000.00", "100,000,000,000,000,000,000.00",
      "100.000.000.000.000.000.000", "100,000,000,000,000,000,000.000", "10,00,00,00,00,00,00,00,00,000.00"}},
    {"tiny", 1e-7, {"0,00", "0.00", ".00", "0", "0.000", "0.00"}},
    {"tiny tie", 0.0005, {"0,00", "0.00", ".00", "0", "0.001", "0.00"}},
    {"empty value", Value(), {"0,00", "0.00", ".00", "0", "0.000", "0.00"}},
    {"Turkish text", "1.234,5", {"1.234,50", nullptr, nullptr, "1.235", nullptr, nullptr}},
    {"English text", "1,234.5", {nullptr, "1,234.50", "1,234.50", nullptr, "1,234.500", "1,234.50"}},
    {"comma before a digit", "-0,5", {"-0,50", "-5.00", "-5.00", "-1", "-5.000", "-5.00"}},
    {"full stop before a digit", "1.5", {"15,00", "1.50", "1.50", "15", "1.500", "1.50"}},
    {"Indian text", "12,34,567.5", {nullptr, "1,234,567.50", "1,234,567.50", nullptr, "1,234,567.500", "12,34,567.50"}},
    {"blanks and sign", " +12 ", {"12,00", "12.00", "12.00", "12", "12.000", "12.00"}},
    {"exponent", "1e3", {"1.000,00", "1,000.00", "1,000.00", "1.000", "1,000.000", "1,000.00"}},
    {"no number", "abc", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"empty text", "", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"separators only", ",.", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"two signs", "--1", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}},
    {"separator at the end", "1.", {nullptr, "1.00", "1.00", nullptr, "1.000", "1.00"}},
};

// Each row is checked in every locale. A null expected cell must throw Failure with typemismatch,
// and the failure's description must contain the rejected value's text.
TEST(FormatNumber, ValuesByLocale) {
    const char* const names[] = {"tr", "en", "nolz", "tr0", "en3", "in"};
    for (const Row& row : rows) {
        for (std::size_t i = 0; i < locales.size(); ++i) {
            // The trace names both the row and the locale, so a failing expectation points to a
            // single cell of the table.
            SCOPED_TRACE(std::string(row.name) + " in " + names[i]);
            if (row.expected[i]) {
                EXPECT_EQ(formatnumber(row.value, locales[i]), row.expected[i]);
                continue;
            }
            // If the call returns instead of throwing, ADD_FAILURE records that. An exception of
            // another type is not caught here and fails the test on its own.
            try {
                formatnumber(row.value, locales[i]);
                ADD_FAILURE() << "no failure";
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.number(), failurenumber::typemismatch);
                EXPECT_NE(failure.description().find(row.value.text()), std::string::npos);
            }
        }
    }
}

TEST(FormatNumber, SeparatorsOfMoreThanOneByte) {
    // The narrow no-break space that some locales group with.
    const NumberFormat format = locale(",", "\u202F", "3;0", 2, true);
    EXPECT_EQ(formatnumber(1234567.5, format), "1\u202F234\u202F567,50");
    EXPECT_EQ(formatnumber("1\u202F234,5", format), "1\u202F234,50");
}

// In the Windows form a trailing 0 repeats the group before it, and without one the listed groups
// apply once: "3;2" gives "12345,67,890". In the C form each byte is a group size and the last
// repeats, while "\x7f" stops further grouping. In both forms an empty string means no grouping.
TEST(FormatNumber, GroupingAsWindowsAndTheCLibraryWriteIt) {
    struct Case {
        const char* name;
        bool windows;
        std::string grouping;
        const char* expected;  // 1234567890
    };
    const Case cases[] = {
        {"Windows 3;0", true, "3;0", "1,234,567,890"}, {"Windows 3;2;0", true, "3;2;0", "1,23,45,67,890"},
        {"Windows 3", true, "3", "1234567,890"},       {"Windows 3;2", true, "3;2", "12345,67,890"},
        {"Windows 0", true, "0", "1234567890"},        {"Windows empty", true, "", "1234567890"},
        {"C 3", false, "\3", "1,234,567,890"},         {"C 3 3", false, "\3\3", "1,234,567,890"},
        {"C 3 2", false, "\3\2", "1,23,45,67,890"},    {"C 3 then no more", false, "\3\x7f", "1234567,890"},
        {"C empty", false, "", "1234567890"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NumberFormat format;
        // With no fractional digits, only the integer part and its grouping show. The other
        // separators keep the defaults of NumberFormat, which the expected strings show as a comma
        // for grouping.
        format.digits = 0;
        if (c.windows)
            platform::setwindowsgrouping(format, c.grouping);
        else
            platform::setcgrouping(format, c.grouping);
        EXPECT_EQ(formatnumber(1234567890, format), c.expected);
    }
}

// An infinite value has no digits to group, so it must throw Failure instead of producing text.
TEST(FormatNumber, NoFiniteNumberFails) {
    EXPECT_THROW(formatnumber(std::numeric_limits<double>::infinity(), locales[0]), Failure);
}

#ifdef _WIN32
// The user's settings from the system; the tests run as on a Turkish Windows.
TEST(FormatNumber, TakesTheUsersSettingsFromTheSystem) {
    // The overload without a format takes the user's settings from the system. The expected
    // strings only hold for tr-TR, so any other user locale skips the test.
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    GetUserDefaultLocaleName(name, LOCALE_NAME_MAX_LENGTH);
    if (std::wstring(name) != L"tr-TR") GTEST_SKIP() << "the user's locale is not tr-TR";
    EXPECT_EQ(formatnumber(1234567.891), "1.234.567,89");
    EXPECT_EQ(formatnumber(-0.5), "-0,50");
    EXPECT_EQ(formatnumber("1.234,5"), "1.234,50");
    // Under Turkish settings the comma is the decimal separator, so the English-style text does
    // not read as a number.
    EXPECT_THROW(formatnumber("1,234.5"), Failure);
}
#else
#ifdef __SANITIZE_ADDRESS__
// glibc's newlocale never frees the search path it builds from LOCPATH, which
// only the test below sets; the program itself leaves LOCPATH alone.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }
#endif

// Sets environment variables for the life of the object, then puts back what was there.
class Environment {
public:
    // Every call saves the previous value, or that the variable was unset, before overwriting it.
    // Setting one name twice therefore saves twice.
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    // Restoring in reverse order puts the earliest saved value back last, so a variable set twice
    // ends with its value from before the first set. The saved names are kept as pointers and must
    // outlive the object; the string literals used here do.
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first, it->second->c_str(), 1);
            else
                unsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The user's locale from LC_NUMERIC. The locales are built into a folder of the
// test's own from the system's locale sources (Debian package locales), so that
// nothing has to be installed; without the sources the test is skipped.
TEST(FormatNumber, TakesTheSystemLocaleFromTheEnvironment) {
    // The localedef output is silenced and only a failure to run the command is checked. Whether a
    // locale was really built is judged by its LC_NUMERIC file existing.
    testing::TempDir built;
    for (const char* name : {"tr_TR", "en_IN"}) {
        std::string command =
            "localedef -i " + std::string(name) + " -f UTF-8 '" + built.file(name) + ".UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) < 0 ||
            !std::filesystem::exists(built.file(std::string(name) + ".UTF-8/LC_NUMERIC")))
            GTEST_SKIP() << "localedef cannot build " << name << " (Debian package locales)";
    }
    struct Case {
        const char* lcall;  // empty: unset, so that LC_NUMERIC counts
        const char* lcnumeric;
        const char* number;
        const char* negative;
        const char* text;  // "1.234,5" read in the locale
    };
    // LC_ALL overrides LC_NUMERIC, so the second case stays Turkish under a C LC_NUMERIC. C and
    // the unknown locale have no grouping and use '.' as the decimal separator, so "1.234,5"
    // cannot be read in them.
    const Case cases[] = {
        {"", "tr_TR.UTF-8", "1.234.567,89", "-0,50", "1.234,50"},
        {"tr_TR.UTF-8", "C", "1.234.567,89", "-0,50", "1.234,50"},
        {"", "en_IN.UTF-8", "12,34,567.89", "-0.50", nullptr},
        {"", "C.UTF-8", "1234567.89", "-0.50", nullptr},
        {"", "xx_YY.UTF-8", "1234567.89", "-0.50", nullptr},  // not installed: as C
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcall) + "/" + c.lcnumeric);
        // The environment is built anew for each case, so each case's variables are put back
        // before the next case begins. LOCPATH points the C library at the locales built above.
        Environment environment;
        environment.set("LOCPATH", built.path().string());
        environment.set("LC_ALL", c.lcall);
        environment.set("LC_NUMERIC", c.lcnumeric);
        // The cases change the environment between calls and expect different results, so
        // formatnumber must read the locale again on every call.
        EXPECT_EQ(formatnumber(1234567.891), c.number);
        EXPECT_EQ(formatnumber(-0.5), c.negative);
        if (c.text)
            EXPECT_EQ(formatnumber("1.234,5"), c.text);
        else
            EXPECT_THROW(formatnumber("1.234,5"), Failure);
    }
}
#endif

}  // namespace
}  // namespace hizlikdv::connection
