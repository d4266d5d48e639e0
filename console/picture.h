// A picture drawn inside the terminal, among its cells, where the terminal can draw pictures
// (sixel, or kitty's graphics protocol): what the terminal's answers say it can do, which cells
// hold no text for it, and the bytes that draw and remove it. Plain functions, no terminal.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace con {

class Window;

enum class PictureKind { kNone, kSixel, kKitty };

// What the terminal can draw, from its reports so far: device attributes with a 4 (sixel), an
// answer to the graphics query without an error (kitty's protocol, preferred).
struct PictureAbility {
  bool answered = false;  // the device attributes came: every answer before them is in
  bool sixel = false;
  bool kitty = false;

  void Hear(std::string_view report);
  PictureKind Kind() const;
};

// The questions whose answers fill a PictureAbility: kitty's query first, then the device
// attributes, which every terminal answers and which so come after any answer to the first.
// GNU screen shows an application command as text: it gets the device attributes alone.
extern const char kKittyQuery[];
extern const char kAttributesQuery[];
// The image number the query and the picture use with kitty's protocol.
inline constexpr int kKittyImage = 31;

struct CellBox {
  int x = 0, y = 0, w = 0, h = 0;  // 1-based column and row of the top-left cell, size in cells
  bool operator==(const CellBox&) const = default;
  bool Contains(int col, int row) const {
    return col >= x && col < x + w && row >= y && row < y + h;
  }
};

// The text cells of a screen as the picture must leave them: the cells that hold a glyph, and
// the cursor's with the two after it (where typing goes). `cols` x `rows`, row by row.
std::vector<std::uint8_t> TextCells(const Window& w, int cols, int rows);

// The picture's place among `cols` x `rows` cells of cell_w x cell_h pixels: the largest the
// cells free of text (with a cell of room around the text) take, the picture's shape kept, never
// on the last row (a sixel there would scroll the screen), not larger than the picture itself,
// and not smaller than a quarter of it. Among equal sizes the cells outside the games' 80 x 25
// first, then the farthest from the text. Nothing where no place is large enough. `keep`: the
// place it has now, kept while it is still free of text.
std::optional<CellBox> PicturePlace(const std::vector<std::uint8_t>& text, int cols, int rows,
                                    int cell_w, int cell_h, const std::optional<CellBox>& keep);

// A palette picture: w x h colours 0-15, row by row, and the palette's red, green and blue.
struct PalettePicture {
  int w = 0, h = 0;
  std::vector<std::uint8_t> pixels;
  std::array<std::array<std::uint8_t, 3>, 16> palette{};
};

// The picture reduced (or kept) to `w` x `h`: each pixel the commonest colour other than 0 among
// the picture's pixels it covers, 0 where they are all 0, so no thin line is lost.
PalettePicture Reduced(const PalettePicture& picture, int w, int h);

// The sixel bytes that draw the picture at the cursor, its height a whole number of six-pixel
// bands.
std::string Sixel(const PalettePicture& picture);

// Kitty's protocol: the bytes that send the picture and place it at the cursor over `box`'s cells
// (scaled by the terminal, under any text, the cursor left where it is, no answer), and the bytes
// that remove it.
std::string KittyPicture(const PalettePicture& picture, const CellBox& box);
std::string KittyRemove();

}  // namespace con
