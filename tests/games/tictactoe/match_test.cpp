// Whole matches through the scripted console, with the board checked on the drawing surface.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "games/tictactoe/tictactoe.h"
#include "graphics/graph.h"
#include "tests/support/harness.h"

namespace {

std::string Field(const std::string& text, int width) {
  return std::string(width - text.size(), ' ') + text;
}

// Where the board's numbers and signs belong, cell 1 first.
constexpr std::pair<int, int> kNumberAt[] = {{420, 100}, {522, 100}, {622, 100},
                                             {420, 202}, {522, 202}, {622, 202},
                                             {420, 302}, {522, 302}, {622, 302}};
constexpr std::pair<int, int> kSignAt[] = {{460, 140}, {560, 140}, {660, 140},
                                           {460, 240}, {560, 240}, {660, 240},
                                           {460, 340}, {560, 340}, {660, 340}};

struct Picture {
  int width = 0, height = 0;
  std::vector<int> pixels;
  int At(int x, int y) const { return pixels[y * width + x]; }
};

Picture Capture() {
  Picture p{graph::Width(), graph::Height(), {}};
  p.pixels.reserve(static_cast<std::size_t>(p.width) * p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) p.pixels.push_back(graph::PixelAt(x, y));
  return p;
}

struct Move {
  int cell;
  char sign;
};

// A pixel of each digit's glyph (size 2, from the number's top-left corner) and one left blank in
// it: together they tell the nine digits apart.
struct Probe {
  int on_x, on_y, off_x, off_y;
};
constexpr Probe kDigit[] = {{5, 3, 3, 5}, {13, 5, 5, 7}, {5, 7, 1, 5}, {7, 1, 7, 7}, {1, 1, 11, 3},
                            {5, 1, 3, 1}, {1, 1, 1, 5},  {1, 9, 5, 3}, {1, 5, 1, 11}};
// The glyphs' 8 x 8 cells leave their last row and column blank: a number takes 14 x 14 pixels
// of its 16 x 16, a sign 28 x 28 of its 32 x 32, from the top-left corner.
constexpr int kNumberSize = 14, kSignSize = 28;

bool OnGridLine(int x, int y) {
  return ((x == 520 || x == 620) && y >= 100 && y <= 400) ||
         ((y == 200 || y == 300) && x >= 420 && x <= 720);
}

bool InBox(int x, int y, std::pair<int, int> corner, int size) {
  return x >= corner.first && x < corner.first + size && y >= corner.second &&
         y < corner.second + size;
}

// What is wrong with the board after `moves`, the sign colours drawn from a generator seeded like
// the match's; "" when nothing. Read off fixed pixels: the four grid lines whole, each number
// told by its probe, each sign by its corner, sides and centre, every pixel of a number or a sign
// in its colour, and nothing set elsewhere.
std::string BoardFaults(const Picture& board, const std::vector<Move>& moves, std::uint32_t seed) {
  std::string faults;
  auto fault = [&](const std::string& what, int x, int y) {
    if (faults.size() < 400)
      faults += what + " at " + std::to_string(x) + "," + std::to_string(y) + "; ";
  };
  char sign[10] = {};
  int colour[10] = {};
  con::RandSeed(seed);
  for (Move m : moves) {
    sign[m.cell] = m.sign;
    colour[m.cell] = static_cast<int>(con::Random(15)) + 1;
  }
  for (int y = 0; y < board.height; ++y) {
    for (int x = 0; x < board.width; ++x) {
      const int got = board.At(x, y);
      int want = OnGridLine(x, y) ? 15 : 0;  // the colour of the piece the pixel belongs to
      bool piece = OnGridLine(x, y);
      for (int cell = 1; cell <= 9; ++cell) {
        if (InBox(x, y, kNumberAt[cell - 1], kNumberSize)) {
          piece = true;
          want = 15;
        }
        if (sign[cell] && InBox(x, y, kSignAt[cell - 1], kSignSize)) {
          piece = true;
          want = colour[cell];
        }
      }
      if (OnGridLine(x, y) && got != 15) fault("a gap in the grid", x, y);
      if (!piece && got != 0) fault("a stray pixel", x, y);
      if (piece && !OnGridLine(x, y) && got != 0 && got != want)
        fault("colour " + std::to_string(got) + ", not " + std::to_string(want), x, y);
    }
  }
  for (int cell = 1; cell <= 9; ++cell) {
    const auto [nx, ny] = kNumberAt[cell - 1];
    const Probe& p = kDigit[cell - 1];
    if (board.At(nx + p.on_x, ny + p.on_y) == 0 || board.At(nx + p.off_x, ny + p.off_y) != 0)
      fault("not the number " + std::to_string(cell), nx, ny);
    const auto [sx, sy] = kSignAt[cell - 1];
    // An "X" fills its corners and its centre, an "O" its sides but not its corners or centre.
    auto on = [&](int dx, int dy) { return board.At(sx + dx, sy + dy) != 0; };
    if (sign[cell] == 'X' && !(on(0, 0) && on(27, 27) && on(14, 14) && !on(0, 14)))
      fault("not an X", sx, sy);
    if (sign[cell] == 'O' && !(!on(0, 0) && on(0, 4) && on(4, 0) && on(27, 14) && !on(14, 14)))
      fault("not an O", sx, sy);
  }
  return faults;
}

// The accepted moves of a script: player 1 ('X') and player 2 ('O') alternately.
std::vector<Move> Alternate(const std::vector<int>& cells) {
  std::vector<Move> moves;
  for (std::size_t i = 0; i < cells.size(); ++i) moves.push_back({cells[i], i % 2 ? 'O' : 'X'});
  return moves;
}

constexpr std::uint32_t kSeed = 2024;

class Match : public ::testing::Test {
 protected:
  void SetUp() override {
    graph::UseWindow(false);
    Script(25);
  }
  void TearDown() override { CloseGraph(); }
  void Script(int rows) {
    s = &con::InstallScript(80, rows);
    con::TextColor(15);  // as the sign choice leaves it
    con::RandSeed(kSeed);
  }
  // Types `lines`, then `last` as the line that ends the match. The console and the board are
  // captured just before that last line is typed.
  int Play(const std::vector<std::string>& lines, const std::string& last = "") {
    for (const std::string& line : lines) s->Line(line);
    s->Line(last);
    const std::size_t last_keys = last.size() + 1;
    s->on_key = [&, last_keys](const con::Window& w) {
      if (s->KeysLeft() == last_keys && board.pixels.empty()) {
        screen = w;
        board = Capture();
      }
    };
    return test::Run([&] { POZICIJA_ZNAKA_U_POLJU(A, B); });
  }
  std::string RowAtEnd(int y) const { return screen.Row(y); }

  con::ScriptBackend* s = nullptr;
  char A = 'X', B = 'O';
  con::Window screen;
  Picture board;
};

std::vector<std::string> Lines(const std::vector<int>& cells) {
  std::vector<std::string> lines;
  for (int cell : cells) lines.push_back(std::to_string(cell));
  return lines;
}

TEST_F(Match, EndsAtTheVerdictWithTheBoardDrawnThenEnterClosesAndClears) {
  struct Case {
    const char* name;
    std::vector<int> cells;
    std::vector<std::string> verdict;  // the rows after the last move
  };
  const std::string win1 = Field(" Igrac 1 je pobjedio", 45);
  const std::string lose2 = Field(" Igrac 2 je luzerrrrr!!!", 49);
  const std::string win2 = Field(" Igrac 2 je pobijedio", 45);
  const std::string lose1 = Field(" Igrac 1 je luzerrrrr!!!", 49);
  const std::string draw = Field(" Izjednaceno! Oboje ste losiii !!!", 50);
  const Case cases[] = {
      {"player 1, top row", {1, 4, 2, 5, 3}, {"", win1, "", lose2}},
      {"player 2, diagonal, sixth sign", {1, 3, 2, 5, 4, 7}, {"", win2, "", lose1}},
      {"player 1 with the ninth sign", {1, 2, 3, 4, 6, 5, 8, 7, 9}, {"", win1, "", lose2}},
      {"draw", {1, 2, 3, 5, 4, 6, 8, 7, 9}, {"", draw}},
  };
  for (const Case& c : cases) {
    Script(25);
    board = {};
    ASSERT_EQ(Play(Lines(c.cells), "ok"), 0) << c.name;
    EXPECT_EQ(s->KeysLeft(), 0u) << c.name << ": no further turn after the verdict";
    int y = 3 + 2 * static_cast<int>(c.cells.size());  // header, then two rows a turn
    for (std::size_t i = 0; i < c.verdict.size(); ++i)
      EXPECT_EQ(RowAtEnd(y + static_cast<int>(i)), c.verdict[i]) << c.name << " row " << y + i;
    EXPECT_EQ(RowAtEnd(y + static_cast<int>(c.verdict.size())), "") << c.name;
    EXPECT_EQ(screen.At(30, y + 1).colour, 15) << c.name;
    EXPECT_EQ(BoardFaults(board, Alternate(c.cells), kSeed), "") << c.name;
    EXPECT_FALSE(graph::IsOpen()) << c.name;
    EXPECT_EQ(test::ScreenText(), "") << c.name;
    EXPECT_EQ(s->waits, std::vector<int>{}) << c.name;
  }
}

TEST_F(Match, TheConsoleDialogueRowByRowInItsColours) {
  ASSERT_EQ(Play(Lines({5, 1, 9, 3, 8, 2})), 0);
  const std::string p1 = Field(" Prvi igrac: ", 42), p2 = Field(" Drugi igrac: ", 43);
  const std::vector<std::string> rows = {"", Field(" Unosite pozicije od 1 do 9", 49),
                                         "", p1 + "5",
                                         "", p2 + "1",
                                         "", p1 + "9",
                                         "", p2 + "3",
                                         "", p1 + "8",
                                         "", p2 + "2",
                                         "", Field(" Igrac 2 je pobijedio", 45),
                                         "", Field(" Igrac 1 je luzerrrrr!!!", 49),
                                         ""};
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(RowAtEnd(static_cast<int>(i) + 1), rows[i]) << "row " << i + 1;
  EXPECT_EQ(screen.At(24, 2).colour, 15);
  for (int y : {4, 8, 12}) {
    EXPECT_EQ(screen.At(31, y).colour, 14) << "row " << y;
    EXPECT_EQ(screen.At(43, y).colour, 14) << "typed number, row " << y;
  }
  for (int y : {6, 10, 14}) {
    EXPECT_EQ(screen.At(31, y).colour, 12) << "row " << y;
    EXPECT_EQ(screen.At(44, y).colour, 12) << "typed number, row " << y;
  }
  EXPECT_EQ(screen.At(26, 16).colour, 15);
  EXPECT_EQ(screen.At(26, 18).colour, 15);
}

TEST_F(Match, TheBoardIsReadyBeforeTheFirstPrompt) {
  bool checked = false;
  s->on_key = [&](const con::Window&) {
    if (checked) return;
    checked = true;
    EXPECT_TRUE(graph::IsOpen());
    EXPECT_EQ(graph::PixelAt(520, 100), 15);
    EXPECT_EQ(graph::PixelAt(720, 300), 15);
    EXPECT_EQ(graph::PixelAt(420, 250), 0) << "no outer frame";
    EXPECT_EQ(graph::PixelAt(521, 150), 0);
    EXPECT_EQ(test::Row(4), Field(" Prvi igrac:", 41));
    EXPECT_EQ(con::WhereX(), 43);
  };
  EXPECT_EQ(test::Run([&] { POZICIJA_ZNAKA_U_POLJU(A, B); }), con::kReadFault);
  EXPECT_TRUE(checked);
}

TEST_F(Match, PlayerOneWithOMovesFirstAndSignsFollowTheChoice) {
  A = 'O', B = 'X';
  ASSERT_EQ(Play(Lines({1, 4, 2, 5, 3})), 0);
  std::vector<Move> moves = {{1, 'O'}, {4, 'X'}, {2, 'O'}, {5, 'X'}, {3, 'O'}};
  EXPECT_EQ(BoardFaults(board, moves, kSeed), "");
  EXPECT_EQ(RowAtEnd(14), Field(" Igrac 1 je pobjedio", 45));
}

TEST_F(Match, RefusedEntriesKeepThePlayerAndTheMoveCount) {
  Script(60);  // tall enough that nothing scrolls
  // A draw game, with refusals on the way: the opponent's cell, out of range, the own cell.
  ASSERT_EQ(Play({"1", "1", "12", "0", "2", "1", "3", "5", "-4", "10", "2147483647", "4", "4", "6",
                  "8", "7", "9"}),
            0);
  EXPECT_EQ(BoardFaults(board, Alternate({1, 2, 3, 5, 4, 6, 8, 7, 9}), kSeed), "")
      << "refusals draw nothing and take no colour";
  const std::string p1 = Field(" Prvi igrac: ", 42), p2 = Field(" Drugi igrac: ", 43);
  const std::string used = Field(" Unijeli ste iskoristenu poziciju", 55);
  const std::vector<std::string> rows = {
      p1 + "1",          "", p2 + "1", "", used,      "", p2 + "12", "",
      p2 + "0",          "", p2 + "2", "", p1 + "1",  "", used,      "",
      p1 + "3",          "", p2 + "5", "", p1 + "-4", "", p1 + "10", "",
      p1 + "2147483647", "", p1 + "4", "", p2 + "4",  "", used,      "",
      p2 + "6"};
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(RowAtEnd(static_cast<int>(i) + 4), rows[i]) << "row " << i + 4;
  EXPECT_EQ(screen.At(24, 8).colour, 15);
  EXPECT_EQ(RowAtEnd(44), Field(" Izjednaceno! Oboje ste losiii !!!", 50));
}

TEST_F(Match, TheNumberSkipsBlanksAndEmptyLinesAndDropsTheRestOfItsLine) {
  // "2 3" places 2 only: were the 3 kept, player 2 would take it.
  ASSERT_EQ(Play({"   1", "", "", "  4  ", "2 3", "5", "3"}), 0);
  EXPECT_EQ(BoardFaults(board, Alternate({1, 4, 2, 5, 3}), kSeed), "");
  EXPECT_EQ(RowAtEnd(4), Field(" Prvi igrac: ", 42) + "   1");
  EXPECT_EQ(RowAtEnd(6), Field(" Drugi igrac: ", 43) + "  4");  // typed over the empty lines' place
}

// Thirty empty lines (Enter alone, or blanks) at a cell prompt: each asks the same player again
// where the prompt was, the cursor back after it, the screen as it was. Where the prompt stands on
// the last row, the first Enter scrolls the window once, as any line end there does, and the
// prompt goes on a row higher; no further one moves anything.
TEST_F(Match, EmptyLinesAskAgainWhereThePromptWas) {
  struct Case {
    const char* name;
    int refusals;       // numbers out of range typed first, two rows each
    std::string empty;  // the empty line typed thirty times
    int prompt_row;     // where player 1's prompt is asked again
  } cases[] = {
      {"Enter alone", 0, "", 4},
      {"blanks", 0, "   ", 4},
      {"a row of blanks", 0, std::string(100, ' '), 4},
      {"Enter on the last row", 21, "", 24},
      {"blanks on the last row", 21, "  ", 24},
  };
  const std::string p1 = Field(" Prvi igrac:", 41);  // as a row shows it, blanks after it dropped
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Script(25);
    board = {};
    std::vector<std::string> lines(static_cast<std::size_t>(c.refusals), "0");
    lines.insert(lines.end(), 30, c.empty);
    const std::vector<std::string> moves = Lines({1, 4, 2, 5, 3});
    lines.insert(lines.end(), moves.begin(), moves.end() - 1);
    // The screen and the cursor at the first key of each empty line after the first, and at
    // the first key of the number that follows them.
    std::vector<std::string> screens;
    std::size_t line_keys = 0;
    for (int i = 0; i < c.refusals; ++i) line_keys += 2;
    const std::size_t first = line_keys + c.empty.size() + 1;
    const std::size_t last = line_keys + 30 * (c.empty.size() + 1);
    for (const std::string& line : lines) s->Line(line);
    s->Line(moves.back()).Line("");  // the winning move, and Enter after the verdict
    const std::size_t total = s->KeysLeft();
    s->on_key = [&](const con::Window& w) {
      const std::size_t at = total - s->KeysLeft();
      if (at >= first && at <= last && (at - line_keys) % (c.empty.size() + 1) == 0) {
        std::string shot;
        for (int y = 1; y <= w.Rows(); ++y) shot += w.Row(y) + "\n";
        screens.push_back(shot + std::to_string(w.X()) + "," + std::to_string(w.Y()));
      }
      if (at + 1 == total) board = Capture();  // at the verdict
    };
    ASSERT_EQ(test::Run([&] { POZICIJA_ZNAKA_U_POLJU(A, B); }), 0);
    ASSERT_EQ(screens.size(), 30u);
    for (std::size_t i = 1; i < screens.size(); ++i)
      EXPECT_EQ(screens[i], screens[0]) << "the screen at empty line " << i + 2;
    EXPECT_NE(screens[0].find(p1 + "\n"), std::string::npos) << screens[0];
    EXPECT_EQ(screens[0].substr(screens[0].rfind('\n') + 1), "43," + std::to_string(c.prompt_row));
    if (c.refusals == 0) {
      EXPECT_EQ(screens[0].substr(0, screens[0].find(p1)),
                "\n" + Field(" Unosite pozicije od 1 do 9", 49) + "\n\n")
          << "the heading stays";
    }
    EXPECT_EQ(BoardFaults(board, Alternate({1, 4, 2, 5, 3}), kSeed), "");
  }
}

TEST_F(Match, ALineThatIsNoWholeNumberIsAskedAgainAsANumberOutOfRange) {
  Script(60);  // tall enough that nothing scrolls
  // Each typo refused silently, the same player asked again; the match ends with its verdict.
  const std::vector<std::string> typos = {"abc",        "5x", "x 5", "99999999999",
                                          "2147483648", "-",  "+-5"};
  std::vector<std::string> lines = {typos[0], "1", typos[1], typos[2], "4", typos[3]};
  lines.insert(lines.end(), {"2", typos[4], typos[5], "5", typos[6], "3"});
  ASSERT_EQ(Play(lines), 0);
  EXPECT_EQ(BoardFaults(board, Alternate({1, 4, 2, 5, 3}), kSeed), "")
      << "typos draw nothing and take no colour";
  const std::string p1 = Field(" Prvi igrac: ", 42), p2 = Field(" Drugi igrac: ", 43);
  const std::vector<std::string> rows = {
      p1 + "abc", "", p1 + "1",           "", p2 + "5x",  "", p2 + "x 5",        "",
      p2 + "4",   "", p1 + "99999999999", "", p1 + "2",   "", p2 + "2147483648", "",
      p2 + "-",   "", p2 + "5",           "", p1 + "+-5", "", p1 + "3"};
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(RowAtEnd(static_cast<int>(i) + 4), rows[i]) << "row " << i + 4;
  EXPECT_EQ(RowAtEnd(28), Field(" Igrac 1 je pobjedio", 45));
}

TEST_F(Match, TheConsoleScrollsInALongMatch) {
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back("0");  // forty rows of silent refusals
  for (int cell : {1, 4, 2, 5, 3}) lines.push_back(std::to_string(cell));
  ASSERT_EQ(Play(lines), 0);
  EXPECT_EQ(RowAtEnd(22), Field(" Igrac 1 je pobjedio", 45));
  EXPECT_EQ(RowAtEnd(24), Field(" Igrac 2 je luzerrrrr!!!", 49));
}

}  // namespace
