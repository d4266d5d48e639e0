// The Sokoban play loop through the scripted console: help, drawing, redraw, level changes,
// restart, help key, quit, arrow keys, cheat words and the win.
#include "games/sokoban/sokoban.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/games/sokoban/fixture.h"
#include "tests/support/harness.h"

namespace {

const std::vector<std::string> kOnePush = {"#####", "#o*+#", "#####"};  // solved by "d"

// The screen as it stood when a key was about to be read.
struct Shot {
  std::vector<std::string> rows;  // rows[y] is screen row y, trailing blanks dropped
  int x, y;
  int keys_read;
  std::string Row(int row) const { return rows.at(static_cast<std::size_t>(row)); }
};

class SokobanGameTest : public ::testing::Test {
 protected:
  SokobanGameTest() : script(con::InstallScript(80, 25)) {
    data.File("help.txt", "Help #x+\n*oO.\n");
    script.on_key = [this](const con::Window& w) {
      Shot shot{{""}, w.X(), w.Y(), script.keys_read};
      for (int y = 1; y <= w.Rows(); ++y) shot.rows.push_back(w.Row(y));
      shots.push_back(shot);
    };
  }
  int Play() {
    return test::Run([] { SOKOBAN(); });
  }
  void SameLevels(int count, const std::vector<std::string>& rows) {
    for (int n = 1; n <= count; ++n) data.Level(n, rows);
  }

  sokoban_test::DataFolder data;
  con::ScriptBackend& script;
  std::vector<Shot> shots;
};

TEST_F(SokobanGameTest, HelpInWhiteThenLevelOne) {
  data.Level(1, kOnePush);
  script.Keys("x");
  EXPECT_EQ(Play(), 100);  // the keys ran out in the first turn
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].Row(1), "Help \xDB\xB0\xB2");
  EXPECT_EQ(shots[0].Row(2), "*oO.");
  EXPECT_EQ(shots[1].Row(1), "Level: 1");
  EXPECT_EQ(shots[1].Row(2), "\xDB\x01\xB0\x04\xDB");
  EXPECT_EQ(shots[1].Row(3), "\xDB\xDB\xDB\xDB\xDB");
  EXPECT_EQ(shots[1].x, 1);
  EXPECT_EQ(shots[1].y, 4);
  EXPECT_EQ(test::ColourAt(2, 2), 15);
  EXPECT_EQ(test::ColourAt(1, 1), 15);
}

TEST_F(SokobanGameTest, NineCellsAreRedrawnAtTheirOwnColumns) {
  // Each "?" draws nothing, so the whole-board drawing shifts the rest of its row left.
  data.Level(1, {"########", "#?.*...#", "#?.o..+#", "#?.+...#", "##?+####", "        "});
  script.Keys("x").Keys(std::string(1, '\0')).Keys("d");
  Play();
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[1].Row(2), "\xDB \xB0   \xDB");
  EXPECT_EQ(shots[1].Row(3), "\xDB \x01  \x04\xDB");
  EXPECT_EQ(shots[1].Row(4), "\xDB \x04   \xDB");
  EXPECT_EQ(shots[1].Row(5), "\xDB\xDB\x04\xDB\xDB\xDB\xDB");
  // A key that moves nothing still redraws the nine cells; the rest stays as drawn.
  EXPECT_EQ(shots[2].Row(2), "\xDB \xB0\xB0  \xDB");
  EXPECT_EQ(shots[2].Row(3), "\xDB  \x01  \xDB");
  EXPECT_EQ(shots[2].Row(4), "\xDB \x04\x04  \xDB");
  EXPECT_EQ(shots[2].Row(5), "\xDB\xDB\x04\x04\xDB\xDB\xDB");
  EXPECT_EQ(shots[2].y, 7);
  EXPECT_EQ(shots[3].Row(3), "\xDB   \x01 \xDB");
}

TEST_F(SokobanGameTest, APlayerInTheGridCornerGetsOnlyItsInGridNeighbours) {
  con::ScriptBackend& big = con::InstallScript(101, 103);
  std::vector<std::string> rows(100, std::string(100, '.'));
  rows[0][0] = '*';
  rows[99][99] = 'o';
  data.Level(1, rows);
  big.Keys("xdsw");
  EXPECT_EQ(test::Run([] { SOKOBAN(); }), 100);
  EXPECT_EQ(test::ByteAt(100, 100), ' ');
  EXPECT_EQ(test::ByteAt(100, 99), 0x01);
  EXPECT_EQ(test::ByteAt(101, 100), ' ');  // column 101 lies outside the grid
  // Rows 101 and 102 lie outside the grid: nothing may be drawn there.
  EXPECT_EQ(test::Row(102), "");
  EXPECT_EQ(test::Row(101), "");
}

TEST_F(SokobanGameTest, ASolvedLevelLoadsTheNextWithNoKeyBetween) {
  data.Level(1, kOnePush);
  data.Level(2, {"######", "#o.*+#", "######"});
  script.Keys("xd");
  Play();
  ASSERT_EQ(shots.size(), 3u);
  EXPECT_EQ(shots[2].keys_read, 2);
  EXPECT_EQ(shots[2].Row(1), "Level: 2");
  EXPECT_EQ(shots[2].Row(2), "\xDB\x01 \xB0\x04\xDB");
}

TEST_F(SokobanGameTest, ALevelWithNoLooseBoxIsSolvedByItsFirstTurn) {
  for (const char* key : {"x", "r", "\x01"}) {
    SCOPED_TRACE(key);
    shots.clear();
    data.Level(1, {"#####", "#o+x#", "#####"});
    data.Level(2, kOnePush);
    script.Keys("x").Keys(key);
    Play();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[2].Row(1), "Level: 2");
  }
}

TEST_F(SokobanGameTest, RestartBringsBackTheBoxesAndThePlayer) {
  SameLevels(2, {"#######", "#o*..+#", "#######"});
  script.Keys("xddR");
  Play();
  ASSERT_EQ(shots.size(), 5u);
  EXPECT_EQ(shots[3].Row(2), "\xDB  \x01\xB0\x04\xDB");
  EXPECT_EQ(shots[4].Row(1), "Level: 1");
  EXPECT_EQ(shots[4].Row(2), "\xDB\x01\xB0  \x04\xDB");
}

// Undo takes back the last move again and again to the level's start, where it does nothing; the
// cells the move changed are drawn back. Restart and a solved level leave nothing to take back.
TEST_F(SokobanGameTest, UndoTakesBackMovesToTheLevelsStart) {
  data.Level(1, {"#######", "#o.*.+#", "#######"});
  data.Level(2, kOnePush);
  // A step, a push, into the wall (no move), then four undos; a step and a push again, a restart
  // and an undo; then the level solved by a push onto its goal, and an undo on level 2.
  script.Keys("x").Keys("dd").Keys("w").Keys("uuuU").Keys("dd").Keys("ru").Keys("ddd").Keys("u");
  Play();
  const std::string start = "\xDB\x01 \xB0 \x04\xDB";
  const std::string pushed = "\xDB  \x01\xB0\x04\xDB";
  ASSERT_EQ(shots.size(), 17u);
  EXPECT_EQ(shots[1].Row(2), start);
  EXPECT_EQ(shots[3].Row(2), pushed);
  EXPECT_EQ(shots[4].Row(2), pushed);                    // into the wall: nothing to take back
  EXPECT_EQ(shots[5].Row(2), "\xDB \x01\xB0 \x04\xDB");  // the push taken back, box and player
  EXPECT_EQ(shots[6].Row(2), start);                     // the step taken back
  EXPECT_EQ(shots[7].Row(2), start);                     // at the start: nothing
  EXPECT_EQ(shots[8].Row(2), start);
  EXPECT_EQ(shots[10].Row(2), pushed);
  EXPECT_EQ(shots[11].Row(2), start);  // restarted
  EXPECT_EQ(shots[12].Row(2), start);  // and nothing of before the restart to take back
  EXPECT_EQ(shots[15].Row(1), "Level: 2");
  EXPECT_EQ(shots[16].Row(1), "Level: 2");
  EXPECT_EQ(shots[16].Row(2), "\xDB\x01\xB0\x04\xDB");  // the solved level is not undone into
  EXPECT_EQ(shots[16].y, 4);
}

// A help line longer than a text line's 255 characters is written whole, its last glyph too.
TEST_F(SokobanGameTest, AHelpLineOfAnyLengthIsWrittenWhole) {
  data.File("help.txt", std::string(299, '.') + "x\nend\n");
  data.Level(1, kOnePush);
  script.Keys("x");
  Play();
  ASSERT_FALSE(shots.empty());
  EXPECT_EQ(shots[0].Row(1), std::string(80, '.'));
  EXPECT_EQ(shots[0].Row(3), std::string(80, '.'));
  EXPECT_EQ(shots[0].Row(4), std::string(59, '.') + "\xB0");
  EXPECT_EQ(shots[0].Row(5), "end");
}

TEST_F(SokobanGameTest, TheHelpKeyShowsHelpAndLeavesTheBoardLightGrey) {
  data.Level(1, {"#####", "#.*+#", "#o..#", "#####"});
  script.Keys("xhyH");
  Play();
  ASSERT_EQ(shots.size(), 5u);
  EXPECT_EQ(shots[2].Row(1), "Help \xDB\xB0\xB2");
  EXPECT_EQ(shots[3].Row(1), "Level: 1");
  EXPECT_EQ(shots[3].Row(3), "\xDB\x01  \xDB");
  EXPECT_EQ(test::ColourAt(1, 1), 7);  // the level line
  EXPECT_EQ(test::ColourAt(3, 2), 7);  // the board
  // A capital H is a move, up.
  EXPECT_EQ(shots[4].Row(2), "\xDB\x01\xB0\x04\xDB");
}

TEST_F(SokobanGameTest, HelpDuringPlayIsShownInWhite) {
  data.Level(1, kOnePush);
  script.Keys("xh");
  script.on_key = [&](const con::Window& w) {
    if (script.keys_read == 2) {
      EXPECT_EQ(w.Row(1), "Help \xDB\xB0\xB2");
      EXPECT_EQ(w.At(1, 1).colour, 15);
    }
  };
  EXPECT_EQ(Play(), 100);
}

TEST_F(SokobanGameTest, OnlySmallLettersKmpAndOthersDoNothing) {
  const std::vector<std::string> level = {"#####", "#.*+#", "#.o.#", "#...#", "#####"};
  data.Level(1, level);
  script.Keys("xkmp?\x1b");
  Play();
  ASSERT_EQ(shots.size(), 7u);
  for (std::size_t i = 2; i < shots.size(); ++i) EXPECT_EQ(shots[i].rows, shots[1].rows) << i;
}

TEST_F(SokobanGameTest, ArrowKeysMakeTwoTurnsAndAHelpClosingArrowMovesAtOnce) {
  data.Level(1, {"######", "#o..+#", "#....#", "#*...#", "######"});
  script.Extended(77);  // closes the help; its second code is the first turn's key
  script.Extended(80).Keys("h").Extended(75);
  Play();
  ASSERT_EQ(shots.size(), 5u);
  EXPECT_EQ(shots[1].Row(2), "\xDB \x01 \x04\xDB");
  EXPECT_EQ(shots[2].Row(3), "\xDB \x01  \xDB");
  EXPECT_EQ(shots[3].Row(1), "Help \xDB\xB0\xB2");
  EXPECT_EQ(test::Row(3), "\xDB\x01   \xDB");
}

TEST_F(SokobanGameTest, QuitReturnsAtOnceAndTheNextGameStartsOver) {
  SameLevels(2, kOnePush);
  script.Keys("xdq");
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(test::ScreenText(), "");
  EXPECT_EQ(shots.back().Row(1), "Level: 2");
  shots.clear();
  script.Keys("xQ");
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(test::ScreenText(), "");
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].Row(1), "Help \xDB\xB0\xB2");
  EXPECT_EQ(shots[1].Row(1), "Level: 1");
}

TEST_F(SokobanGameTest, CheatWordsChangeTheLevel) {
  constexpr int kWin = 0;
  const struct {
    int on_level;
    const char* word;
    int next;  // the level of the next turn, or kWin
  } cases[] = {
      {3, "zup", 4},           {3, "ZuP", 4},     {25, "zup", kWin}, {3, " zup", 3},
      {3, "bluvotanek", kWin}, {3, "Y##", kWin},  {1, "y##", kWin},  {3, "tesd", 1},
      {3, "vob", 2},           {2, "vob", 1},     {1, "vob", 1},     {3, "fidrun", 3},
      {3, "wune", 3},          {3, "trimbel", 3}, {3, "", 3},        {3, "nope", 3},
  };
  SameLevels(25, kOnePush);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.on_level) + " " + c.word);
    shots.clear();
    script.Keys("x").Keys(std::string(static_cast<std::size_t>(c.on_level - 1), 'd'));
    script.Keys("C").Line(c.word).Keys("k");
    EXPECT_EQ(Play(), c.next == kWin ? 0 : 100);
    const Shot& last = shots.back();  // the key after the cheat
    if (c.next == kWin) {
      EXPECT_EQ(last.Row(4), "BRAVO!!! POBJEDIO SI!");
      EXPECT_EQ(test::ScreenText(), "");
    } else {
      EXPECT_EQ(last.Row(1), "Level: " + std::to_string(c.next));
      EXPECT_EQ(last.y, 4);
    }
  }
}

TEST_F(SokobanGameTest, TrimbelHasThisGamesOwnAnswer) {
  data.Level(1, kOnePush);
  std::vector<std::string> at_wait;
  script.on_wait = [&](int, const con::Window& w) { at_wait.push_back(w.Row(4)); };
  script.Keys("xc").Line("TRIMBEL").Keys("k");
  Play();
  EXPECT_EQ(script.waits, (std::vector<int>{1000, 1000}));
  EXPECT_EQ(at_wait, (std::vector<std::string>{"Cheat accepted!", "And nothing happens."}));
  EXPECT_EQ(shots.back().Row(4), "");
  EXPECT_EQ(shots.back().Row(1), "Level: 1");
}

TEST_F(SokobanGameTest, SolvingLevel25Wins) {
  SameLevels(25, kOnePush);
  script.Keys("x").Keys(std::string(25, 'd')).Keys("k");
  EXPECT_EQ(Play(), 0);
  ASSERT_EQ(shots.size(), 27u);
  const Shot& win = shots.back();
  // The solving move's redraw reached row 1; no level line follows it before the message.
  EXPECT_EQ(win.Row(1), "L\xDBvel: 25");
  EXPECT_EQ(win.Row(2), "\xDB \x01\xB2\xDB");
  EXPECT_EQ(win.Row(4), "BRAVO!!! POBJEDIO SI!");
  EXPECT_EQ(win.y, 5);
  EXPECT_EQ(test::ScreenText(), "");
}

TEST_F(SokobanGameTest, ALevelWithoutAPlayerMovesNothing) {
  data.Level(1, {"#####", "#.*+#", "#####"});
  script.Keys("xdaw");
  Play();
  ASSERT_EQ(shots.size(), 5u);
  for (std::size_t i = 2; i < 5; ++i) EXPECT_EQ(shots[i].rows, shots[1].rows) << i;
}

TEST_F(SokobanGameTest, MissingFilesEndTheProgram) {
  script.Keys("x");
  EXPECT_EQ(Play(), 2);  // no level file
  std::filesystem::remove("sokoban/help.txt");
  data.Level(1, kOnePush);
  shots.clear();
  EXPECT_EQ(Play(), 2);
  EXPECT_TRUE(shots.empty());  // it failed before reading any key
}

}  // namespace
