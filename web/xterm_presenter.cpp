// Turns the console window into the bytes an xterm-compatible terminal draws: only what changed
// since the last frame, each frame as one string.
#include "web/xterm_presenter.h"

#include "console/cp437.h"

namespace web {
namespace {

// The console counts blue as 1 and red as 4, the terminal the other way round.
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// Asks the terminal for its background colour; the answer comes in with the typed bytes.
constexpr char kBackgroundQuery[] = "\033]11;?\033\\";

}  // namespace

XtermPresenter::XtermPresenter(int cols, int rows)
    : cols_(cols), rows_(rows), shown_(static_cast<std::size_t>(cols * rows)) {}

void XtermPresenter::Colour(std::string& out, int colour) {
  if (colour == shown_colour_) return;
  shown_colour_ = colour;
  int code = (colour >= 8 ? 90 : 30) + kTerminalColour[colour & 7];
  out += "\033[0;" + std::to_string(code) + (light_ ? ";40m" : "m");
}

std::string XtermPresenter::Frame(const con::Window& w) {
  if (!first_ && w.Version() == shown_version_) return {};
  shown_version_ = w.Version();
  std::string out;
  bool all = first_;
  if (first_) {
    // The cursor keys as plain sequences, autowrap on, everything in plain colours.
    out += "\033[?1l\033[?7h\033[0m";
    shown_colour_ = -1;
    cursor_x_ = cursor_y_ = 0;
  }
  int rows = std::min(rows_, w.Rows()), cols = std::min(cols_, w.Cols());
  for (int y = 1; y <= rows; ++y) {
    for (int x = 1; x <= cols; ++x) {
      const con::Cell& cell = w.At(x, y);
      con::Cell& shown = shown_[static_cast<std::size_t>((y - 1) * cols_ + (x - 1))];
      if (!all && shown == cell) continue;
      shown = cell;
      if (cursor_x_ != x || cursor_y_ != y)
        out += "\033[" + std::to_string(y) + ";" + std::to_string(x) + "H";
      Colour(out, cell.colour & 15);
      out += con::Cp437ToUtf8(cell.ch);
      // After the last column the terminal waits to wrap: where the cursor is, is not known.
      if (x < cols_) {
        cursor_x_ = x + 1;
        cursor_y_ = y;
      } else {
        cursor_x_ = cursor_y_ = 0;
      }
    }
  }
  if (cursor_x_ != w.X() || cursor_y_ != w.Y()) {
    out += "\033[" + std::to_string(w.Y()) + ";" + std::to_string(w.X()) + "H";
    cursor_x_ = w.X();
    cursor_y_ = w.Y();
  }
  if (first_) {
    first_ = false;
    out += kBackgroundQuery;
  }
  return out;
}

std::string XtermPresenter::SetLight(const con::Window& w, bool light) {
  if (light == light_) return {};
  light_ = light;
  first_ = true;
  std::string out = Frame(w);
  // The question was asked already: the repaint does not ask it again.
  out.resize(out.size() - (sizeof kBackgroundQuery - 1));
  return out;
}

std::string XtermPresenter::Leave(const con::Window& w, bool keep_screen) {
  if (!keep_screen) return "\033[0m\033[2J\033[H";
  int last = w.Rows();
  while (last > 1 && w.Row(last).empty()) --last;
  std::string out = "\033[0m";
  if (last < rows_) {
    out += "\033[" + std::to_string(last + 1) + ";1H";
  } else {
    out += "\033[" + std::to_string(rows_) + ";1H\r\n";
  }
  return out;
}

}  // namespace web
