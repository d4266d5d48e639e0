// A picture drawn inside the terminal, among its cells: the terminal's answers, the cells free of
// text, the sixel and kitty bytes.
#include "console/picture.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <tuple>

#include "console/window.h"

namespace con {
namespace {

// The games' picture, as the graph draws it.
constexpr int kPictureW = 826, kPictureH = 401;
// The games' screens: cells beyond them never get text.
constexpr int kGameCols = 80, kGameRows = 25;
// Smaller than this share of the picture it would not be worth looking at.
constexpr double kLeastScale = 0.25;
// From 1.0 down to 0.25 this gives at most 31 sizes to try.
constexpr double kScaleStep = 0.025;

// Only the character is looked at, so a space on a coloured background also counts as free of
// text.
bool Blank(unsigned char ch) {
  return ch == ' ' || ch == 0 || ch == 255;
}

// Appends to `out`, four digits for each three bytes. Bytes short of a full group count as 0 and
// their digits become '=': the single byte 0x4D gives "TQ==".
void Base64(const unsigned char* data, std::size_t size, std::string& out) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < size; i += 3) {
    const unsigned a = data[i], b = i + 1 < size ? data[i + 1] : 0,
                   c = i + 2 < size ? data[i + 2] : 0;
    out += kDigits[a >> 2];
    out += kDigits[((a & 3) << 4) | (b >> 4)];
    out += i + 1 < size ? kDigits[((b & 15) << 2) | (c >> 6)] : '=';
    out += i + 2 < size ? kDigits[c & 63] : '=';
  }
}

// The bits of a deflate stream, first bit lowest.
class Bits {
 public:
  // `value` must have no bits set above `count`, or they would spoil the bits put next. Fewer than
  // 8 bits stay held between calls, so the short codes used here fit in the 32-bit holder. A count
  // of 0 with the value 0 adds nothing.
  void Put(std::uint32_t value, int count) {
    held_ |= value << used_;
    used_ += count;
    while (used_ >= 8) {
      out_ += static_cast<char>(held_ & 0xff);
      held_ >>= 8;
      used_ -= 8;
    }
  }
  // A Huffman code goes highest bit first.
  void Code(std::uint32_t code, int count) {
    // Put sends the lowest bit first, so the code is turned round before it goes there: 2 in five
    // bits, 00010, becomes 01000.
    std::uint32_t reversed = 0;
    for (int i = 0; i < count; ++i) reversed |= ((code >> i) & 1) << (count - 1 - i);
    Put(reversed, count);
  }
  // Fills the last byte with zero bits and moves the bytes out, so it is the last call on a
  // stream.
  std::string Take() {
    if (used_ > 0) Put(0, 8 - used_);
    return std::move(out_);
  }

 private:
  std::string out_;
  std::uint32_t held_ = 0;
  int used_ = 0;
};

// Writes one symbol with deflate's fixed code: 0-255 are bytes, 256 ends the block, 257 and up are
// lengths of repeats. The code's size depends on the range, so 257 goes out as 1 in seven bits.
void Literal(Bits& bits, int value) {
  if (value < 144) {
    bits.Code(0x30 + value, 8);
  } else if (value < 256) {
    bits.Code(0x190 + value - 144, 9);
  } else if (value < 280) {
    bits.Code(value - 256, 7);
  } else {
    bits.Code(0xc0 + value - 280, 8);
  }
}

// A zlib stream of `data` in one block of deflate's fixed codes, whose only repeats are of the
// pixel before (three bytes back): the pictures are runs of a few colours, and this is all they
// need to become small.
std::string Zlib(const std::vector<unsigned char>& data) {
  // The shortest run each length symbol stands for, and how many extra bits follow it to say how
  // much longer the run is. A run of 20 takes entry 12 (base 19, two extra bits): symbol 269, then
  // 1 in two bits.
  static constexpr int kBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr int kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                   2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  Bits bits;
  bits.Put(1, 1);  // the last block
  bits.Put(1, 2);  // of the fixed codes
  const std::size_t n = data.size();
  for (std::size_t i = 0; i < n;) {
    std::size_t run = 0;
    // A repeat needs three bytes before it. The run may reach into its own bytes, which deflate
    // allows because the reader copies byte by byte, so one pixel can be repeated many times over.
    // 258 is deflate's longest repeat.
    if (i >= 3) {
      while (run < 258 && i + run < n && data[i + run] == data[i + run - 3]) ++run;
    }
    if (run < 3) {
      Literal(bits, data[i]);
      ++i;
      continue;
    }
    // Entry 0 is 3 and the run is at least 3 here, so the search always stops inside the table.
    int code = 28;
    while (kBase[code] > static_cast<int>(run)) --code;
    Literal(bits, 257 + code);
    bits.Put(static_cast<std::uint32_t>(static_cast<int>(run) - kBase[code]), kExtra[code]);
    bits.Code(2, 5);  // a distance of 3
    i += run;
  }
  Literal(bits, 256);
  // The Adler-32 checksum is taken over the data before packing, and zlib wants it after the
  // block, highest byte first.
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : data) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  const std::uint32_t adler = (b << 16) | a;
  std::string out = "\x78\x01" + bits.Take();
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((adler >> shift) & 0xff);
  return out;
}

}  // namespace

// The query carries one 24-bit pixel, three zero bytes in base64, which a=q has checked but not
// shown. Its number must stay equal to kKittyImage and to the one Hear looks for.
const char kKittyQuery[] = "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\";
const char kAttributesQuery[] = "\033[c";

// Flags are only ever set here, so reports can come in any order and unknown ones change nothing.
void PictureAbility::Hear(std::string_view report) {
  if (!report.empty() && report[0] == '?') {
    answered = true;
    std::string_view params = report.substr(1);
    // The final 'c' goes first, so that a 4 in the last place still compares equal: "?62;4c" is
    // read as "62" and "4". Whole parameters are compared, so 42 is not taken for 4.
    if (!params.empty() && params.back() == 'c') params.remove_suffix(1);
    while (!params.empty()) {
      const std::size_t semicolon = params.find(';');
      if (params.substr(0, semicolon) == "4") sixel = true;
      if (semicolon == std::string_view::npos) break;
      params.remove_prefix(semicolon + 1);
    }
    return;
  }
  // "_Gi=31;OK": the query's image understood. An error ("_Gi=31;ENOTSUPPORTED:...") is no.
  if (report.substr(0, 2) == "_G") {
    const std::size_t semicolon = report.find(';');
    if (semicolon != std::string_view::npos && report.substr(semicolon + 1) == "OK" &&
        report.substr(2, semicolon - 2).find("i=31") != std::string_view::npos) {
      kitty = true;
    }
  }
}

PictureKind PictureAbility::Kind() const {
  if (kitty) return PictureKind::kKitty;
  if (sixel) return PictureKind::kSixel;
  return PictureKind::kNone;
}

std::vector<std::uint8_t> TextCells(const Window& w, int cols, int rows) {
  std::vector<std::uint8_t> text(static_cast<std::size_t>(std::max(cols, 0) * std::max(rows, 0)),
                                 0);
  // Cells outside the screen are dropped, not wrapped: with 80 columns and the cursor in column
  // 79, only 79 and 80 are marked.
  auto mark = [&](int x, int y) {
    if (x >= 1 && y >= 1 && x <= cols && y <= rows)
      text[static_cast<std::size_t>((y - 1) * cols + (x - 1))] = 1;
  };
  for (int y = 1; y <= std::min(rows, w.Rows()); ++y) {
    for (int x = 1; x <= std::min(cols, w.Cols()); ++x) {
      if (!Blank(w.At(x, y).ch)) mark(x, y);
    }
  }
  for (int i = 0; i < 3; ++i) mark(w.X() + i, w.Y());
  return text;
}

std::optional<CellBox> PicturePlace(const std::vector<std::uint8_t>& text, int cols, int rows,
                                    int cell_w, int cell_h, const std::optional<CellBox>& keep) {
  // The last row is never used: a sixel image that reaches it scrolls the screen.
  const int usable = rows - 1;
  if (cols <= 0 || usable <= 0 || cell_w <= 0 || cell_h <= 0 ||
      text.size() < static_cast<std::size_t>(cols * rows)) {
    return std::nullopt;
  }
  auto at = [&](int c, int r) { return static_cast<std::size_t>(r * cols + c); };
  // Each cell's distance to the nearest text (a text cell's is 0), counted in steps to any of the
  // eight neighbours.
  constexpr int kFar = 1 << 20;
  std::vector<int> distance(static_cast<std::size_t>(cols * rows), kFar);
  std::deque<std::pair<int, int>> queue;
  // The last row is included although no picture may use it: text there still keeps the row above
  // it free.
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      if (text[at(c, r)]) {
        distance[at(c, r)] = 0;
        queue.emplace_back(c, r);
      }
    }
  }
  // The search starts from all text cells at once and moves outwards a step at a time. A cell is
  // queued again only when its distance shrinks, so the loop ends. With no text at all, every
  // distance stays kFar.
  while (!queue.empty()) {
    auto [c, r] = queue.front();
    queue.pop_front();
    for (int dr = -1; dr <= 1; ++dr) {
      for (int dc = -1; dc <= 1; ++dc) {
        const int nc = c + dc, nr = r + dr;
        if (nc < 0 || nr < 0 || nc >= cols || nr >= rows) continue;
        if (distance[at(nc, nr)] > distance[at(c, r)] + 1) {
          distance[at(nc, nr)] = distance[at(c, r)] + 1;
          queue.emplace_back(nc, nr);
        }
      }
    }
  }
  // Blocked: text or next to it. Counted by sums over the usable rows.
  std::vector<int> sums(static_cast<std::size_t>((cols + 1) * (usable + 1)), 0);
  // sum(c, r) is the number of blocked cells in the first c columns and r rows. Row 0 and column 0
  // stay 0, so the additions below need no edge case.
  auto sum = [&](int c, int r) -> int& {
    return sums[static_cast<std::size_t>(r * (cols + 1) + c)];
  };
  for (int r = 0; r < usable; ++r) {
    for (int c = 0; c < cols; ++c) {
      sum(c + 1, r + 1) =
          sum(c, r + 1) + sum(c + 1, r) - sum(c, r) + (distance[at(c, r)] <= 1 ? 1 : 0);
    }
  }
  // Four sums tell whether a box holds a blocked cell, whatever its size. The range test must come
  // first, because `keep` may date from a larger screen and would index outside the sums.
  auto free = [&](const CellBox& b) {
    if (b.x < 1 || b.y < 1 || b.w <= 0 || b.h <= 0 || b.x + b.w - 1 > cols ||
        b.y + b.h - 1 > usable) {
      return false;
    }
    const int c0 = b.x - 1, r0 = b.y - 1, c1 = c0 + b.w, r1 = r0 + b.h;
    return sum(c1, r1) - sum(c0, r1) - sum(c1, r0) + sum(c0, r0) == 0;
  };
  // This comes before any size is tried, so the picture stays put even when a larger place has
  // become free.
  if (keep && free(*keep)) return keep;

  // The small allowance keeps the last step, since repeated subtraction may land just below 0.25.
  for (double scale = 1.0; scale >= kLeastScale - 1e-9; scale -= kScaleStep) {
    // Rounded up to whole cells: at full scale with 8 x 16 cells, 104 columns and 26 rows.
    const int w = static_cast<int>(std::ceil(kPictureW * scale / cell_w));
    const int h = static_cast<int>(std::ceil(kPictureH * scale / cell_h));
    if (w > cols || h > usable) continue;
    std::optional<CellBox> best;
    std::tuple<int, int, int> best_score{};
    for (int y = 1; y + h - 1 <= usable; ++y) {
      for (int x = 1; x + w - 1 <= cols; ++x) {
        const CellBox box{x, y, w, h};
        if (!free(box)) continue;
        // Cells beyond the games' screens never get text; then room from the text.
        const int inside_w = std::max(0, std::min(x + w - 1, kGameCols) - x + 1);
        const int inside_h = std::max(0, std::min(y + h - 1, kGameRows) - y + 1);
        // The box holds no text, so its cell nearest to any text lies on its border, and the
        // border is all that needs looking at.
        int nearest = kFar;
        for (int c = x; c < x + w; ++c) {
          nearest = std::min({nearest, distance[at(c - 1, y - 1)], distance[at(c - 1, y + h - 2)]});
        }
        for (int r = y; r < y + h; ++r) {
          nearest = std::min({nearest, distance[at(x - 1, r - 1)], distance[at(x + w - 2, r - 1)]});
        }
        // Compared from left to right: fewest cells inside the games' screen, then farthest from
        // text, then furthest right. A box at column 70, row 1, 20 wide and 10 high has 11 x 10
        // cells inside and scores -110; one starting at column 81 scores 0 and wins. On a full tie
        // the upper box, found first, stays.
        const std::tuple<int, int, int> score{-inside_w * inside_h, nearest, x};
        if (!best || score > best_score) {
          best = box;
          best_score = score;
        }
      }
    }
    if (best) return best;
  }
  return std::nullopt;
}

PalettePicture Reduced(const PalettePicture& picture, int w, int h) {
  PalettePicture out;
  out.w = std::max(w, 1);
  out.h = std::max(h, 1);
  out.palette = picture.palette;
  out.pixels.assign(static_cast<std::size_t>(out.w * out.h), 0);
  if (picture.w <= 0 || picture.h <= 0) return out;
  for (int ty = 0; ty < out.h; ++ty) {
    // Each target row covers the source rows from its start to the next one's start, so none is
    // skipped when reducing: 401 rows to 100 gives row 0 the rows 0-3 and row 99 the rows 396-400.
    // When enlarging, the range is still at least one row.
    const int sy0 = ty * picture.h / out.h;
    const int sy1 = std::max(sy0 + 1, (ty + 1) * picture.h / out.h);
    for (int tx = 0; tx < out.w; ++tx) {
      const int sx0 = tx * picture.w / out.w;
      const int sx1 = std::max(sx0 + 1, (tx + 1) * picture.w / out.w);
      std::array<int, 16> count{};
      for (int sy = sy0; sy < std::min(sy1, picture.h); ++sy) {
        for (int sx = sx0; sx < std::min(sx1, picture.w); ++sx) {
          ++count[picture.pixels[static_cast<std::size_t>(sy * picture.w + sx)] & 15];
        }
      }
      int colour = 0;
      // Colour 0 is not counted against the others: one pixel of colour 4 among nine of 0 gives 4.
      // On a tie the lower number wins.
      for (int c = 1; c < 16; ++c) {
        if (count[c] > 0 && (colour == 0 || count[c] > count[colour])) colour = c;
      }
      out.pixels[static_cast<std::size_t>(ty * out.w + tx)] = static_cast<std::uint8_t>(colour);
    }
  }
  return out;
}

std::string Sixel(const PalettePicture& p) {
  // Pixels left out would show what is under them; every pixel is given, black ones too.
  std::string out = "\033P0;1;0q\"1;1;" + std::to_string(p.w) + ";" + std::to_string(p.h);
  std::array<bool, 16> used{};
  for (std::uint8_t c : p.pixels) used[c & 15] = true;
  for (int c = 0; c < 16; ++c) {
    if (!used[c]) continue;
    out += "#" + std::to_string(c) + ";2";
    // Sixel colours are percentages, so 0-255 is scaled to 0-100 and rounded: 170 becomes 67.
    for (int channel = 0; channel < 3; ++channel)
      out += ";" + std::to_string((p.palette[c][channel] * 100 + 127) / 255);
  }
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(p.w));
  for (int band = 0; band < p.h; band += 6) {
    if (band > 0) out += '-';
    for (int c = 0; c < 16; ++c) {
      if (!used[c]) continue;
      bool any = false;
      for (int x = 0; x < p.w; ++x) {
        std::uint8_t b = 0;
        for (int k = 0; k < 6 && band + k < p.h; ++k) {
          // The top pixel of the band is the lowest bit.
          if ((p.pixels[static_cast<std::size_t>((band + k) * p.w + x)] & 15) == c) b |= 1 << k;
        }
        bits[static_cast<std::size_t>(x)] = b;
        any = any || b != 0;
      }
      if (!any) continue;
      // Empty columns at the right end need no bytes, as other colours fill them.
      int end = p.w;
      while (end > 0 && bits[static_cast<std::size_t>(end - 1)] == 0) --end;
      out += "#" + std::to_string(c);
      for (int x = 0; x < end;) {
        const std::uint8_t b = bits[static_cast<std::size_t>(x)];
        int run = 1;
        while (x + run < end && bits[static_cast<std::size_t>(x + run)] == b) ++run;
        // Six bits added to 63 always give a printable character, '?' to '~'.
        const char ch = static_cast<char>(63 + b);
        // A repeat count takes at least three characters, so shorter runs are written out.
        if (run > 3) {
          out += "!" + std::to_string(run) + ch;
        } else {
          out.append(static_cast<std::size_t>(run), ch);
        }
        x += run;
      }
      // Back to the left edge of the same band, so that the next colour is laid over it.
      out += '$';
    }
  }
  out += "\033\\";
  return out;
}

std::string KittyPicture(const PalettePicture& p, const CellBox& box) {
  // The buffer is sized from w and h but filled from `pixels`, so `pixels` must hold no more than
  // w * h entries. Three bytes to a pixel is also what Zlib's repeats rely on.
  std::vector<unsigned char> rgb(static_cast<std::size_t>(p.w * p.h * 3));
  for (std::size_t i = 0; i < p.pixels.size(); ++i) {
    const auto& colour = p.palette[p.pixels[i] & 15];
    rgb[3 * i] = colour[0];
    rgb[3 * i + 1] = colour[1];
    rgb[3 * i + 2] = colour[2];
  }
  const std::string packed = Zlib(rgb);
  std::string data;
  Base64(reinterpret_cast<const unsigned char*>(packed.data()), packed.size(), data);
  constexpr std::size_t kChunk = 4096;
  std::string out;
  for (std::size_t at = 0; at < data.size() || at == 0; at += kChunk) {
    // Data of 10000 characters goes in pieces of 4096, 4096 and 1808, marked m=1, m=1 and m=0.
    // Only the first piece carries the picture's size and place.
    const bool last = at + kChunk >= data.size();
    out += "\033_G";
    if (at == 0) {
      out += "a=T,f=24,o=z,s=" + std::to_string(p.w) + ",v=" + std::to_string(p.h) +
             ",i=" + std::to_string(kKittyImage) + ",p=1,c=" + std::to_string(box.w) +
             ",r=" + std::to_string(box.h) + ",C=1,q=2,z=-1,";
    }
    out += last ? "m=0;" : "m=1;";
    out += data.substr(at, kChunk);
    out += "\033\\";
    if (last) break;
  }
  return out;
}

std::string KittyRemove() {
  return "\033_Ga=d,d=I,i=" + std::to_string(kKittyImage) + ",q=2\033\\";
}

}  // namespace con
