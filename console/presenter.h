// The terminal presenter: brings what the terminal shows to the emulated window with the fewest
// bytes its terminfo entry allows, remembering the picture, the colour and the cursor in between.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "console/window.h"

namespace con {

// What the presenter needs from a terminfo entry, read once. Parametrised strings are expanded
// with tiparm; an empty string is a capability the terminal lacks.
struct TermCaps {
  std::string cup, hpa, vpa, cuf, cub, cud, cuu, setaf, setab;
  std::string cuf1, cub1, cud1, cuu1, cr, home, el, clear, sgr0, bold, rev;
  std::string smacs, rmacs, enacs, acsc, civis, cnorm, smcup, rmcup, kmous;
  int colours = 0;
  int entry_rows = 0, entry_cols = 0;  // the size the entry gives, for a terminal that tells none
  bool am = false;                     // writing the last column wraps
  bool xenl = false;            // ... only with the next character, so the last cell can be written
  bool bce = false;             // erasing fills with the current background
  bool names_commands = false;  // XT or Ms: the terminal reads operating-system commands
};

// Reads the terminfo entry of `term` into `caps`; false when there is none.
bool LoadCaps(const char* term, TermCaps& caps);

// A capability with its parameters filled in.
std::string Param(const std::string& cap, int a, int b = 0);

// How one console byte is shown: its bytes, in the line-drawing set or in reverse video.
struct Glyph {
  std::string bytes;
  bool acs = false;
  bool reverse = false;
};
using GlyphSet = std::array<Glyph, 256>;

// The code page 437 glyphs as this terminal can show them: UTF-8 when `utf8`; otherwise each in
// the locale's own character set (LC_CTYPE) where it has it, the blocks, shades and lines from
// terminfo's line-drawing set where that has them, and a plain character for the rest. Never a
// byte the terminal takes as a control.
GlyphSet MakeGlyphs(const TermCaps& caps, bool utf8);

class Presenter {
 public:
  Presenter(TermCaps caps, GlyphSet glyphs, int rows, int cols);

  const TermCaps& Caps() const { return caps_; }
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  bool OnBlack() const { return on_black_; }

  // The terminal's new size: what it shows is no longer known.
  void Resize(int rows, int cols);
  // What the terminal shows, its colour and its cursor's place are unknown (a repaint follows).
  void Forget();
  // Whether the cursor is shown is unknown too.
  void ForgetCursor() { cursor_known_ = false; }
  // Every cell on black (a light terminal) or on the terminal's own background.
  void SetOnBlack(bool on_black);

  // The cells a picture inside the terminal takes (columns x0..x1, rows y0..y1, 1-based): a frame
  // that writes or erases any of them, or clears the screen, damages the picture, which must
  // then be drawn again; no line erase reaches into them while a cell there is unchanged.
  // Nothing reserved: x0 > x1.
  void Reserve(int x0, int y0, int x1, int y1);
  // Whether a frame damaged the reserved cells since the last call.
  bool TakeDamaged();
  // What the cells x0..x1, y0..y1 show is unknown: the next frame writes them again (which
  // removes a picture drawn over them).
  void Unknown(int x0, int y0, int x1, int y1);
  // The cursor's place is unknown (bytes of others moved it).
  void LoseCursor() { state_.pen.x = state_.pen.y = 0, state_.pen.pending = false; }

  // Appends the bytes that bring the terminal to `w`: its top rows as far as the terminal has
  // rows, the cursor where the window has it (hidden while that row is not shown).
  void Frame(const Window& w, std::string& out);
  // Appends the window's rows down to the last one in use as plain lines, for the normal screen
  // after the end; nothing is assumed about the cursor or the colour there.
  void Replay(const Window& w, std::string& out) const;

 private:
  struct Pen {
    int x = 0, y = 0;      // 0: the cursor's place is unknown
    bool pending = false;  // after the last column, waiting to wrap
    int fg = -1;           // the terminal colour set; -1 unknown, -2 the terminal's own
    bool known = false;    // the attributes below are known
    bool bold = false, reverse = false, black = false, acs = false;
  };
  struct Shown {  // what a terminal cell shows
    unsigned char ch = ' ';
    unsigned char colour = 7;
    bool black = false;
    bool known = false;
  };
  struct State {
    Pen pen;
    std::vector<Shown> cells;
  };

  // `damaged` notes whether the reserved cells were written, erased or cleared.
  void Render(const Window& w, bool clear_first, State& s, std::string& out, bool& damaged) const;
  bool Same(const Shown& shown, const Cell& cell) const;
  bool Blank(unsigned char ch) const;
  void Put(State& s, const Window& w, int x, int y, std::string& out, bool& damaged) const;
  void MoveTo(State& s, const Window& w, int x, int y, std::string& out) const;
  bool ColumnMove(const State& s, const Window& w, int from, int to, int y, std::string& out) const;
  bool RowMove(int from, int to, std::string& out) const;
  // Sets the pen for a cell of `colour` showing `glyph` (a blank cares only for its background).
  void Attributes(Pen& pen, int colour, const Glyph& glyph, std::string& out) const;
  void ResetPen(Pen& pen, std::string& out) const;
  int TerminalColour(int colour) const;
  Shown& At(State& s, int x, int y) const {
    return s.cells[static_cast<std::size_t>((y - 1) * cols_ + (x - 1))];
  }

  TermCaps caps_;
  GlyphSet glyphs_;
  int rows_, cols_;
  bool on_black_ = false;
  bool forgotten_ = true;
  bool cursor_hidden_ = false;
  bool cursor_known_ = true;
  State state_;
  int reserved_x0_ = 1, reserved_y0_ = 1, reserved_x1_ = 0, reserved_y1_ = 0;
  bool damaged_ = false;
  bool Reserved(int x, int y) const {
    return x >= reserved_x0_ && x <= reserved_x1_ && y >= reserved_y0_ && y <= reserved_y1_;
  }
};

}  // namespace con
