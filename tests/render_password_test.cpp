// render_password_test.cpp — what each element contributes to the password text.
#include "generator/render_password.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "generator/kinds.hpp"
#include "support/password_text.hpp"
#include "support/text_of.hpp"

namespace {

// These tests pin down how a list of elements becomes password text, at three depths: one word
// through render_word, a whole list through password_text, and the three pieces of a password
// object. In a list, word_marker holds the word's place and the other elements stand for single
// characters. Only the word goes through quoting and escaping; characters around it are joined as
// they are or spelled from a given set. Each table row carries its reason, which SCOPED_TRACE
// prints when a check fails.
struct word_case {
  std::string word;
  std::string expected;
  const char* why;
};

TEST(render_password, renders_a_word_by_the_quoting_and_escaping_rules) {
  // Escapes show the code point, not its bytes: C2 A0 decodes to U+00A0 and gives the single \xa0,
  // while ED A0 80 is not valid UTF-8 and gives one escape for each of its three bytes. The NUL
  // row passes an explicit length because a string built from a plain literal would end before the
  // NUL.
  const word_case cases[] = {
      {"a b,c", "abc", "blanks and commas vanish"},
      {"a\"b", "a\"b", "a double quote mark stays"},
      {"a'b", "\"ab\"", "apostrophes alone: they vanish and the word stands in double quotes"},
      {"a'b\"c", "a\\b\"c", "both quote marks: the apostrophe becomes a backslash"},
      {"a\\b", "a\\\\b", "a backslash is doubled"},
      {"a\\'b\"", "a\\\\\\b\"",
       "backslash then apostrophe with both quote marks: three backslashes"},
      {"it's mine", "\"itsmine\"", "apostrophe and blank in one word"},
      {"'", "\"\"", "a word of apostrophes alone gives two double quote marks"},
      {"'''", "\"\"", "several apostrophes alone"},
      {"", "", "the empty word contributes nothing"},
      {" ,[] ,", "", "a word of blanks, commas and brackets contributes nothing"},
      {"[x]", "x", "square brackets vanish"},
      {"No ", "No", "a declining answer with a blank is a word"},
      {"a\tb", "a\\tb", "a tab shows as \\t"},
      {"\n\r", "\\n\\r", "line feed and carriage return"},
      {"\x1b[31m", "\\x1b31m", "escape shows as \\x1b and the bracket after it vanishes"},
      {std::string("\0", 1), "\\x00", "a NUL byte"},
      {"\x7f", "\\x7f", "DEL"},
      {"\xC2\x80\xC2\x9F", "\\x80\\x9f", "C1 controls"},
      {"\xC2\xA0", "\\xa0", "a no-break space"},
      {"\xC2\xAD", "\\xad", "a soft hyphen, the last code point shown as \\x"},
      {"\xC3\xBF", "\xC3\xBF", "U+00FF, the last code point of \\x's width, is a letter and stays"},
      {"\xC4\x80", "\xC4\x80", "U+0100, the first beyond it, is a letter and stays"},
      {"\xE2\x80\x8D", "\\u200d", "a zero-width joiner"},
      {"\xE2\x80\xA8", "\\u2028", "a line separator"},
      {"\xE3\x80\x80", "\\u3000", "an ideographic space is no blank"},
      {"\xEF\xBB\xBF", "\\ufeff", "a byte order mark"},
      {"\xCD\xB8", "\\u0378", "an unassigned code point, the first shown as \\u"},
      {"\xEE\x80\x80", "\\ue000", "a private-use character"},
      {"\xEF\xBF\xBF", "\\uffff", "U+FFFF, a noncharacter, the last code point shown as \\u"},
      {"\xF0\x90\x80\x80", "\xF0\x90\x80\x80", "U+10000, a Linear B syllable, stays"},
      {"\xF0\x90\x80\x8C", "\\U0001000c", "U+1000C, unassigned, the first shown as \\U"},
      {"\xF3\xA0\x80\x81", "\\U000e0001", "a tag character"},
      {"\xF4\x8F\xBF\xBF", "\\U0010ffff", "the last code point, a noncharacter"},
      {"caf\xC3\xA9 \xE2\x80\xA6", "caf\xC3\xA9\xE2\x80\xA6", "accents and the ellipsis stay"},
      {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", "\xF0\x9F\x91\xA9\\u200d\xF0\x9F\x92\xBB",
       "emoji stay, the joiner between them shows"},
      {"e\xCC\x81", "e\xCC\x81", "a combining mark stays"},
      {"\xD0\xAF\xE4\xB8\xAD", "\xD0\xAF\xE4\xB8\xAD", "Cyrillic and Han letters stay"},
      {"\xFF", "\\xff", "a stray byte shows as its value"},
      {"a\xED\xA0\x80", "a\\xed\\xa0\\x80", "an encoded surrogate is three stray bytes"},
  };
  for (const word_case& c : cases) {
    SCOPED_TRACE(c.why);
    const secret_bytes rendered = render_word(c.word);
    EXPECT_EQ(text_of(rendered), c.expected);
    // A result grown by appending may keep more capacity than it uses, so this fails unless the
    // vector was sized to fit.
    EXPECT_EQ(rendered.capacity(), rendered.size()) << "a vector of exactly its size";
    // The same word as the sole element of a list must give the same text, which also shows that
    // the marker itself leaves nothing behind.
    const element_list alone{c.word, {word_marker}};
    EXPECT_EQ(password_text(alone), c.expected);
  }
}

TEST(render_password, places_the_word_where_the_shuffle_put_it) {
  const struct {
    // A list without a word has nullopt and no marker. An empty word is a different case: it still
    // has a marker among the elements, and that marker must vanish from the text.
    element_list characters;
    std::string expected;
    const char* why;
  } cases[] = {
      {{std::nullopt, {}}, "", "the empty list gives the empty text"},
      {{std::nullopt, bytes_of("aZ09!+")}, "aZ09!+", "pool characters are joined in order"},
      {{"x y", {'a', 'b', word_marker, '9'}}, "abxy9", "the word in the middle"},
      {{"'", {word_marker, 'Q'}}, "\"\"Q", "the word first"},
      {{"", {'Q', word_marker}}, "Q", "an empty word last adds nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(password_text(c.characters), c.expected);
  }
}

// Elements that stand for members of other scripts (a symbol set beyond ASCII): each is written
// as the member its byte names, the word rendered in its place, and the characters before and
// after it held in one block of exactly their size.
TEST(render_password, spells_each_element_as_the_member_it_stands_for) {
  // Element bytes count from 1, so byte n names spelled[n - 1]: \x01 is "a" and \x04 the four-byte
  // member.
  const std::string_view spelled[] = {"a", "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x90\x8d"};
  const struct {
    std::optional<std::string_view> word;
    std::string elements;
    // One expected value is split into two adjacent literals because "a" is a hex digit and would
    // otherwise be read as part of the \x8d escape before it.
    std::string before, word_piece, after;
    const char* why;
  } cases[] = {
      {std::nullopt, "\x01\x02\x03\x04", "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x90\x8d", "", "",
       "one to four bytes a member"},
      {"x y",
       {'\x04', '\x01', word_marker, '\x02'},
       "\xf0\x9f\x90\x8d"
       "a",
       "xy",
       "\xc3\xa9",
       "the word in the middle"},
      {"'",
       {word_marker, '\x03', '\x03'},
       "",
       "\"\"",
       "\xe2\x82\xac\xe2\x82\xac",
       "the word first"},
      {"", {'\x02', word_marker}, "\xc3\xa9", "", "", "an empty word last"},
      {std::nullopt, "", "", "", "", "no element"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    password made({c.word, bytes_of(c.elements), spelled});
    EXPECT_EQ(text_of(made.before()), c.before);
    EXPECT_EQ(text_of(made.word()), c.word_piece);
    EXPECT_EQ(text_of(made.after()), c.after);
    // This compares addresses, not text. With the word first, before() is empty, yet its data()
    // must still point to where after() begins.
    EXPECT_EQ(made.before().data() + made.before().size(), made.after().data())
        << "before and after in one block, nothing between them";
  }
}

// Every pool member stands for itself, in any order and with a word anywhere.
TEST(render_password, keeps_every_pool_character_unchanged) {
  // The input doubles as the expected text, so a pool character that was dropped, doubled or
  // escaped by the word's rules would break the equality. The second check puts the marker last,
  // where "w" must replace it.
  const std::string all = std::string(letters) + std::string(numbers) + std::string(symbols);
  EXPECT_EQ(password_text({std::nullopt, bytes_of(all)}), all);
  EXPECT_EQ(password_text({"w", bytes_of(all + word_marker)}), all + "w");
}

}  // namespace
