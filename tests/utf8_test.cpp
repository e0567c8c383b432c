// utf8_test.cpp — which byte sequences decode, to what, and which are refused.
#include "text/utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs each byte sequence through decode() and is_valid() and compares both with one table. The
// accepted rows sit at the first and last values of each length and on both sides of the
// surrogates; the refused ones lie just beyond those limits or are cut short. A refused sequence
// is expected to give its first byte as cp and a length of 1, so a caller can step on by one byte.
TEST(utf8, decodes_well_formed_sequences_and_refuses_the_rest) {
  // The overlong rows carry values that fit a shorter form: E0 9F BF would work out to 0x7FF,
  // which DF BF already encodes.
  const struct {
    std::string bytes;
    char32_t cp;
    std::size_t length;
    bool valid;
    const char* why;
  } cases[] = {
      {"A", U'A', 1, true, "ASCII"},
      {std::string("\0", 1), 0, 1, true, "NUL is a character"},
      {"\xC2\x80", 0x80, 2, true, "the first two-byte value"},
      {"\xDF\xBF", 0x7FF, 2, true, "the last two-byte value"},
      {"\xE0\xA0\x80", 0x800, 3, true, "the first three-byte value"},
      {"\xED\x9F\xBF", 0xD7FF, 3, true, "just below the surrogates"},
      {"\xEE\x80\x80", 0xE000, 3, true, "just above the surrogates"},
      {"\xEF\xBF\xBF", 0xFFFF, 3, true, "the last three-byte value"},
      {"\xF0\x90\x80\x80", 0x10000, 4, true, "the first four-byte value"},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4, true, "the last code point"},
      {"\x80", 0x80, 1, false, "a lone continuation byte"},
      {"\xC0\x80", 0xC0, 1, false, "an overlong NUL"},
      {"\xC1\xBF", 0xC1, 1, false, "an overlong two-byte form"},
      {"\xE0\x9F\xBF", 0xE0, 1, false, "an overlong three-byte form"},
      {"\xED\xA0\x80", 0xED, 1, false, "a surrogate"},
      {"\xF0\x8F\xBF\xBF", 0xF0, 1, false, "an overlong four-byte form"},
      {"\xF4\x90\x80\x80", 0xF4, 1, false, "above U+10FFFF"},
      {"\xF5\x80\x80\x80", 0xF5, 1, false, "a lead byte that is never used"},
      {"\xFF", 0xFF, 1, false, "0xFF"},
      {"\xE2\x82", 0xE2, 1, false, "a sequence cut short by the end"},
      {"\xE2\x28\xA1", 0xE2, 1, false, "a sequence cut short by ASCII"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const utf8::decoded step = utf8::decode(c.bytes);
    EXPECT_EQ(step.cp, c.cp);
    EXPECT_EQ(step.length, c.length);
    EXPECT_EQ(step.valid, c.valid);
    EXPECT_EQ(utf8::is_valid(c.bytes), c.valid);
    // With text behind it, a sequence cut short meets a blank instead of the end, and must still
    // be refused.
    EXPECT_EQ(utf8::is_valid("ok " + c.bytes + " ok"), c.valid) << "inside a longer text";
  }
}

}  // namespace
