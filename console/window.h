// The emulated console window: a grid of cells (byte and colour) with a cursor, wrap and scroll.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace con {

struct Cell {
  unsigned char ch = ' ';
  unsigned char colour = 7;
  bool operator==(const Cell&) const = default;
};

class Window {
 public:
  explicit Window(int cols = 80, int rows = 25);

  int Cols() const { return cols_; }
  int Rows() const { return rows_; }
  int X() const { return x_; }
  int Y() const { return y_; }
  int Colour() const { return colour_; }
  const Cell& At(int x, int y) const { return cells_[Index(x, y)]; }
  // The bytes of row y, columns 1..Cols(), trailing blanks dropped when `trim` is set.
  std::string Row(int y, bool trim = true) const;
  // Counts every change of a cell or the cursor, so a presenter can tell when nothing moved.
  std::uint64_t Version() const { return version_; }

  void Clear();
  void Goto(int x, int y);  // outside the window: ignored
  void SetColour(int colour);
  // Writes one byte: 13 returns to column 1, 10 moves a row down, every other byte is a glyph.
  void Put(unsigned char ch);
  void NewLine();  // 13 then 10

 private:
  int Index(int x, int y) const { return (y - 1) * cols_ + (x - 1); }
  void LineFeed();

  int cols_, rows_;
  int x_ = 1, y_ = 1;
  int colour_ = 7;
  std::vector<Cell> cells_;
  std::uint64_t version_ = 0;
};

}  // namespace con
