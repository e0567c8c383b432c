// parse_count_test.cpp — which answers are counts, and what they are worth.
#include "generator/parse_count.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

// Checks parse_count by comparing its optional result with the expected one, so a count of 0 and a
// refused answer stay distinct. The first test walks a table of UTF-8 answers, the accepted ones
// first and then the refused. The second builds its answers from a list of code points, encoding
// each by hand and placing it around, between and without digits. Counts too large for the type
// are expected to clamp to this limit or its negative, so the lowest result is
// -9223372036854775807, one above the smallest int64.
constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();

// One answer and its result, where std::nullopt means refused. The answer is a std::string so that
// a row can be built at run time, as with the 5000 zeros, and can hold a NUL byte, which needs the
// constructor that takes a length.
struct count_case {
  std::string answer;
  std::optional<std::int64_t> expected;
  const char* why;
};

TEST(parse_count, accepts_and_refuses_by_the_count_rule) {
  // Some literals are split after a hex escape because such an escape takes in every hex digit
  // that follows: in "\xA0" "5" the 5 would otherwise join the escape. The bytes are UTF-8, so
  // "\xD9\xA3" is 0x19 << 6 | 0x23 = 0x663, the Arabic-Indic three.
  const count_case cases[] = {
      {"0", 0, "zero"},
      {"7", 7, "a single digit"},
      {"1000000", 1000000, "the largest count a game accepts"},
      {"1000001", 1000001, "larger counts are still counts; the game refuses them"},
      {"+12", 12, "a leading plus sign"},
      {"-12", -12, "a negative count"},
      {"-0", 0, "minus before zero alone is zero"},
      {"-000", 0, "minus before zeros alone is zero"},
      {"007", 7, "leading zeros"},
      {std::string(5000, '0') + "42", 42, "leading zeros never overflow"},
      {"1_000", 1000, "an underscore between digits"},
      {"1_2_3", 123, "several single underscores"},
      {"  12\t", 12, "whitespace before and after"},
      {"\xC2\xA0"
       "5\xC2\xA0",
       5, "no-break spaces around the digits"},
      {"\xE3\x80\x80"
       "5\xE2\x80\xA8",
       5, "ideographic space before, line separator after"},
      {"\xD9\xA3", 3, "an Arabic-Indic digit"},
      {"\xDB\xB4\xDB\xB2", 42, "extended Arabic-Indic digits"},
      {"\xE0\xA5\xAF", 9, "a Devanagari digit"},
      {"\xEF\xBC\x91\xEF\xBC\x92", 12, "full-width digits"},
      {"1\xD9\xA2\xEF\xBC\x93", 123, "digits of three scripts mixed"},
      {"\xF0\x9D\x9F\x97", 9, "a mathematical digit beyond the BMP"},
      {"-\xEF\xBC\x95", -5, "a sign before a full-width digit"},
      {"99999999999999999999999999", largest, "a huge count saturates"},
      {"-99999999999999999999999999", -largest, "a huge negative count stays negative"},
      {"9223372036854775807", largest, "the largest int64 exactly"},
      {"9223372036854775808", largest, "one past the largest int64"},

      {"", std::nullopt, "the empty answer"},
      {"   ", std::nullopt, "whitespace alone"},
      {"+", std::nullopt, "a sign alone"},
      {"-", std::nullopt, "a minus alone"},
      {"+-1", std::nullopt, "two signs"},
      {"--1", std::nullopt, "two minus signs"},
      {"- 1", std::nullopt, "whitespace between the sign and the digits"},
      {"1-", std::nullopt, "a sign after the digits"},
      {"1.0", std::nullopt, "a decimal point"},
      {"1,0", std::nullopt, "a decimal comma"},
      {"1e3", std::nullopt, "an exponent"},
      {"0x10", std::nullopt, "a hexadecimal prefix"},
      {"0B1", std::nullopt, "a binary prefix in capitals"},
      {"0o7", std::nullopt, "an octal prefix"},
      {"1 000", std::nullopt, "a blank between digits"},
      {"1'000", std::nullopt, "an apostrophe between digits"},
      {"_1", std::nullopt, "an underscore first"},
      {"1_", std::nullopt, "an underscore last"},
      {"1__0", std::nullopt, "two underscores together"},
      {"+_1", std::nullopt, "an underscore right after the sign"},
      {"1_ ", std::nullopt, "an underscore before trailing whitespace"},
      {"\xE2\x88\x92"
       "1",
       std::nullopt, "U+2212 MINUS SIGN"},
      {"\xEF\xBC\x8B"
       "1",
       std::nullopt, "a full-width plus sign"},
      {"\xEF\xBC\x8D"
       "1",
       std::nullopt, "a full-width minus sign"},
      {"1\xEF\xBC\xBF"
       "0",
       std::nullopt, "a full-width low line"},
      {"\xC2\xB2", std::nullopt, "a superscript two has no Nd value"},
      {"\xC2\xBD", std::nullopt, "a vulgar fraction"},
      {"\xE2\x91\xA0", std::nullopt, "a circled digit one"},
      {"\xE2\x85\xA0", std::nullopt, "a Roman numeral one"},
      {"\x1C"
       "1",
       std::nullopt, "U+001C is not whitespace here"},
      {"1\x1F", std::nullopt, "U+001F is not whitespace here"},
      {"\xE1\xA0\x8E"
       "1",
       std::nullopt, "U+180E is not whitespace"},
      {"\xE2\x80\x8B"
       "1",
       std::nullopt, "U+200B is not whitespace"},
      {"\xEF\xBB\xBF"
       "1",
       std::nullopt, "a byte order mark is not whitespace"},
      {"1\xFF", std::nullopt, "a byte that is not UTF-8 after the digits"},
      {"\xC0\xB1", std::nullopt, "an overlong encoding of the digit one"},
      {"\xD9", std::nullopt, "a sequence cut short"},
      {std::string("1\0", 2), std::nullopt, "a NUL byte after the digit"},
      {"one", std::nullopt, "a word"},
  };
  for (const count_case& c : cases) {
    SCOPED_TRACE(c.why);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the trace names
    // the row that failed.
    EXPECT_EQ(parse_count(c.answer), c.expected);
  }
}

// Every White_Space character is accepted around a count, and nothing else that is listed as
// whitespace-like.
TEST(parse_count, accepts_every_white_space_character_around_a_count) {
  // Every value here is below 0x10000, so the encoder below needs no four-byte form; adding a
  // larger one would need another branch.
  const char32_t white_space[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,
                                  0xA0,   0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004,
                                  0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028,
                                  0x2029, 0x202F, 0x205F, 0x3000};
  for (const char32_t cp : white_space) {
    std::string encoded;
    if (cp < 0x80) {
      encoded += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // Two bytes carry 5 and 6 bits: 0x85 gives 0xC0 | 2 and 0x80 | 5, that is C2 85.
      encoded += static_cast<char>(0xC0 | (cp >> 6));
      encoded += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // Three bytes carry 4, 6 and 6 bits: 0x2028 gives E2 80 A8, the same line separator that the
      // table above spells out.
      encoded += static_cast<char>(0xE0 | (cp >> 12));
      encoded += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      encoded += static_cast<char>(0x80 | (cp & 0x3F));
    }
    // The cast makes the trace show the code point as a decimal number, such as 8232 for 0x2028.
    SCOPED_TRACE(static_cast<unsigned>(cp));
    EXPECT_EQ(parse_count(encoded + "4" + encoded), 4);
    // Two characters at the end check that a run of white space is passed over, not just one, and
    // the minus sign that white space may come before a sign.
    EXPECT_EQ(parse_count(encoded + "-4" + encoded + encoded), -4);
    // Between digits the same character must refuse the answer, not be skipped to give 44 or end
    // the count at 4.
    EXPECT_EQ(parse_count("4" + encoded + "4"), std::nullopt);
    // With no digit at all the result is a refusal, not 0.
    EXPECT_EQ(parse_count(encoded), std::nullopt);
  }
}

}  // namespace
