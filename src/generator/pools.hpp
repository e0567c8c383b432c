// pools.hpp — the three constant character pools that passwords are drawn from.
#pragma once

#include <string_view>

// Each pool lists its members in index order; a drawn index picks one member. No member is a
// blank, a comma, a quote mark, a square bracket or a backslash, and every one is printable
// ASCII, so a drawn character always stands in the password as itself.
inline constexpr std::string_view letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr std::string_view numbers = "0123456789";
// The printable ASCII characters from "!" to "+", less the double quote mark and the apostrophe.
inline constexpr std::string_view symbols = "!#$%&()*+";
