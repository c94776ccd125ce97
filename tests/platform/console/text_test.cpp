// Substring by position and the text-to-number conversion the sample fields
// go through.
#include "platform/console/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/test_run.h"

namespace kalmur {
namespace {

using testing::error_of;

TEST(Substring, TakesCharactersByPosition) {
  struct Case { std::string_view text; int start; int length; std::string_view expected; };
  const std::string sixty(60, '7');
  for (Case c : {Case{"abcdef", 1, 3, "abc"}, {"abcdef", 2, 10, "bcdef"}, {"abcdef", 6, 1, "f"},
                 {"abcdef", 7, 1, ""}, {"abcdef", 100000, 5, ""}, {"abcdef", 1, 0, ""},
                 {"abcdef", 3, INT_MAX, "cdef"}, {"", 1, 10, ""}, {"a b\tc", 2, 3, " b\t"},
                 {sixty, 56, 8, "77777"}}) {
    EXPECT_EQ(substring(c.text, c.start, c.length), c.expected) << c.text << " " << c.start << " " << c.length;
  }
}

TEST(Substring, StartBelowOneOrNegativeLengthIsIllegal) {
  struct Case { int start; int length; };
  for (Case c : {Case{0, 1}, {-1, 1}, {INT_MIN, 1}, {1, -1}, {7, -1}}) {
    EXPECT_EQ(error_of([&] { substring("abcdef", c.start, c.length); }), ErrorCode::IllegalFunctionCall)
        << c.start << " " << c.length;
  }
}

TEST(TextToNumber, ReadsTheNumberAtTheStartOfAField) {
  struct Case { std::string_view text; double expected; };
  for (Case c : {Case{"  12.5", 12.5}, {"-3", -3}, {"+7", 7}, {"1 2", 12}, {"- 5", -5}, {"\t1\r\n2", 12},
                 {"1 e 3", 1000}, {"1E3", 1000}, {"1e-2", 0.01}, {"1E+2", 100}, {"1d2", 100}, {"2.5D-1", 0.25},
                 {"1e", 1}, {"1e+", 1}, {"1e5.3", 1e5}, {"1.2.3", 1.2}, {".5", 0.5}, {"-.5", -0.5}, {"5.", 5},
                 {"12ab", 12}, {"1,5", 1}, {"7-3", 7}, {".", 0}, {"abc", 0}, {"", 0}, {"-", 0}, {"+-5", 0},
                 {"e5", 0}, {"  -10.0    ", -10}, {"0.1", 0.1}}) {
    EXPECT_EQ(text_to_number(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(TextToNumber, GivesTheCorrectlyRoundedDouble) {
  // Each of these goes wrong when the digits are summed one by one or the
  // long ones are cut short.
  for (const char* text : {"9007199254740993.0000000001", "2.2250738585072011e-308", "7.038531e-26",
                           "123456789012345678901234567890", "0.30000000000000001665", "4e-320",
                           "1.7976931348623157e308", "3.14159265358979323846264338327950288"}) {
    EXPECT_EQ(text_to_number(text), std::strtod(text, nullptr)) << text;
  }
  EXPECT_EQ(text_to_number("9007199254740993.0000000001"), 9007199254740994.0);
  EXPECT_EQ(text_to_number(" 90071992547 40993.00000\t00001 "), 9007199254740994.0);
}

// 9007199254740995 is past the whole numbers a double holds exactly: summed
// digit by digit it would round to ...996 before the division by ten.
TEST(TextToNumber, DigitsPastTheExactWholesAreNotSummed) {
  EXPECT_EQ(text_to_number("900719925474099.5"), 900719925474099.5);
  EXPECT_EQ(text_to_number("-900719925474099.5"), -900719925474099.5);
  EXPECT_EQ(text_to_number("90071992547409.95E1"), 900719925474099.5);
  EXPECT_EQ(text_to_number("900719925474099.25"), 900719925474099.25);
}

// Short numbers, as the sample fields hold, take quicker ways than long
// ones; they must give the same correctly rounded double for every one of
// them, whatever the blanks, the sign, the digits, the point and the
// exponent.
TEST(TextToNumber, ShortNumbersGiveTheCorrectlyRoundedDouble) {
  std::mt19937_64 random(2024);
  for (int k = 0; k < 200000; ++k) {
    std::string text(random() % 3, ' ');
    text += random() % 4 == 0 ? "-" : (random() % 8 == 0 ? "+" : "");
    const int digits = 1 + static_cast<int>(random() % 19);
    const int point = static_cast<int>(random() % (digits + 2));
    for (int d = 0; d < digits; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 3 == 0) {
      text += 'E';
      text += std::to_string(static_cast<int>(random() % 61) - 30);
    }
    text.append(random() % 3, ' ');
    ASSERT_EQ(text_to_number(text), std::strtod(text.c_str(), nullptr)) << text;
  }
}

TEST(TextToNumber, BeyondTheDoubleRangeGivesInfinityOrZero) {
  EXPECT_EQ(text_to_number("1e400"), INFINITY);
  EXPECT_EQ(text_to_number("-1D400"), -INFINITY);
  EXPECT_EQ(text_to_number(std::string(400, '9')), INFINITY);
  EXPECT_EQ(text_to_number("1e-400"), 0.0);
  EXPECT_EQ(text_to_number("0e99999"), 0.0);
  EXPECT_FALSE(std::signbit(text_to_number("-1e-400")));
  EXPECT_FALSE(std::signbit(text_to_number("-0")));
}

TEST(TextToNumber, HandlesThousandsOfDigits) {
  const std::string zeros(200000, '0');
  EXPECT_EQ(text_to_number("1" + zeros + "e-200000"), 1.0);
  EXPECT_EQ(text_to_number("0." + zeros + "25e200001"), 2.5);
  EXPECT_EQ(text_to_number("2e" + zeros + "3"), 2000.0);
  EXPECT_EQ(text_to_number("1e" + std::string(5000, '9')), INFINITY);
  EXPECT_EQ(text_to_number("1e-" + std::string(5000, '9')), 0.0);
  EXPECT_EQ(text_to_number(std::string(200000, '9')), INFINITY);
  EXPECT_EQ(text_to_number(std::string(100000, ' ') + "4" + std::string(100000, '\n') + "2"), 42.0);
}

}  // namespace
}  // namespace kalmur
