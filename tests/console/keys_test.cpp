// The key decoder: what each byte sequence a terminal sends means as keys.
#include "console/keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "console/background.h"
#include "console/cp437.h"
#include "tests/console/hear.h"

namespace {

using con::KeyEvent;

// A key whose extended flag is off, for codes such as 'a', 13 for Enter or 27 for Esc. Its partner
// below sets the flag, and the flag counts in the comparison: a plain 72 is the letter H, an
// extended 72 the up arrow.
KeyEvent C(int code) {
  return KeyEvent{code, false};
}
KeyEvent X(int code) {
  return KeyEvent{code, true};
}

// The bytes are a std::string, not a char pointer, because one case is a single NUL: built from a
// plain literal it would come out empty and test nothing.
struct Case {
  const char* name;
  std::string bytes;
  std::vector<KeyEvent> keys;  // every key the whole sequence decodes to
};

// Decodes all of `bytes` as if no more were coming.
std::vector<KeyEvent> DecodeAll(std::string bytes) {
  // Each pass decodes what stands at the front and cuts off the bytes it used. "w\x1b[Bs" thus
  // gives w from one byte, the down arrow from the next three, then s.
  std::vector<KeyEvent> keys;
  while (!bytes.empty()) {
    // With false the decoder may not wait for more, so a lone Esc or a cut sequence has to be
    // decided here.
    con::Decoded d = con::DecodeKey(bytes, false);
    EXPECT_GT(d.consumed, 0u) << "stuck on " << bytes;
    // EXPECT_GT records a failure but does not leave the function; without this break a decoder
    // that used no bytes would loop forever.
    if (d.consumed == 0) break;
    // May add nothing: a focus event uses up its bytes and yields no key.
    keys.insert(keys.end(), d.keys.begin(), d.keys.end());
    bytes.erase(0, d.consumed);
  }
  return keys;
}

// Several byte forms share one key: the up arrow is extended 72 whether sent as CSI, as SS3 or
// with Ctrl held. The literal of the broken UTF-8 case is split in two because 'a' is a
// hexadecimal digit and would otherwise be read as part of the \xc3 escape.
TEST(KeyDecoder, Table) {
  const Case cases[] = {
      {"letter", "a", {C('a')}},
      {"Enter", "\r", {C(13)}},
      {"Ctrl-J as Enter", "\n", {C(13)}},
      {"Backspace DEL", "\x7f", {C(8)}},
      {"Backspace BS", "\b", {C(8)}},
      {"lone Esc", "\x1b", {C(27)}},
      {"Esc Esc", "\x1b\x1b", {C(27), C(27)}},
      {"Alt-x", "\x1bx", {C(27), C('x')}},
      {"up CSI", "\x1b[A", {X(72)}},
      {"down CSI", "\x1b[B", {X(80)}},
      {"right CSI", "\x1b[C", {X(77)}},
      {"left CSI", "\x1b[D", {X(75)}},
      {"up SS3", "\x1bOA", {X(72)}},
      {"down SS3", "\x1bOB", {X(80)}},
      {"right SS3", "\x1bOC", {X(77)}},
      {"left SS3", "\x1bOD", {X(75)}},
      {"ctrl-up", "\x1b[1;5A", {X(72)}},
      {"home", "\x1b[H", {X(71)}},
      {"end tilde", "\x1b[4~", {X(79)}},
      {"delete", "\x1b[3~", {X(83)}},
      {"page down", "\x1b[6~", {X(81)}},
      {"F1 SS3", "\x1bOP", {X(59)}},
      {"F5", "\x1b[15~", {X(63)}},
      {"F10", "\x1b[21~", {X(68)}},
      {"F12", "\x1b[24~", {X(134)}},
      {"Linux console F2", "\x1b[[B", {X(60)}},
      {"keypad Enter", "\x1bOM", {C(13)}},
      {"keypad 7", "\x1bOw", {C('7')}},
      {"focus event means nothing", "\x1b[I", {}},
      {"unknown tilde key", "\x1b[99~", {}},
      {"SGR mouse report", "\x1b[<0;10;5M", {}},
      {"two keys in one read", "w\x1b[Bs", {C('w'), X(80), C('s')}},
      {"UTF-8 with a code page glyph", "\xc3\xa9", {C(0x82)}},  // e acute
      {"UTF-8 without a glyph", "\xe2\x82\xac", {}},            // euro sign
      {"broken UTF-8",
       "\xc3"
       "a",
       {C('a')}},
      // Only the shortest form of a character is one: overlong forms and surrogates are no key,
      // and what follows them still is.
      {"overlong slash", "\xc0\xaf", {}},
      {"overlong A", "\xc1\x81", {}},
      {"overlong digit 1 then Enter", "\xc0\xb1\r", {C(13)}},
      {"three-byte overlong M", "\xe0\x81\x8d", {}},
      {"four-byte overlong slash", "\xf0\x80\x80\xaf", {}},
      {"surrogate D800", "\xed\xa0\x80", {}},
      {"surrogate DFFF", "\xed\xbf\xbf", {}},
      {"past U+10FFFF", "\xf4\x90\x80\x80", {}},
      {"lead F5", "\xf5\x80\x80\x80", {}},
      {"overlong then a letter", "\xe0\x81x", {C('x')}},
      {"shortest e acute after an overlong one", "\xc3\xa9\xc1\xa9\xc3\xa9", {C(0x82), C(0x82)}},
      {"last before the surrogates", "\xed\x9f\xbf", {}},  // U+D7FF: no glyph, but decoded
      {"first three-byte form", "\xe0\xa0\x80", {}},       // U+0800: no glyph
      {"NUL", std::string(1, '\0'), {X(3)}},
      // Glyphs of the control bytes are dropped: typed, they would act as keys.
      {"typed note is not Enter", "\u266a", {}},
      {"typed inverse bullet is not Backspace", "\u25d8", {}},
      {"typed left arrow is not Esc", "\u2190", {}},
      {"typed circle is not Tab", "\u25cb", {}},
      {"typed inverse circle is not a line feed", "\u25d9", {}},
      {"typed smiling face is not Ctrl-A", "\u263a", {}},
      {"typed house is printable", "\u2302", {C(127)}},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeAll(c.bytes), c.keys) << c.name;
}

TEST(KeyDecoder, WaitsForTheRestOfASequence) {
  // With true, zero bytes used means "wait for more". Each of these starts can still be completed:
  // \xed\x9f needs one more byte to be U+D7FF, while \xed\xa0 further down could only become a
  // surrogate, so its first byte is given up at once.
  for (std::string prefix : {"\x1b", "\x1b[", "\x1b[1;", "\x1bO", "\xe2\x82", "\xe0", "\xed\x9f"})
    EXPECT_EQ(con::DecodeKey(prefix, true).consumed, 0u) << prefix;
  // The start of an overlong form or a surrogate is decided at once: nothing can mend it.
  for (std::string prefix : {"\xc0", "\xe0\x81", "\xed\xa0", "\xf0\x8f", "\xf4\x90"})
    EXPECT_EQ(con::DecodeKey(prefix, true).consumed, 1u) << prefix;
  // Once nothing more can come, a started sequence is decided: Esc, then what followed.
  EXPECT_EQ(con::DecodeKey("\x1b[", false).keys, std::vector<KeyEvent>{C(27)});
}

using hear::Hear;
using hear::Heard;

TEST(KeyDecoder, BackgroundAnswersAreNeverKeys) {
  const std::string white = "\x1b]11;rgb:ffff/ffff/ffff\x1b\\";
  struct {
    const char* name;
    std::string bytes;
    // First the keys, then the texts of the background answers, without the introducer and the
    // terminator around them.
    Heard heard;
  } cases[] = {
      {"answer ended by ST", white, {{}, {"rgb:ffff/ffff/ffff"}}},
      {"answer ended by BEL", "\x1b]11;rgb:0000/0000/0000\a", {{}, {"rgb:0000/0000/0000"}}},
      {"in the middle of typing",
       "ab" + white + "c\r",
       {{C('a'), C('b'), C('c'), C(13)}, {"rgb:ffff/ffff/ffff"}}},
      {"between arrows", "\x1b[A" + white + "\x1b[B", {{X(72), X(80)}, {"rgb:ffff/ffff/ffff"}}},
      {"another command means nothing", "\x1b]10;rgb:ffff/ffff/ffff\ax", {{C('x')}, {}}},
      {"malformed: a control byte ends it", "\x1b]11;rgb:ff\rx", {{C(13), C('x')}, {}}},
      {"malformed: an arrow inside", "\x1b]11;rgb\x1b[Aw", {{X(72), C('w')}, {}}},
      {"malformed: a typed glyph inside", "\x1b]11;\xc3\xa9", {{C(0x82)}, {}}},
      {"cut short at the end", "q\x1b]11;rgb:ffff/ff", {{C('q')}, {}}},
      {"never ending",
       "\x1b]" + std::string(70, '1') + "x",
       {std::vector<KeyEvent>(6, C('1')), {}}},
  };
  // Index 9 is the never ending case, so a case put in before it must move this index too. The
  // vector above can only repeat one key, hence the x is appended here. Of the 70 digits 64 are
  // dropped with the unfinished answer, and the last 6 come out as keys before the x.
  cases[9].heard.keys.push_back(C('x'));
  for (const auto& c : cases) {
    EXPECT_EQ(Hear(c.bytes, c.bytes.size()), c.heard) << c.name << ", in one read";
    // The hardest split: every sequence is cut after its Esc, which must be held back rather than
    // reported as a key.
    EXPECT_EQ(Hear(c.bytes, 1), c.heard) << c.name << ", a byte per read";
    // Cuts at other points: with "ab" in front, the first read ends inside the introducer, after
    // Esc, ] and the first 1.
    EXPECT_EQ(Hear(c.bytes, 5), c.heard) << c.name << ", five bytes per read";
  }
}

TEST(Background, ShadeOfTheAnswerAndOfColorFgBg) {
  using con::Shade;
  // Channels are scaled by their number of digits, so f is as full as ffff, and five digits are
  // refused. They do not weigh the same: full green alone is light, full red alone is dark.
  const std::pair<const char*, Shade> colours[] = {
      {"rgb:ffff/ffff/ffff", Shade::kLight},
      {"rgb:0000/0000/0000", Shade::kDark},
      {"rgb:ff/ff/dd", Shade::kLight},
      {"rgb:f/f/f", Shade::kLight},
      {"rgb:3030/0a0a/2424", Shade::kDark},
      {"rgb:0000/ffff/0000", Shade::kLight},
      {"rgb:ffff/0000/0000", Shade::kDark},
      {"rgba:ffff/ffff/ffff/ffff", Shade::kLight},
      {"#ffffff", Shade::kLight},
      {"#000", Shade::kDark},
      {"rgb:ffff/ffff", Shade::kUnknown},
      {"rgb:ffff/ffff/ffff/ffff", Shade::kUnknown},
      {"rgb:fffff/0/0", Shade::kUnknown},
      {"rgb:xx/00/00", Shade::kUnknown},
      {"rgb:ff//ff", Shade::kUnknown},
      {"white", Shade::kUnknown},
      {"", Shade::kUnknown},
      {"#ffff", Shade::kUnknown},
  };
  for (const auto& [colour, shade] : colours) EXPECT_EQ(con::ColourShade(colour), shade) << colour;
  // The last field is the background, whatever stands between: "0;default;15" is judged by its 15.
  // A value with one field, an empty last field or a number past 15 tells nothing.
  const std::pair<const char*, Shade> fgbg[] = {
      {"0;15", Shade::kLight}, {"15;0", Shade::kDark},          {"0;7", Shade::kLight},
      {"7;8", Shade::kDark},   {"0;default;15", Shade::kLight}, {"15;default", Shade::kUnknown},
      {"15", Shade::kUnknown}, {"0;16", Shade::kUnknown},       {"0;", Shade::kUnknown},
  };
  for (const auto& [value, shade] : fgbg) EXPECT_EQ(con::ColorFgBgShade(value), shade) << value;
  // std::getenv gives a null pointer for a variable that is not set, so null has to be an answer
  // too.
  EXPECT_EQ(con::ColorFgBgShade(nullptr), Shade::kUnknown);
}

TEST(Cp437, GlyphsAndTheWayBack) {
  EXPECT_EQ(con::Cp437ToUtf8(1), "\u263A");
  EXPECT_EQ(con::Cp437ToUtf8(2), "\u263B");
  EXPECT_EQ(con::Cp437ToUtf8(4), "\u2666");
  EXPECT_EQ(con::Cp437ToUtf8(176), "\u2591");
  EXPECT_EQ(con::Cp437ToUtf8(178), "\u2593");
  EXPECT_EQ(con::Cp437ToUtf8(219), "\u2588");
  EXPECT_EQ(con::Cp437ToUtf8(27), "\u2190");  // Esc is a glyph, never a control
  EXPECT_EQ(con::Cp437ToUtf8('A'), "A");
  for (int b = 1; b < 256; ++b) {
    if (b == 255) continue;  // no-break space, shown as such
    // The way back works for a byte only if no other byte shares its character. Control bytes pass
    // as well: 27 becomes U+2190 and returns as 27, so it is the key decoder, not this table, that
    // drops a typed left arrow.
    EXPECT_EQ(con::UnicodeToCp437(con::Cp437ToUnicode(static_cast<unsigned char>(b))), b) << b;
    // Nothing below a space may come out, or printing a byte such as 13 would move the cursor
    // instead of drawing a glyph.
    EXPECT_GE(con::Cp437ToUnicode(static_cast<unsigned char>(b)), 0x20u) << b;
  }
}

}  // namespace
