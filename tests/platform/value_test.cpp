/*
 * Tests readnumber, which turns text into a double or throws a Failure carrying typemismatch, and
 * Value, which holds nothing, a number or a text. Accepted texts have optional surrounding spaces
 * or tabs, at most one sign, digits with at most one point, and an optional exponent. Rejected
 * texts are checked by catching the Failure and comparing its number. The Value tests show that a
 * text turns into a number only when number() is asked for, that numbers print without needless
 * decimals, and that equality looks at the kind as well as the content.
 */
#include "platform/value.h"

#include "platform/failure.h"
#include "support/rowname.h"

#include <gtest/gtest.h>

#include <cmath>

namespace hizlikdv {
namespace {

// The text goes to readnumber, and the number is the exact double expected, compared with
// EXPECT_EQ. Because -0.0 equals 0 under that comparison, the minus_zero row cannot see the sign;
// MinusZeroKeepsItsSign checks it.
struct NumberCase {
    const char* name;
    const char* text;
    double number;
};

class ReadNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumber, ReadsTheNumber) { EXPECT_EQ(readnumber(GetParam().text), GetParam().number); }

INSTANTIATE_TEST_SUITE_P(Texts, ReadNumber,
                         ::testing::Values(NumberCase{"one", "1", 1}, NumberCase{"leading_zero", "01", 1},
                                           NumberCase{"spaces_around", " 1 ", 1},
                                           NumberCase{"tabs_around", "\t18\t", 18}, NumberCase{"fraction", "1.5", 1.5},
                                           NumberCase{"fraction_without_integer", ".5", 0.5},
                                           NumberCase{"point_at_end", "5.", 5}, NumberCase{"exponent", "1e3", 1000},
                                           NumberCase{"capital_exponent", "1E3", 1000},
                                           NumberCase{"negative_exponent", "25e-1", 2.5},
                                           NumberCase{"signed_exponent", "1e+2", 100}, NumberCase{"plus", "+1", 1},
                                           NumberCase{"plus_with_spaces", "  +8  ", 8},
                                           NumberCase{"minus", "-2.5", -2.5}, NumberCase{"minus_zero", "-0", 0}),
                         hizlikdv::testing::RowName());

struct TextCase {
    const char* name;
    const char* text;
};

class NotANumber : public ::testing::TestWithParam<TextCase> {};

TEST_P(NotANumber, RaisesTypeMismatch) {
    // If readnumber returns, ADD_FAILURE reports the number it produced. An exception other than
    // Failure is not caught here, so googletest records it as a failure of the test.
    try {
        double number = readnumber(GetParam().text);
        ADD_FAILURE() << "read as " << number;
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), failurenumber::typemismatch);
    }
}

// The rejected texts include blank-only text, inf, nan and hex forms, a comma as the point, an
// inner space, every doubled or misplaced sign, an out-of-range exponent (1e400), and the row
// named arabic_digit. Tabs around a number are accepted, but a trailing line break is not.
INSTANTIATE_TEST_SUITE_P(Texts, NotANumber,
                         ::testing::Values(TextCase{"empty", ""}, TextCase{"spaces", "   "}, TextCase{"letters", "abc"},
                                           TextCase{"digits_then_letters", "8a"}, TextCase{"infinity", "inf"},
                                           TextCase{"infinity_long", "infinity"}, TextCase{"not_a_number", "nan"},
                                           TextCase{"hexadecimal", "0x10"}, TextCase{"comma", "1,5"},
                                           TextCase{"inner_space", "1 0"}, TextCase{"plus_only", "+"},
                                           TextCase{"minus_only", "-"}, TextCase{"point_only", "."},
                                           TextCase{"plus_then_minus", "+-1"}, TextCase{"two_minus", "--1"},
                                           TextCase{"minus_then_plus", "-+1"}, TextCase{"two_plus", "++1"},
                                           TextCase{"minus_at_end", "1-"}, TextCase{"two_points", "1.2.3"},
                                           TextCase{"exponent_without_digits", "1e"}, TextCase{"exponent_only", "e3"},
                                           TextCase{"too_large", "1e400"}, TextCase{"line_break", "1\n"},
                                           TextCase{"arabic_digit", "\xD9\xA1"}),
                         hizlikdv::testing::RowName());

// signbit is true only for a negative zero, so this passes only if readnumber keeps the minus that
// EXPECT_EQ cannot see.
TEST(ReadNumber, MinusZeroKeepsItsSign) { EXPECT_TRUE(std::signbit(readnumber("-0"))); }

TEST(Value, EmptyIsNoNumber) {
    Value empty;
    EXPECT_TRUE(empty.empty());
    try {
        empty.number();
        ADD_FAILURE() << "an empty value read as a number";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), failurenumber::typemismatch);
    }
}

TEST(Value, TextIsReadAsNumberWhenUsedAsOne) {
    EXPECT_EQ(Value("18").number(), 18);
    EXPECT_EQ(Value(" 1 ").number(), 1);
    EXPECT_EQ(Value(8).number(), 8);
    EXPECT_THROW(Value("x").number(), Failure);
}

TEST(Value, NumberAsText) {
    EXPECT_EQ(Value(1).text(), "1");
    EXPECT_EQ(Value(0.5).text(), "0.5");
    EXPECT_EQ(Value(-20.0).text(), "-20");
    EXPECT_EQ(Value().text(), "");
    EXPECT_EQ(Value("8").text(), "8");
}

TEST(Value, KindsAndEquality) {
    EXPECT_TRUE(Value(1).isnumber());
    EXPECT_TRUE(Value("1").istext());
    // Value(1) and Value(1.0) compare equal, so an integer and a double of the same amount give
    // the same number value.
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_NE(Value("1"), Value(1)) << "a text equals no number until it is read as one";
    EXPECT_NE(Value(""), Value()) << "the empty text is not the empty value";
}

}  // namespace
}  // namespace hizlikdv
