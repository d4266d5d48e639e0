// The emulated console window: a grid of cells (byte and colour) with a cursor, wrap and scroll.
#include "console/window.h"

#include <algorithm>

namespace con {

Window::Window(int cols, int rows)
    : cols_(std::max(1, cols)), rows_(std::max(1, rows)), cells_(cols_ * rows_) {}

std::string Window::Row(int y, bool trim) const {
  std::string row;
  if (y < 1 || y > rows_) return row;
  for (int x = 1; x <= cols_; ++x) row += static_cast<char>(At(x, y).ch);
  if (trim) row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

void Window::Clear() {
  std::fill(cells_.begin(), cells_.end(), Cell{' ', static_cast<unsigned char>(colour_)});
  x_ = y_ = 1;
  ++version_;
}

void Window::Goto(int x, int y) {
  if (x < 1 || x > cols_ || y < 1 || y > rows_) return;
  x_ = x;
  y_ = y;
  ++version_;
}

void Window::SetColour(int colour) {
  colour_ = colour & 15;
}

void Window::LineFeed() {
  if (y_ < rows_) {
    ++y_;
    return;
  }
  // Below the last row the window scrolls up; the new row is blank in the current colour.
  std::move(cells_.begin() + cols_, cells_.end(), cells_.begin());
  std::fill(cells_.end() - cols_, cells_.end(), Cell{' ', static_cast<unsigned char>(colour_)});
}

void Window::Put(unsigned char ch) {
  ++version_;
  if (ch == 13) {
    x_ = 1;
    return;
  }
  if (ch == 10) {
    LineFeed();
    return;
  }
  cells_[Index(x_, y_)] = Cell{ch, static_cast<unsigned char>(colour_)};
  if (x_ < cols_) {
    ++x_;
  } else {
    x_ = 1;
    LineFeed();
  }
}

void Window::NewLine() {
  Put(13);
  Put(10);
}

}  // namespace con
