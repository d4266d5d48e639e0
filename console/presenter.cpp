// The terminal presenter: brings what the terminal shows to the emulated window with the fewest
// bytes its terminfo entry allows, remembering the picture, the colour and the cursor in between.
#include "console/presenter.h"

#include <term.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <utility>

#include "console/cp437.h"

namespace con {
namespace {

// Terminfo's delays ("$<5>") are for real serial terminals; the terminals of today need none,
// and nothing here sends the padding bytes they would stand for.
std::string WithoutPadding(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
  return out;
}

std::string Str(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  if (!value || value == reinterpret_cast<const char*>(-1)) return {};
  return WithoutPadding(value);
}

bool Flag(const char* name) {
  return tigetflag(const_cast<char*>(name)) > 0;
}

// Maps the 16 console colours onto the terminal's: the console counts blue as 1 and red as 4,
// the terminal the other way round.
constexpr int kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

void Keep(std::string& best, std::string candidate) {
  if (candidate.size() < best.size()) best = std::move(candidate);
}

// The shortest of the cursor moves offered; an empty one is a move the terminal cannot make.
class Shortest {
 public:
  void Consider(std::string candidate) {
    if (candidate.empty()) return;
    if (!found_ || candidate.size() < best_.size()) best_ = std::move(candidate);
    found_ = true;
  }
  // n steps of `one` (a few at most), or `many` given n.
  void Steps(const std::string& one, const std::string& many, int n) {
    if (!one.empty() && n <= 8) Consider(Repeat(one, n));
    Consider(Param(many, n));
  }
  // Appends the shortest move to out; false when none was possible.
  bool AppendTo(std::string& out) const {
    if (found_) out += best_;
    return found_;
  }

 private:
  std::string best_;
  bool found_ = false;
};

// The line-drawing character standing for a code page 437 glyph, by the VT100 names terminfo's
// acsc maps: blocks and shades, single and double lines (both drawn single), a few signs.
char LineDrawing(unsigned char byte) {
  switch (byte) {
    case 176:  // light shade
    case 177:  // medium shade
      return 'a';
    case 178:  // dark shade
      return 'h';
    case 219:  // full block
      return '0';
    case 196:
    case 205:  // horizontal lines
      return 'q';
    case 179:
    case 186:  // vertical lines
      return 'x';
    case 218:
    case 201:
    case 213:
    case 214:
      return 'l';
    case 191:
    case 187:
    case 184:
    case 183:
      return 'k';
    case 192:
    case 200:
    case 212:
    case 211:
      return 'm';
    case 217:
    case 188:
    case 190:
    case 189:
      return 'j';
    case 195:
    case 204:
    case 198:
    case 199:
      return 't';
    case 180:
    case 185:
    case 181:
    case 182:
      return 'u';
    case 194:
    case 203:
    case 209:
    case 210:
      return 'w';
    case 193:
    case 202:
    case 207:
    case 208:
      return 'v';
    case 197:
    case 206:
    case 215:
    case 216:
      return 'n';
    case 248:  // degree
      return 'f';
    case 241:  // plus-minus
      return 'g';
    case 243:  // less or equal
      return 'y';
    case 242:  // greater or equal
      return 'z';
    case 227:  // pi
      return '{';
    case 156:  // pound
      return '}';
    case 249:
    case 250:
    case 7:  // bullets
      return '~';
    default:
      return 0;
  }
}

// A plain character for a glyph that neither the locale nor the line-drawing set can show: the
// faces and the diamond as the level files write them, arrows and signs by their look.
char PlainStandIn(unsigned char byte) {
  switch (byte) {
    case 0:
    case 255:
      return ' ';
    case 1:
      return 'o';
    case 2:
      return 'O';
    case 4:
      return '+';
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 15:
    case 249:
    case 250:
      return '*';
    case 16:
    case 26:
      return '>';
    case 17:
    case 27:
      return '<';
    case 24:
    case 30:
      return '^';
    case 25:
    case 31:
      return 'v';
    case 18:
    case 23:
    case 29:
      return '|';
    case 22:
    case 196:
    case 205:
      return '-';
    case 176:
    case 177:
      return ':';
    case 178:
    case 219:
    case 220:
    case 221:
    case 222:
    case 223:
    case 254:
      return '#';
    default:
      break;
  }
  if (byte >= 179 && byte <= 218) return '+';  // the other lines and corners
  return '?';
}

// The character in the locale's own set, when it has it as a printable character.
bool InLocale(char32_t cp, std::string& bytes) {
  char buffer[MB_LEN_MAX];
  std::mbstate_t state{};
  std::size_t n = std::wcrtomb(buffer, static_cast<wchar_t>(cp), &state);
  if (n == static_cast<std::size_t>(-1) || n == 0) return false;
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(buffer[i]);
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;  // C0, DEL and C1 controls
  }
  bytes.assign(buffer, n);
  return true;
}

}  // namespace

bool LoadCaps(const char* term, TermCaps& caps) {
  int err = 0;
  if (!term || !*term || setupterm(term, STDOUT_FILENO, &err) != 0) return false;
  caps.cup = Str("cup");
  caps.hpa = Str("hpa");
  caps.vpa = Str("vpa");
  caps.cuf = Str("cuf");
  caps.cub = Str("cub");
  caps.cud = Str("cud");
  caps.cuu = Str("cuu");
  caps.setaf = Str("setaf");
  caps.setab = Str("setab");
  caps.cuf1 = Str("cuf1");
  caps.cub1 = Str("cub1");
  caps.cud1 = Str("cud1");
  caps.cuu1 = Str("cuu1");
  caps.cr = Str("cr");
  caps.home = Str("home");
  caps.el = Str("el");
  caps.clear = Str("clear");
  caps.sgr0 = Str("sgr0");
  caps.bold = Str("bold");
  caps.rev = Str("rev");
  caps.smacs = Str("smacs");
  caps.rmacs = Str("rmacs");
  caps.enacs = Str("enacs");
  caps.acsc = Str("acsc");
  caps.civis = Str("civis");
  caps.cnorm = Str("cnorm");
  caps.smcup = Str("smcup");
  caps.rmcup = Str("rmcup");
  caps.kmous = Str("kmous");
  int colours = tigetnum(const_cast<char*>("colors"));
  caps.colours = caps.setaf.empty() ? 0 : std::max(0, colours);
  caps.entry_rows = tigetnum(const_cast<char*>("lines"));
  caps.entry_cols = tigetnum(const_cast<char*>("cols"));
  caps.am = Flag("am");
  caps.xenl = Flag("xenl");
  caps.bce = Flag("bce");
  caps.names_commands = Flag("XT") || !Str("Ms").empty();
  // Everything needed is copied: the entry itself goes (tiparm needs none).
  del_curterm(cur_term);
  return true;
}

std::string Param(const std::string& cap, int a, int b) {
  if (cap.empty()) return {};
  const char* out = tiparm(cap.c_str(), a, b);
  return out ? WithoutPadding(out) : std::string();
}

GlyphSet MakeGlyphs(const TermCaps& caps, bool utf8) {
  GlyphSet glyphs;
  bool have_acs = !caps.smacs.empty() && !caps.rmacs.empty();
  for (int byte = 0; byte < 256; ++byte) {
    Glyph& g = glyphs[static_cast<std::size_t>(byte)];
    unsigned char b = static_cast<unsigned char>(byte);
    if (utf8) {
      g.bytes = Cp437ToUtf8(b);
      continue;
    }
    char32_t cp = Cp437ToUnicode(b);
    if (b == 0 || b == 255) cp = ' ';
    if (InLocale(cp, g.bytes)) continue;
    char line = have_acs ? LineDrawing(b) : 0;
    // The VT100 name stands for a character only where the entry maps it.
    for (std::size_t i = 0; line && i + 1 < caps.acsc.size(); i += 2) {
      if (caps.acsc[i] == line) {
        unsigned char drawn = static_cast<unsigned char>(caps.acsc[i + 1]);
        if (drawn >= 0x20 && drawn != 0x7F && !(drawn >= 0x80 && drawn <= 0x9F)) {
          g.bytes.assign(1, static_cast<char>(drawn));
          g.acs = true;
        }
        break;
      }
    }
    if (g.acs) continue;
    // A full block without the line-drawing set is a blank in reverse video.
    if (b == 219 && !caps.rev.empty()) {
      g.bytes = " ";
      g.reverse = true;
      continue;
    }
    g.bytes.assign(1, PlainStandIn(b));
  }
  return glyphs;
}

Presenter::Presenter(TermCaps caps, GlyphSet glyphs, int rows, int cols)
    : caps_(std::move(caps)), glyphs_(std::move(glyphs)) {
  Resize(rows, cols);
}

void Presenter::Resize(int rows, int cols) {
  rows_ = std::max(1, rows);
  cols_ = std::max(1, cols);
  state_.cells.assign(static_cast<std::size_t>(rows_ * cols_), Shown{});
  Forget();
}

void Presenter::Forget() {
  forgotten_ = true;
  state_.pen = Pen{};
}

void Presenter::SetOnBlack(bool on_black) {
  if (on_black == on_black_) return;
  on_black_ = on_black;
  Forget();
}

bool Presenter::Blank(unsigned char ch) const {
  const Glyph& g = glyphs_[ch];
  return g.bytes == " " && !g.reverse;
}

bool Presenter::Same(const Shown& shown, const Cell& cell) const {
  if (!shown.known || shown.black != on_black_) return false;
  // A blank shows its background only: its colour does not matter.
  if (Blank(shown.ch) && Blank(cell.ch)) return true;
  return shown.ch == cell.ch && shown.colour == cell.colour;
}

int Presenter::TerminalColour(int colour) const {
  int c = kTerminalColour[colour & 7];
  if (colour >= 8 && caps_.colours >= 16) c += 8;
  return c;
}

void Presenter::ResetPen(Pen& pen, std::string& out) const {
  out += caps_.sgr0;
  bool acs_was_known = pen.known;
  bool acs = pen.acs;
  pen.known = true;
  pen.fg = -2;
  pen.bold = pen.reverse = pen.black = false;
  // sgr0 leaves the line-drawing set on where it does not hold the switch back.
  bool resets_acs = !caps_.rmacs.empty() && caps_.sgr0.find(caps_.rmacs) != std::string::npos;
  if (resets_acs) {
    pen.acs = false;
  } else if (!acs_was_known || acs) {
    out += caps_.rmacs;
    pen.acs = false;
  }
}

void Presenter::Attributes(Pen& pen, int colour, const Glyph& glyph, std::string& out) const {
  bool blank = glyph.bytes == " " && !glyph.reverse;
  bool bold = !blank && colour >= 8 && caps_.colours < 16;
  bool reverse = glyph.reverse;
  if (!pen.known || (pen.bold && !bold) || (pen.reverse && !reverse) || (pen.black && !on_black_))
    ResetPen(pen, out);
  if (on_black_ && !pen.black) {
    out += Param(caps_.setab, 0);
    pen.black = true;
  }
  if (!blank && caps_.colours > 0) {
    int fg = TerminalColour(colour);
    if (pen.fg != fg) {
      out += Param(caps_.setaf, fg);
      pen.fg = fg;
    }
  }
  if (bold && !pen.bold) {
    out += caps_.bold;
    pen.bold = true;
  }
  if (reverse && !pen.reverse) {
    out += caps_.rev;
    pen.reverse = true;
  }
  // A blank is a blank in either set.
  if (!blank && glyph.acs != pen.acs) {
    out += glyph.acs ? caps_.smacs : caps_.rmacs;
    pen.acs = glyph.acs;
  }
}

bool Presenter::RowMove(int from, int to, std::string& out) const {
  if (from == to) return true;
  Shortest best;
  int n = std::abs(to - from);
  if (to > from)
    best.Steps(caps_.cud1, caps_.cud, n);
  else
    best.Steps(caps_.cuu1, caps_.cuu, n);
  best.Consider(Param(caps_.vpa, to - 1));
  return best.AppendTo(out);
}

bool Presenter::ColumnMove(const State& s, const Window& w, int from, int to, int y,
                           std::string& out) const {
  if (from == to) return true;
  Shortest best;
  int n = std::abs(to - from);
  if (to > from) {
    best.Steps(caps_.cuf1, caps_.cuf, n);
    // Writing the cells in between again, when they show what they must in the pen's colours.
    std::string again;
    bool can = true;
    Pen pen = s.pen;
    for (int x = from; x < to && can; ++x) {
      const Shown& shown = s.cells[static_cast<std::size_t>((y - 1) * cols_ + (x - 1))];
      const Cell& cell = w.At(x, y);
      const Glyph& g = glyphs_[cell.ch];
      std::string attrs;
      if (!Same(shown, cell)) can = false;
      Attributes(pen, cell.colour, g, attrs);
      if (!attrs.empty()) can = false;
      again += g.bytes;
      if (again.size() > 16) can = false;
    }
    if (can) best.Consider(again);
  } else {
    best.Steps(caps_.cub1, caps_.cub, n);
    if (to == 1) best.Consider(caps_.cr);
  }
  best.Consider(Param(caps_.hpa, to - 1));
  return best.AppendTo(out);
}

void Presenter::MoveTo(State& s, const Window& w, int x, int y, std::string& out) const {
  Pen& pen = s.pen;
  if (pen.x == x && pen.y == y && !pen.pending) return;
  std::string best = Param(caps_.cup, y - 1, x - 1);
  if (x == 1 && y == 1 && !caps_.home.empty()) Keep(best, caps_.home);
  if (pen.x > 0 && pen.y > 0) {
    std::string direct;
    // Waiting to wrap after the last column, the cursor is safely moved by a carriage return.
    if (!pen.pending && RowMove(pen.y, y, direct) && ColumnMove(s, w, pen.x, x, y, direct))
      Keep(best, direct);
    if ((x < pen.x || pen.pending) && !caps_.cr.empty()) {
      std::string back = caps_.cr;
      if (RowMove(pen.y, y, back) && ColumnMove(s, w, 1, x, y, back)) Keep(best, back);
    }
  }
  out += best;
  pen.x = x;
  pen.y = y;
  pen.pending = false;
}

void Presenter::Put(State& s, const Window& w, int x, int y, std::string& out,
                    bool& damaged) const {
  // A terminal that scrolls when its last cell is written never gets that cell.
  if (x == cols_ && y == rows_ && caps_.am && !caps_.xenl) return;
  if (Reserved(x, y)) damaged = true;
  const Cell& cell = w.At(x, y);
  const Glyph& g = glyphs_[cell.ch];
  MoveTo(s, w, x, y, out);
  Attributes(s.pen, cell.colour, g, out);
  out += g.bytes;
  At(s, x, y) = Shown{cell.ch, cell.colour, on_black_, true};
  // After the last column the cursor waits there to wrap with the next character, or wraps at
  // once, or stays.
  if (x < cols_) {
    ++s.pen.x;
  } else if (caps_.am && !caps_.xenl) {
    s.pen.x = 1;
    ++s.pen.y;
  } else {
    s.pen.pending = caps_.am;
  }
}

void Presenter::Render(const Window& w, bool clear_first, State& s, std::string& out,
                       bool& damaged) const {
  int rows = std::min(rows_, w.Rows()), cols = std::min(cols_, w.Cols());
  if (clear_first) {
    damaged = true;
    // Erasing paints the background of the pen where the terminal does so, else its own.
    Glyph blank{" ", false, false};
    Attributes(s.pen, 7, blank, out);
    // Without a clear every cell is written, blanks too.
    out += caps_.clear;
    if (!caps_.clear.empty()) s.pen.x = s.pen.y = 1;
    bool black = on_black_ && caps_.bce;
    for (Shown& shown : s.cells) shown = Shown{' ', 7, black, !caps_.clear.empty()};
  }
  for (int y = 1; y <= rows; ++y) {
    // Where the rest of the row must be blank and a line erase costs less than the blanks.
    int first_changed = 0, last_changed = 0, tail = cols + 1;
    while (tail > 1 && Blank(w.At(tail - 1, y).ch)) --tail;
    for (int x = 1; x <= cols; ++x) {
      if (Same(At(s, x, y), w.At(x, y))) continue;
      if (!first_changed) first_changed = x;
      last_changed = x;
    }
    if (!first_changed) continue;
    int erase_from = 0;
    // A line erase would take the picture's cells of this row with it.
    const bool keep_right = y >= reserved_y0_ && y <= reserved_y1_ && reserved_x0_ <= reserved_x1_;
    if (!caps_.el.empty() && (caps_.bce || !on_black_) && last_changed >= tail && !keep_right) {
      int from = std::max(first_changed, tail);
      if (last_changed - from + 1 > static_cast<int>(caps_.el.size())) erase_from = from;
    }
    int end = erase_from ? erase_from - 1 : cols;
    for (int x = first_changed; x <= end; ++x)
      if (!Same(At(s, x, y), w.At(x, y))) Put(s, w, x, y, out, damaged);
    if (erase_from) {
      MoveTo(s, w, erase_from, y, out);
      Glyph blank{" ", false, false};
      Attributes(s.pen, 7, blank, out);
      out += caps_.el;
      for (int x = erase_from; x <= cols_; ++x) At(s, x, y) = Shown{' ', 7, on_black_, true};
    }
  }
  // The terminal's cells beside and below the window (it grew after the start) are on black too
  // where a clear does not paint the pen's background (no bce, as GNU screen's entry).
  if (clear_first && on_black_ && !caps_.bce && !caps_.clear.empty()) {
    Glyph blank{" ", false, false};
    for (int y = 1; y <= rows_; ++y) {
      int from = y <= rows ? cols + 1 : 1, to = cols_;
      // The last cell of all would scroll a terminal that wraps as soon as it is written.
      if (y == rows_ && caps_.am && !caps_.xenl) --to;
      if (from > to) continue;
      MoveTo(s, w, from, y, out);
      Attributes(s.pen, 7, blank, out);
      out.append(static_cast<std::size_t>(to - from + 1), ' ');
      for (int x = from; x <= to; ++x) At(s, x, y) = Shown{' ', 7, true, true};
      s.pen.x = s.pen.y = 0;  // after a row's last column: where the cursor is, is not sure
      s.pen.pending = false;
    }
  }
}

void Presenter::Reserve(int x0, int y0, int x1, int y1) {
  reserved_x0_ = x0;
  reserved_y0_ = y0;
  reserved_x1_ = x1;
  reserved_y1_ = y1;
}

bool Presenter::TakeDamaged() {
  const bool damaged = damaged_;
  damaged_ = false;
  return damaged;
}

void Presenter::Unknown(int x0, int y0, int x1, int y1) {
  for (int y = std::max(y0, 1); y <= std::min(y1, rows_); ++y) {
    for (int x = std::max(x0, 1); x <= std::min(x1, cols_); ++x) At(state_, x, y).known = false;
  }
}

void Presenter::Frame(const Window& w, std::string& out) {
  int rows = std::min(rows_, w.Rows());
  std::string bytes;
  State chosen = state_;
  bool shown_cursor = w.Y() <= rows && w.X() <= cols_;
  bool damaged = false;
  if (forgotten_) {
    Render(w, true, chosen, bytes, damaged);
  } else {
    Render(w, false, chosen, bytes, damaged);
    // Clearing first wins when most of the picture changed: try it when the changes are many
    // (and no picture inside the terminal would have to be drawn again).
    if (bytes.size() > 64 && reserved_x0_ > reserved_x1_) {
      State cleared = state_;
      std::string other;
      bool cleared_damaged = false;
      Render(w, true, cleared, other, cleared_damaged);
      if (other.size() < bytes.size()) {
        bytes.swap(other);
        chosen = std::move(cleared);
        damaged = cleared_damaged;
      }
    }
  }
  damaged_ = damaged_ || damaged;
  if (shown_cursor) {
    MoveTo(chosen, w, w.X(), w.Y(), bytes);
    if (cursor_hidden_ || !cursor_known_) bytes += caps_.cnorm;
  } else if (!cursor_hidden_ || !cursor_known_) {
    bytes += caps_.civis;
  }
  cursor_hidden_ = !shown_cursor;
  cursor_known_ = true;
  state_ = std::move(chosen);
  forgotten_ = false;
  out += bytes;
}

void Presenter::Replay(const Window& w, std::string& out) const {
  int last = w.Rows();
  while (last > 0 && w.Row(last).empty()) --last;
  Pen pen;
  // On a light terminal the whole picture is on black, its empty rows too. No line is wider than
  // the terminal, so none wraps (and a terminal that wraps at its last column gets one less).
  const int most = caps_.am && !caps_.xenl ? cols_ - 1 : cols_;
  for (int y = 1; y <= last; ++y) {
    std::string row = w.Row(y);
    int width = std::min(on_black_ ? w.Cols() : static_cast<int>(row.size()), most);
    for (int x = 1; x <= width; ++x) {
      const Cell& cell = w.At(x, y);
      const Glyph& g = glyphs_[cell.ch];
      Attributes(pen, cell.colour, g, out);
      out += g.bytes;
    }
    // Plain colours again before the line end, so that no line the terminal scrolls in takes
    // the black or a colour.
    if (pen.known) ResetPen(pen, out);
    pen = Pen{};
    out += "\r\n";
  }
}

}  // namespace con
