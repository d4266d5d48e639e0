// The picture inside the terminal: what the terminal's answers say, where the picture goes among
// the cells, and the bytes that draw it (the sixel decoded back, the kitty stream inflated).
#include "console/picture.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "console/keystream.h"
#include "console/window.h"

namespace {

using con::CellBox;
using con::PalettePicture;
using con::PictureAbility;
using con::PictureKind;

TEST(Picture, TheTerminalsAnswersSayWhatItDraws) {
  struct Case {
    // Each string is one report as KeyStream hands it over, without the leading ESC or kitty's
    // closing ESC \, in the order it arrives.
    const char* name;
    std::vector<std::string> reports;
    PictureKind kind;
  };
  // Only a whole parameter 4 counts as sixel, so the 14 and 42 of "?64;14;42c" give kNone. An OK
  // for image 31 wins over sixel, while an error for it, or an OK for image 7, leaves the decision
  // to the device attributes.
  const Case cases[] = {
      {"xterm -ti vt340", {"?63;1;2;4;6;9;15;16;22;28c"}, PictureKind::kSixel},
      {"foot", {"?62;4;22c"}, PictureKind::kSixel},
      {"tmux", {"?1;2c"}, PictureKind::kNone},
      {"a 4 inside another number", {"?64;14;42c"}, PictureKind::kNone},
      {"kitty", {"_Gi=31;OK", "?62;c"}, PictureKind::kKitty},
      {"kitty's protocol and sixel", {"_Gi=31;OK", "?62;4c"}, PictureKind::kKitty},
      {"an error to the graphics query",
       {"_Gi=31;ENOTSUPPORTED:no", "?62;4c"},
       PictureKind::kSixel},
      {"another image's answer", {"_Gi=7;OK", "?1;2c"}, PictureKind::kNone},
      {"no answer at all", {}, PictureKind::kNone},
  };
  for (const Case& c : cases) {
    // A fresh PictureAbility for each case, since the reports it hears add up and would otherwise
    // carry over into the next one.
    PictureAbility ability;
    for (const std::string& r : c.reports) ability.Hear(r);
    EXPECT_EQ(ability.Kind(), c.kind) << c.name;
  }
}

TEST(Picture, TheAnswersAmongTheKeysAreNoKeys) {
  // Kitty's answer, then the device attributes, between typed keys, in pieces of every size.
  const std::string bytes = "a\033_Gi=31;OK\033\\b\033[?62;4;22cc";
  // Size 1 breaks the stream between all its bytes and the last size gives it whole, so each
  // sequence is cut at different places along the way.
  for (std::size_t piece = 1; piece <= bytes.size(); ++piece) {
    con::KeyStream stream;
    con::Heard heard;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      stream.Add(std::string_view(bytes).substr(at, piece));
      // True while more pieces may follow: a sequence cut short has to be held back, or its ESC
      // and letters would turn up among the keys.
      stream.Decode(true, heard);
    }
    // False once the stream is over, so that nothing is still held back when the keys are
    // compared.
    stream.Decode(false, heard);
    const std::vector<con::KeyEvent> keys = {{'a', false}, {'b', false}, {'c', false}};
    EXPECT_EQ(heard.keys, keys) << piece << " bytes a read";
    // The first c after 22 closes the device attributes and stays in the report; the second c is a
    // typed key.
    const std::vector<std::string> reports = {"_Gi=31;OK", "?62;4;22c"};
    EXPECT_EQ(heard.reports, reports) << piece << " bytes a read";
  }
}

// Builds a row-major grid with 1 where a line has a character other than a blank. Lines longer
// than cols are cut, but their number is not checked, so callers must pass at most rows lines.
std::vector<std::uint8_t> Text(int cols, int rows, std::initializer_list<std::string> lines) {
  std::vector<std::uint8_t> text(static_cast<std::size_t>(cols * rows), 0);
  int y = 0;
  for (const std::string& line : lines) {
    for (int x = 0; x < static_cast<int>(line.size()) && x < cols; ++x)
      if (line[static_cast<std::size_t>(x)] != ' ')
        text[static_cast<std::size_t>(y * cols + x)] = 1;
    ++y;
  }
  return text;
}

// The box counts cells from 1, as the window does. Box {40, 12, 30, 10} has columns 39 to 70 and
// rows 11 to 22 looked at, one cell more than the box on each side.
bool Clear(const std::vector<std::uint8_t>& text, int cols, const CellBox& box) {
  // Neither the box nor a cell around it holds text.
  for (int y = box.y - 1; y <= box.y + box.h; ++y) {
    for (int x = box.x - 1; x <= box.x + box.w; ++x) {
      // A box may touch the window's edge. The surrounding cells that fall outside are skipped,
      // which also keeps the index below inside the grid.
      if (x < 1 || y < 1 || x > cols || y > static_cast<int>(text.size()) / cols) continue;
      if (text[static_cast<std::size_t>((y - 1) * cols + (x - 1))]) return false;
    }
  }
  return true;
}

TEST(Picture, ItGoesWhereNoTextIs) {
  const auto round = Text(80, 25,
                          {"", "", "    Rijec: * * * * *", "", "    Koristena slova su : a e i o",
                           "", "    Unesite slovo:"});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> text;
    // The window's size in cells, then the size of one cell in pixels; 0 by 0 stands for a
    // terminal that gave no cell size.
    int cols, rows, cw, ch;
    bool placed;
  };
  const Case cases[] = {
      {"80 x 25, 9 x 18 cells", round, 80, 25, 9, 18, true},
      {"a wide terminal: right of column 80", Text(200, 50, {"    Rijec: * * *"}), 200, 50, 9, 18,
       true},
      {"text everywhere", std::vector<std::uint8_t>(80 * 25, 1), 80, 25, 9, 18, false},
      {"cells of unknown size", round, 80, 25, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // With std::nullopt there is no earlier place to keep, so the place depends on the text and
    // the sizes alone.
    const auto at = con::PicturePlace(c.text, c.cols, c.rows, c.cw, c.ch, std::nullopt);
    ASSERT_EQ(at.has_value(), c.placed);
    if (!at) continue;
    EXPECT_TRUE(Clear(c.text, c.cols, *at));
    // y + h - 1 is the box's last row, so in a window of 25 rows it may reach row 24 at most.
    EXPECT_LT(at->y + at->h - 1, c.rows) << "never on the last row";
    EXPECT_LE(at->x + at->w - 1, c.cols);
    // At most the picture's own size, at least a quarter of it.
    EXPECT_LE(at->w * c.cw, 826 + c.cw);
    // Widths are whole cells, so the upper limit allows one cell of rounding: 826 pixels in
    // 9-pixel cells take 92 cells, or 828 pixels. The lower limit is 206 pixels, which takes at
    // least 23 such cells.
    EXPECT_GE(at->w * c.cw, 826 / 4);
  }
  // A wide terminal's picture lies beyond the games' 80 columns or 25 rows.
  const auto wide =
      con::PicturePlace(Text(200, 50, {"    Rijec: * * *"}), 200, 50, 9, 18, std::nullopt);
  ASSERT_TRUE(wide);
  EXPECT_TRUE(wide->x > 80 || wide->y > 25);
  // Kept where it is while its cells stay free; moved once text comes there.
  const CellBox kept{40, 12, 30, 10};
  EXPECT_EQ(con::PicturePlace(round, 80, 25, 9, 18, kept), kept);
  // Fourteen empty lines put GAME OVER on row 15, within the kept box, so staying there would
  // cover it.
  auto later = Text(80, 25,
                    {"", "", "", "", "", "", "", "", "", "", "", "", "", "",
                     "                                                  GAME OVER"});
  const auto moved = con::PicturePlace(later, 80, 25, 9, 18, kept);
  ASSERT_TRUE(moved);
  EXPECT_NE(*moved, kept);
  EXPECT_TRUE(Clear(later, 80, *moved));
}

TEST(Picture, TextCellsAreTheGlyphsAndWhereTypingGoes) {
  con::Window w(80, 25);
  // The four characters take columns 5 to 8 of row 3, with the blank in column 7, and leave the
  // cursor in column 9.
  w.Goto(5, 3);
  for (char c : std::string("ab c")) w.Put(static_cast<unsigned char>(c));
  const auto text = con::TextCells(w, 80, 25);
  auto at = [&](int x, int y) { return text[static_cast<std::size_t>((y - 1) * 80 + x - 1)]; };
  EXPECT_TRUE(at(5, 3) && at(6, 3) && at(8, 3));
  EXPECT_FALSE(at(7, 3)) << "a blank between words holds no text";
  EXPECT_TRUE(at(9, 3) && at(10, 3) && at(11, 3)) << "the cursor and the two after it";
  // The room kept for typing ends here: columns 9 to 11 are held, column 12 is free.
  EXPECT_FALSE(at(12, 3));
}

// A picture of 826 by 401 in colour 0 with two lines one pixel thick, each 301 pixels long. The
// upright one is drawn last, so the crossing at (520, 200) has colour 12.
PalettePicture Lines() {
  PalettePicture p;
  p.w = 826;
  p.h = 401;
  p.pixels.assign(826 * 401, 0);
  for (int x = 420; x <= 720; ++x) p.pixels[static_cast<std::size_t>(200 * 826 + x)] = 15;
  for (int y = 100; y <= 400; ++y) p.pixels[static_cast<std::size_t>(y * 826 + 520)] = 12;
  // All sixteen entries differ and stay within a byte (the largest is 240, 120, 0), so a wrong
  // palette index shows up as a wrong colour.
  for (int i = 0; i < 16; ++i) p.palette[i] = {std::uint8_t(i * 16), std::uint8_t(i * 8), 0};
  return p;
}

TEST(Picture, AReducedPictureKeepsItsThinLines) {
  // Both sides are about halved, so a 301-pixel line should leave some 150 pixels. Taking one
  // pixel of every block could miss a thin line altogether; 140 leaves room for rounding and for
  // the crossing.
  const PalettePicture half = con::Reduced(Lines(), 413, 200);
  int white = 0, red = 0;
  for (std::uint8_t c : half.pixels) {
    white += c == 15;
    red += c == 12;
  }
  EXPECT_GE(white, 140) << "the one-pixel line across";
  EXPECT_GE(red, 140) << "the one-pixel line down";
}

// Decodes a sixel image back into colour registers: each pixel's register, -1 where none.
std::vector<int> Unsixel(const std::string& bytes, int w, int h) {
  std::vector<int> out(static_cast<std::size_t>(w * h), -1);
  // The first q ends the introducer's parameters; the image data runs from there to the ESC of the
  // terminator.
  std::size_t i = bytes.find('q');
  EXPECT_NE(i, std::string::npos);
  int x = 0, band = 0, colour = 0;
  for (++i; i < bytes.size() && bytes[i] != '\033'; ++i) {
    const char c = bytes[i];
    if (c == '"') {  // raster attributes
      while (i + 1 < bytes.size() && (std::isdigit(bytes[i + 1]) || bytes[i + 1] == ';')) ++i;
    } else if (c == '#') {
      std::size_t end = i + 1;
      while (end < bytes.size() && std::isdigit(bytes[end])) ++end;
      // The first number picks the register that the following characters paint with. Numbers
      // after it define the register's colour and are skipped, so only register numbers are
      // compared, not colours.
      colour = std::stoi(bytes.substr(i + 1, end - i - 1));
      while (end < bytes.size() && (std::isdigit(bytes[end]) || bytes[end] == ';')) ++end;
      i = end - 1;
    } else if (c == '$') {
      // Back to the left edge of the same band, so that another colour can be laid over it.
      x = 0;
    } else if (c == '-') {
      x = 0;
      // A band is six pixel rows high.
      band += 6;
    } else {
      int run = 1;
      char ch = c;
      if (c == '!') {
        std::size_t end = i + 1;
        while (std::isdigit(bytes[end])) ++end;
        run = std::stoi(bytes.substr(i + 1, end - i - 1));
        ch = bytes[end];
        // Leaves i on the repeated character, which the outer loop then steps past. For "!12~" the
        // run is 12 and ch is ~.
        i = end;
      }
      for (int r = 0; r < run; ++r, ++x) {
        // The lowest bit is the top pixel: @ is 64, and 64 - 63 = 1 paints only the top row, while
        // ~ gives 63 and paints all six.
        for (int k = 0; k < 6; ++k) {
          if (((ch - 63) >> k) & 1 && x < w && band + k < h)
            out[static_cast<std::size_t>((band + k) * w + x)] = colour;
        }
      }
    }
  }
  return out;
}

TEST(Picture, SixelBytesGiveEveryPixelItsColour) {
  const PalettePicture p = con::Reduced(Lines(), 300, 144);
  const std::string bytes = con::Sixel(p);
  EXPECT_EQ(bytes.substr(0, 2), "\033P");
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\033\\");
  const std::vector<int> decoded = Unsixel(bytes, p.w, p.h);
  // Unsixel leaves -1 where nothing was painted, so the background needs its own pixels in
  // register 0 too.
  for (std::size_t i = 0; i < decoded.size(); ++i)
    ASSERT_EQ(decoded[i], p.pixels[i]) << "pixel " << i % 300 << ", " << i / 300;
  // Runs make it small: far below a byte a pixel.
  EXPECT_LT(bytes.size(), 300u * 144u / 8);
}

TEST(Picture, KittyBytesInflateToThePicture) {
  const PalettePicture p = Lines();
  const std::string bytes = con::KittyPicture(p, CellBox{1, 1, 40, 10});
  // The chunks' payloads, joined and decoded from base64.
  std::string data;
  for (std::size_t at = 0; (at = bytes.find("\033_G", at)) != std::string::npos;) {
    // A chunk's payload lies between its first semicolon and its ESC \; the search for the next
    // chunk goes on from that end.
    const std::size_t semicolon = bytes.find(';', at), end = bytes.find("\033\\", at);
    data += bytes.substr(semicolon + 1, end - semicolon - 1);
    at = end;
  }
  // 826 by 401 is the picture's size in pixels and 40 by 10 the box's in cells. Image number 31 is
  // the one whose answer PictureAbility listens for.
  EXPECT_NE(bytes.find("a=T,f=24,o=z,s=826,v=401,i=31,p=1,c=40,r=10,C=1,q=2"), std::string::npos);
  std::string packed;
  auto digit = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    // Everything else becomes 63, the padding sign included, so the loop below tests for = before
    // it asks for a digit.
    return c == '+' ? 62 : 63;
  };
  // Four digits of six bits make 24 bits, or three bytes; each = at the end of a group takes one
  // byte away.
  for (std::size_t i = 0; i + 3 < data.size(); i += 4) {
    const int v = digit(data[i]) << 18 | digit(data[i + 1]) << 12 |
                  (data[i + 2] == '=' ? 0 : digit(data[i + 2]) << 6) |
                  (data[i + 3] == '=' ? 0 : digit(data[i + 3]));
    packed += static_cast<char>(v >> 16);
    if (data[i + 2] != '=') packed += static_cast<char>((v >> 8) & 255);
    if (data[i + 3] != '=') packed += static_cast<char>(v & 255);
  }
  std::vector<unsigned char> rgb(826 * 401 * 3);
  // Holds the room in rgb before the call and the inflated length after it, which must be exactly
  // 826 * 401 * 3 = 993,678.
  uLongf size = rgb.size();
  ASSERT_EQ(
      uncompress(rgb.data(), &size, reinterpret_cast<const Bytef*>(packed.data()), packed.size()),
      Z_OK);
  ASSERT_EQ(size, rgb.size());
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    ASSERT_EQ(rgb[3 * i], p.palette[p.pixels[i]][0]) << i;
    ASSERT_EQ(rgb[3 * i + 1], p.palette[p.pixels[i]][1]) << i;
  }
  // That is about a fiftieth of the raw 993,678 bytes.
  EXPECT_LT(packed.size(), 20000u) << "runs of a colour pack small";
}

}  // namespace
