// Code page 437: the glyph of every byte, as a Unicode code point and as UTF-8.
#pragma once

#include <string>

namespace con {

char32_t Cp437ToUnicode(unsigned char byte);
std::string Cp437ToUtf8(unsigned char byte);
// The byte whose glyph is `cp` (ASCII maps to itself), or -1 when code page 437 has none.
int UnicodeToCp437(char32_t cp);

}  // namespace con
