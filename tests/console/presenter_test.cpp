// The terminal presenter against a small terminal of the test's own: whatever the window goes
// through, what the terminal shows after each frame is the window, on every terminal type the
// game meets, in the fewest bytes of the forms tried.
#include "console/presenter.h"

#include <gtest/gtest.h>

#include <clocale>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"

namespace {

using con::Cell;
using con::Presenter;
using con::TermCaps;
using con::Window;

// What a terminal does with the bytes the presenter sends: the ECMA-48 subset of xterm, tmux,
// screen, the Linux console and the VT100, with auto margins and the wrap that waits for the next
// character as the entry says.
class Terminal {
 public:
  // Serves both as a cell of the picture and as the pen; the default is a blank in the terminal's
  // own colours, which is also what a reset leaves.
  struct Shown {
    char32_t ch = ' ';
    int fg = -1, bg = -1;  // -1: the terminal's own
    bool bold = false, reverse = false, acs = false;
  };

  Terminal(int rows, int cols, const TermCaps& caps)
      : rows_(rows), cols_(cols), caps_(caps), cells_(static_cast<std::size_t>(rows * cols)) {}

  // Columns and rows count from 1, as in the escape sequences and the window; there is no range
  // check.
  const Shown& At(int x, int y) const { return cells_[Index(x, y)]; }
  int X() const { return x_; }
  int Y() const { return y_; }
  bool CursorShown() const { return cursor_shown_; }
  bool Alien() const { return alien_; }

  // The pen, character sets, cursor and waiting wrap carry over from call to call, but a
  // half-received sequence does not, so a frame has to be fed whole.
  void Feed(const std::string& bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
      unsigned char c = static_cast<unsigned char>(bytes[i]);
      if (c == 0x1B) {
        i = Escape(bytes, i);
      } else if (c == '\r') {
        x_ = 1, pending_ = false, ++i;
      } else if (c == '\n') {
        LineFeed(), ++i;
      } else if (c == '\b') {
        // A backspace stops at column 1 and never climbs to the row above.
        if (x_ > 1) --x_;
        pending_ = false, ++i;
      } else if (c == 0x0E || c == 0x0F) {
        shifted_ = c == 0x0E, ++i;
      } else if (c < 0x20 || c == 0x7F) {
        alien_ = true, ++i;  // a control the presenter has no business sending
      } else {
        char32_t cp = c;
        // The lead byte gives the length: 0xE2 falls in the 0xE0 range, so three bytes.
        std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        if (length > 1 && utf8_) {
          // The mask keeps the payload bits of the lead byte and each further byte adds six. For
          // E2 98 BA: 2, then 0x98, then 0x263A.
          cp = c & (0x7F >> length);
          for (std::size_t k = 1; k < length; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        } else {
          length = 1;
        }
        Print(cp);
        i += length;
      }
    }
  }
  bool utf8_ = true;

 private:
  // Row by row from the top left: (1,1) is 0, and (80,25) on 80 columns is 24 * 80 + 79 = 1999.
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>((y - 1) * cols_ + x - 1);
  }

  // Keeps the column; only a carriage return resets it. On the last row the top row is dropped and
  // a blank one appended, so the number of cells stays rows times columns.
  void LineFeed() {
    pending_ = false;
    if (y_ < rows_) {
      ++y_;
      return;
    }
    cells_.erase(cells_.begin(), cells_.begin() + cols_);
    cells_.insert(cells_.end(), static_cast<std::size_t>(cols_), Blank());
    ++scrolled_;
  }

  // With bce an erased cell takes the pen's background, so an erase sent while the wrong
  // background is set shows up in the background check of ExpectShows.
  Shown Blank() const {
    Shown blank;
    if (caps_.bce) blank.bg = pen_.bg;
    return blank;
  }

  // What happens after the last column depends on the entry: with am and xenl the wrap waits, with
  // am alone it comes at once, and without am the cursor stays and the next character overwrites
  // the cell.
  void Print(char32_t cp) {
    // The wrap left waiting by the last column is done now, before the new character is placed.
    if (pending_) {
      x_ = 1;
      LineFeed();
    }
    Shown s = pen_;
    s.ch = cp;
    // The character set is not part of the pen: the flag is taken at print time from whichever of
    // G0 and G1 is shifted in.
    s.acs = shifted_ ? g1_graphics_ : g0_graphics_;
    cells_[Index(x_, y_)] = s;
    if (x_ < cols_) {
      ++x_;
    } else if (caps_.am && caps_.xenl) {
      pending_ = true;
    } else if (caps_.am) {
      // On the last row this scrolls the whole picture, which is why ExpectShows skips the bottom
      // right cell of such terminals.
      x_ = 1;
      LineFeed();
    }
  }

  // Takes the index of the ESC and returns the index just past the sequence, where Feed goes on.
  // Unknown forms set alien_, which fails the frame's check.
  std::size_t Escape(const std::string& b, std::size_t i) {
    if (i + 1 >= b.size()) return alien_ = true, b.size();
    char kind = b[i + 1];
    if (kind == '(' || kind == ')') {
      bool graphics = i + 2 < b.size() && b[i + 2] == '0';
      (kind == '(' ? g0_graphics_ : g1_graphics_) = graphics;
      return i + 3;
    }
    if (kind == ']') {  // an operating-system command, up to BEL or ST
      std::size_t end = b.find_first_of("\a\x1b", i + 2);
      if (end == std::string::npos) return b.size();
      // BEL is one byte, while ST is ESC and a backslash, so two are skipped.
      return b[end] == '\a' ? end + 1 : end + 2;
    }
    if (kind == 'M') {  // reverse index: up a row, at the top the picture moves down
      pending_ = false;
      if (y_ > 1) {
        --y_;
      } else {
        // The new row goes in at the front and the resize cuts the old bottom row off the end.
        cells_.insert(cells_.begin(), static_cast<std::size_t>(cols_), Blank());
        cells_.resize(static_cast<std::size_t>(rows_ * cols_));
      }
      return i + 2;
    }
    if (kind != '[') return alien_ = true, i + 2;
    std::size_t j = i + 2;
    bool private_mode = j < b.size() && b[j] == '?';
    if (private_mode) ++j;
    std::vector<int> p;
    // -1 marks a parameter that was left out, so arg can put in the default: a bare ESC [ H gives
    // {-1} and goes to 1,1, while ESC [ 4;5H gives {4, 5}, row first.
    int value = -1;
    for (; j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == ';'); ++j) {
      if (b[j] == ';') {
        p.push_back(value);
        value = -1;
      } else {
        value = (value < 0 ? 0 : value * 10) + (b[j] - '0');
      }
    }
    p.push_back(value);
    char final = j < b.size() ? b[j] : 0;
    auto arg = [&](std::size_t k, int otherwise) {
      return k < p.size() && p[k] >= 0 ? p[k] : otherwise;
    };
    // Returns before pending_ is cleared, so showing or hiding the cursor leaves a waiting wrap in
    // place.
    if (private_mode) {
      if (final == 'l' || final == 'h') {
        for (int mode : p)
          if (mode == 25) cursor_shown_ = final == 'h';
      }
      return j + 1;
    }
    switch (final) {
      case 'H':
        y_ = std::clamp(arg(0, 1), 1, rows_), x_ = std::clamp(arg(1, 1), 1, cols_);
        break;
      case 'G':
        x_ = std::clamp(arg(0, 1), 1, cols_);
        break;
      case 'd':
        y_ = std::clamp(arg(0, 1), 1, rows_);
        break;
      case 'A':
        y_ = std::max(1, y_ - arg(0, 1));
        break;
      case 'B':
        y_ = std::min(rows_, y_ + arg(0, 1));
        break;
      case 'C':
        x_ = std::min(cols_, x_ + arg(0, 1));
        break;
      case 'D':
        x_ = std::max(1, x_ - arg(0, 1));
        break;
      // Erases from the cursor through the last column without moving the cursor.
      case 'K':
        for (int x = x_; x <= cols_; ++x) cells_[Index(x, y_)] = Blank();
        break;
      case 'J':
        // 2 clears the whole screen and leaves the cursor where it is; otherwise the erase runs
        // from the cursor to the end.
        if (arg(0, 0) == 2) {
          for (Shown& s : cells_) s = Blank();
        } else {
          for (std::size_t k = Index(x_, y_); k < cells_.size(); ++k) cells_[k] = Blank();
        }
        break;
      case 'm':
        Sgr(p);
        break;
      // Accepted without effect, so they do not count as alien.
      case 't':  // window operations
      case 'h':  // modes
      case 'l':
        break;
      default:
        alien_ = true;
    }
    // A sequence that gets here, even a mere colour change, cancels the waiting wrap, and the next
    // character then prints over the last column.
    pending_ = false;
    return j + 1;
  }

  // Codes apply from left to right to the pen and touch no cell already printed. A missing
  // parameter counts as 0, so ESC [ m resets.
  void Sgr(const std::vector<int>& p) {
    for (std::size_t k = 0; k < p.size(); ++k) {
      int c = p[k] < 0 ? 0 : p[k];
      if (c == 0) {
        // The reset leaves the character sets alone, since they live outside the pen.
        Shown plain;
        pen_ = plain;
      } else if (c == 1) {
        pen_.bold = true;
      } else if (c == 7) {
        pen_.reverse = true;
      } else if (c == 10 || c == 11) {  // the primary font, and the one with the PC's glyphs
        // Shifting back to G0 makes its flag the one Print reads.
        shifted_ = false;
        g0_graphics_ = c == 11;
      } else if (c >= 30 && c <= 37) {
        pen_.fg = c - 30;
      } else if (c >= 90 && c <= 97) {
        // The bright colours follow the first eight: 91 becomes 9.
        pen_.fg = c - 90 + 8;
      } else if (c >= 40 && c <= 47) {
        pen_.bg = c - 40;
      } else if ((c == 38 || c == 48) && k + 2 < p.size() && p[k + 1] == 5) {
        (c == 38 ? pen_.fg : pen_.bg) = p[k + 2];
        // 38;5;12 sets foreground 12; the two extra parameters are skipped so that 5 and 12 are
        // not read as codes of their own.
        k += 2;
      } else if (c == 39) {
        pen_.fg = -1;
      } else if (c == 49) {
        pen_.bg = -1;
      } else {
        alien_ = true;
      }
    }
  }

  int rows_, cols_;
  TermCaps caps_;
  std::vector<Shown> cells_;
  Shown pen_;
  int x_ = 1, y_ = 1;
  bool pending_ = false, shifted_ = false, g0_graphics_ = false, g1_graphics_ = false;
  bool cursor_shown_ = true, alien_ = false;
  int scrolled_ = 0;
};

// The window's colours have blue in bit 0 and red in bit 2, the terminal's the other way round, so
// 1 and 4 swap, as do 3 and 6.
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Checks that the terminal shows the window's top rows as the presenter means them.
void ExpectShows(const Terminal& t, const Window& w, const TermCaps& caps, bool on_black, int rows,
                 const std::string& where) {
  for (int y = 1; y <= rows; ++y) {
    for (int x = 1; x <= w.Cols(); ++x) {
      // A terminal that would scroll never gets its last cell.
      if (x == w.Cols() && y == rows && caps.am && !caps.xenl) continue;
      const Cell& cell = w.At(x, y);
      const Terminal::Shown& s = t.At(x, y);
      char32_t want = con::Cp437ToUnicode(cell.ch);
      // Byte 0 is drawn as a blank too.
      bool blank = want == ' ' || cell.ch == 0;
      ASSERT_EQ(s.bg, on_black ? 0 : -1) << where << " background at " << x << "," << y;
      // A blank shows no foreground, so its colour and boldness are free and the presenter need
      // not change the pen for it. Reverse would show as a block.
      if (blank) {
        ASSERT_TRUE(s.ch == ' ' && !s.reverse) << where << " blank at " << x << "," << y;
        continue;
      }
      ASSERT_EQ(s.ch, want) << where << " glyph at " << x << "," << y;
      // Colour 12 is red with the bright bit: 1 + 8 = 9 on a terminal with 16 colours, and 1 with
      // bold below that.
      int fg = kTerminalColour[cell.colour & 7] + (cell.colour >= 8 && caps.colours >= 16 ? 8 : 0);
      if (caps.colours > 0) {
        ASSERT_EQ(s.fg, fg) << where << " colour at " << x << "," << y;
      }
      ASSERT_EQ(s.bold, cell.colour >= 8 && caps.colours < 16)
          << where << " bold at " << x << "," << y;
    }
  }
  // On a 24-row terminal the window's cursor may be in row 25, which has no place on the screen;
  // then only its being hidden is checked.
  if (w.Y() <= rows) {
    EXPECT_EQ(t.X(), w.X()) << where << " cursor column";
    EXPECT_EQ(t.Y(), w.Y()) << where << " cursor row";
  }
  if (!caps.civis.empty()) {
    EXPECT_EQ(t.CursorShown(), w.Y() <= rows) << where;
  }
  EXPECT_FALSE(t.Alien()) << where << ": a byte this terminal does not know";
}

// Random changes of the kinds the games make: text at a place in a colour, glyphs, clears,
// scrolling, a few cells moved.
void Scribble(Window& w, std::mt19937& random) {
  // Gives 0 to n - 1.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  static const unsigned char kGlyphs[] = {1, 2, 4, 176, 178, 219, 'A', 'z', '#', ' ', 27, 130};
  switch (pick(10)) {
    case 0:
      w.SetColour(pick(16));
      w.Clear();
      break;
    case 1:
      // A line below the last row: the window scrolls.
      w.Goto(1, w.Rows());
      w.Put(13);
      w.Put(10);
      break;
    default: {
      w.Goto(1 + pick(w.Cols()), 1 + pick(w.Rows()));
      w.SetColour(pick(16));
      // One run in four may be up to 160 characters, two full rows, so that wrapping and scrolling
      // at the bottom come up; the others have at most 6.
      int length = 1 + pick(pick(4) == 0 ? 160 : 6);
      for (int i = 0; i < length; ++i) w.Put(kGlyphs[pick(sizeof kGlyphs)]);
    }
  }
}

TEST(Presenter, TheTerminalShowsTheWindowAfterEveryFrameOnEveryTerminalType) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  std::vector<std::pair<std::string, TermCaps>> terminals;
  for (const char* term :
       {"xterm-256color", "tmux-256color", "screen", "linux", "vt100", "xterm", "ansi"}) {
    TermCaps caps;
    ASSERT_TRUE(con::LoadCaps(term, caps)) << term;
    terminals.emplace_back(term, caps);
  }
  // Entries that lack what others have: the plainer forms must do.
  TermCaps bare = terminals[0].second;
  bare.hpa = bare.vpa = bare.cuf = bare.cub = bare.cud = bare.cuu = bare.cuf1 = bare.cub1 =
      bare.cud1 = bare.cuu1 = bare.cr = bare.home = bare.el = bare.clear = "";
  terminals.emplace_back("xterm-256color with cup alone", bare);
  TermCaps mono = terminals[0].second;
  mono.setaf = mono.setab = "";
  // Without colours ExpectShows skips the foreground check and on_black stays false, but bright
  // text must still be bold.
  mono.colours = 0;
  mono.bce = false;
  terminals.emplace_back("xterm-256color without colours", mono);
  for (const auto& [term, caps] : terminals) {
    // 24 rows is one fewer than the window has.
    for (int rows : {25, 24}) {
      // The same seed for each terminal and size gives each the same frames, and a failure comes
      // back on the next run.
      std::mt19937 random(7);
      // Presenter and terminal live through all the frames, because a frame sends only what
      // differs from the one before.
      Presenter presenter(caps, con::MakeGlyphs(caps, true), rows, 80);
      Terminal terminal(rows, 80, caps);
      Window w(80, 25);
      for (int frame = 0; frame < 300; ++frame) {
        // The span starts and ends inside the run, so both switching to black and switching back
        // are checked.
        bool on_black = caps.colours > 0 && frame >= 150 && frame < 250;
        presenter.SetOnBlack(on_black);
        Scribble(w, random);
        std::string bytes;
        presenter.Frame(w, bytes);
        terminal.Feed(bytes);
        std::string where =
            term + " at " + std::to_string(rows) + " rows, frame " + std::to_string(frame);
        ExpectShows(terminal, w, caps, on_black, rows, where);
        // A failed ASSERT leaves only ExpectShows, so the loop has to stop here itself, or the
        // later frames would bury the first failure.
        if (testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST(Presenter, AStepIsTheChangedCellsTheCursorAndNothingElse) {
  TermCaps caps;
  ASSERT_TRUE(con::LoadCaps("xterm-256color", caps));
  Presenter presenter(caps, con::MakeGlyphs(caps, true), 25, 80);
  Window w(80, 25);
  w.SetColour(15);
  w.Goto(3, 4);
  for (int ch : {219, 32, 1, 176, 32, 4, 219}) w.Put(static_cast<unsigned char>(ch));
  w.Goto(1, 7);
  std::string first;
  // This frame only brings the presenter up to date; its bytes are not checked.
  presenter.Frame(w, first);
  // The player steps right: two cells in the colour already set, and the cursor back.
  w.Goto(5, 4);
  w.Put(' ');
  w.Put(1);
  w.Goto(1, 7);
  std::string step;
  presenter.Frame(w, step);
  // The address goes to row 4, column 5; the blank and the face leave the cursor at column 7,
  // three line feeds reach row 7 and the carriage return column 1.
  EXPECT_EQ(step, "\x1b[4;5H \u263a\n\n\n\r");
  // Nothing changed: nothing is sent.
  std::string none;
  presenter.Frame(w, none);
  EXPECT_EQ(none, "");
}

TEST(Presenter, WithoutUtf8TheGlyphsAreTheLocalesTheLineDrawingSetsOrPlain) {
  std::setlocale(LC_CTYPE, "C");
  struct {
    const char* term;
    unsigned char byte;
    std::string bytes;
    // With acs the bytes are letters of the line drawing set, not text; with reverse a blank
    // stands for the full block.
    bool acs, reverse;
  } cases[] = {
      {"xterm-256color", 1, "o", false, false},   {"xterm-256color", 2, "O", false, false},
      {"xterm-256color", 4, "+", false, false},   {"xterm-256color", 176, "a", true, false},
      {"xterm-256color", 178, "#", false, false}, {"xterm-256color", 219, " ", false, true},
      {"xterm-256color", 'A', "A", false, false}, {"xterm-256color", 196, "q", true, false},
      {"linux", 219, "0", true, false},           {"linux", 178, "h", true, false},
      {"linux", 176, "a", true, false},           {"vt100", 130, "?", false, false},
  };
  for (const auto& c : cases) {
    TermCaps caps;
    ASSERT_TRUE(con::LoadCaps(c.term, caps));
    con::GlyphSet glyphs = con::MakeGlyphs(caps, false);
    const con::Glyph& g = glyphs[c.byte];
    EXPECT_EQ(g.bytes, c.bytes) << c.term << " " << int(c.byte);
    EXPECT_EQ(g.acs, c.acs) << c.term << " " << int(c.byte);
    EXPECT_EQ(g.reverse, c.reverse) << c.term << " " << int(c.byte);
  }
  // Whatever the byte, nothing a terminal takes as a control goes out.
  for (const char* term : {"xterm-256color", "linux", "vt100"}) {
    TermCaps caps;
    ASSERT_TRUE(con::LoadCaps(term, caps));
    con::GlyphSet glyphs = con::MakeGlyphs(caps, false);
    for (int b = 0; b < 256; ++b)
      for (unsigned char c : glyphs[static_cast<std::size_t>(b)].bytes)
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << term << " byte " << b << " sends " << int(c);
  }
  // The locale belongs to the whole process, so it is set back for the tests that run later.
  std::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace
