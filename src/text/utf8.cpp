// utf8.cpp — decoding UTF-8 text one code point at a time.
#include "text/utf8.hpp"

namespace utf8 {

namespace {

bool is_continuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

}  // namespace

// Follows the table of well-formed byte sequences of the Unicode standard: the lead byte fixes
// the length and the allowed range of the second byte, which is what rules out overlong forms,
// surrogates and values above U+10FFFF.
decoded decode(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const decoded invalid{lead, 1, false};
  if (lead < 0x80) {
    return {lead, 1, true};
  }
  std::size_t length = 0;
  unsigned char second_min = 0x80;
  unsigned char second_max = 0xBF;
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0F;
    if (lead == 0xE0) {
      second_min = 0xA0;
    }
    if (lead == 0xED) {
      second_max = 0x9F;
    }
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07;
    if (lead == 0xF0) {
      second_min = 0x90;
    }
    if (lead == 0xF4) {
      second_max = 0x8F;
    }
  } else {
    return invalid;
  }
  if (text.size() < length) {
    return invalid;
  }
  const auto second = static_cast<unsigned char>(text[1]);
  if (second < second_min || second > second_max) {
    return invalid;
  }
  cp = (cp << 6) | (second & 0x3F);
  for (std::size_t i = 2; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!is_continuation(byte)) {
      return invalid;
    }
    cp = (cp << 6) | (byte & 0x3F);
  }
  return {cp, length, true};
}

bool is_valid(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const decoded step = decode(text.substr(i));
    if (!step.valid) {
      return false;
    }
    i += step.length;
  }
  return true;
}

}  // namespace utf8
