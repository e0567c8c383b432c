// reference_utf8.hpp — a plain UTF-8 decoder that the fuzz targets check the program against.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Decodes `text` the plain way, unlike the program's decoder: the lead byte gives the length,
// the payload bits are gathered, and only then are overlong forms, surrogates and values above
// U+10FFFF refused, by their value. Nothing when `text` is not well-formed UTF-8.
inline std::optional<std::u32string> reference_decode(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    // Leading one bits give the length; the payload bits follow.
    const std::size_t length = lead < 0x80           ? 1
                               : (lead >> 5) == 0x6  ? 2
                               : (lead >> 4) == 0xE  ? 3
                               : (lead >> 3) == 0x1E ? 4
                                                     : 0;
    if (length == 0) {
      return std::nullopt;
    }
    static constexpr unsigned char payload_mask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    char32_t cp = lead & payload_mask[length];
    if (text.size() - at < length) {
      return std::nullopt;
    }
    for (std::size_t i = 1; i < length; ++i) {
      const auto byte = static_cast<unsigned char>(text[at + i]);
      if ((byte >> 6) != 0x2) {
        return std::nullopt;
      }
      cp = (cp << 6) | (byte & 0x3F);
    }
    if (cp < smallest[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      return std::nullopt;
    }
    out.push_back(cp);
    at += length;
  }
  return out;
}
