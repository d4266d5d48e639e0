// Turns the console window into the bytes an xterm-compatible terminal draws: only what changed
// since the last frame, each frame as one string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/window.h"

namespace web {

class XtermPresenter {
 public:
  XtermPresenter(int cols, int rows);

  // What brings the terminal to `window`: the whole of it the first time, then the cells that
  // changed, and the cursor. The first frame also asks the terminal for its background colour.
  std::string Frame(const con::Window& window);
  // The games' colours are made for black: on a light terminal every cell is drawn on black.
  // Returns the repaint that this takes.
  std::string SetLight(const con::Window& window, bool light);
  // The last bytes: plain colours and, with `keep_screen`, the cursor below the last row in use so
  // the picture stays readable; without it a cleared terminal.
  std::string Leave(const con::Window& window, bool keep_screen);

 private:
  void Colour(std::string& out, int colour);

  int cols_, rows_;
  bool first_ = true;
  bool light_ = false;
  std::vector<con::Cell> shown_;
  int shown_colour_ = -1;
  int cursor_x_ = 0, cursor_y_ = 0;  // 0: not known
  std::uint64_t shown_version_ = ~0ull;
};

}  // namespace web
