// Labirint played through the scripted console: the help screen, moves, diamonds and levels,
// help, restart, quit, the cheat words' effects, victory, and levels that break the rules.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/script.h"
#include "console/textfile.h"
#include "games/labyrinth/labyrinth.h"
#include "tests/games/labyrinth/fixture.h"
#include "tests/support/harness.h"

namespace {

using labtest::DataDir;
using labtest::Player;

// A map row as the screen shows it (trailing blanks dropped).
std::string Shown(const std::string& map_row) {
  std::string row;
  for (char ch : map_row) {
    switch (ch) {
      case '#':
        row += '\xDB';
        break;
      case 'o':
        row += '\x01';
        break;
      case '+':
        row += '\x04';
        break;
      case '.':
      case ' ':
        row += ' ';
        break;
      default:
        break;  // drawn as nothing at all
    }
  }
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

struct Snap {
  std::vector<std::string> rows;  // rows 1 .. 6
  int x, y;
};

class Labyrinth : public ::testing::Test {
 protected:
  Labyrinth() : s(con::InstallScript(80, 25)), player(s) {
    data.Standard();
    player.watch = [this](const con::Window& w) {
      Snap snap{{}, w.X(), w.Y()};
      for (int y = 1; y <= 6; ++y) snap.rows.push_back(w.Row(y));
      snaps.push_back(snap);
    };
  }
  int Play() {
    return test::Run([] { LABIRINT(); });
  }
  // The screen row as it stood before key number `key` (0-based) was taken.
  const std::string& RowAt(std::size_t key, int y) { return snaps.at(key).rows.at(y - 1); }

  DataDir data;
  con::ScriptBackend& s;
  Player player;
  std::vector<Snap> snaps;
};

TEST_F(Labyrinth, HelpScreenInWhiteThenItsKeyOnlyClosesIt) {
  data.Level(1, "#######\n#o..+.#\n#######\n");
  player.Keys("d");
  EXPECT_EQ(Play(), con::kReadFault);  // stopped when the keys ran out
  ASSERT_EQ(snaps.size(), 2u);
  EXPECT_EQ(RowAt(0, 1), "HELP SCREEN");
  EXPECT_EQ(RowAt(0, 2), "wall \xDB");
  EXPECT_EQ(snaps[0].y, 3);
  EXPECT_EQ(test::ColourAt(1, 1), 15);
  // The "d" closed the help screen and moved nobody.
  EXPECT_EQ(test::Row(1), " Level: 1   Health: 100");
  EXPECT_EQ(test::Row(2), Shown("#o..+.#"));
  EXPECT_EQ(test::Row(3), Shown("#######"));
  EXPECT_EQ(con::WhereX(), 1);
  EXPECT_EQ(con::WhereY(), 4);
  EXPECT_EQ(test::ColourAt(2, 2), 15);
}

TEST_F(Labyrinth, MainPathCollectsTheDiamondsAndLoadsTheNextLevel) {
  data.Level(1, "#######\n#o.+.+#\n#######\n");
  data.Level(2, "######\n#+..o#\n######\n");
  player.Keys("x").Keys("dddd").Keys("x");
  Play();
  ASSERT_EQ(snaps.size(), 7u);
  const char* want[] = {"#o.+.+#", "#.o+.+#", "#..o.+#", "#...o+#", "#....o#"};
  for (std::size_t turn = 0; turn < 5; ++turn) {
    EXPECT_EQ(RowAt(turn + 1, 1), " Level: " + std::string(turn < 4 ? "1" : "2") + "   Health: 100")
        << turn;
    if (turn < 4) {
      EXPECT_EQ(RowAt(turn + 1, 2), Shown(want[turn])) << turn;
    }
    EXPECT_EQ(snaps[turn + 1].x, 1);
    EXPECT_EQ(snaps[turn + 1].y, 4);
  }
  // The last diamond set the load flag: the next turn brought level 2.
  EXPECT_EQ(RowAt(5, 2), Shown("#+..o#"));
}

TEST_F(Labyrinth, KeysAfterTranslation) {
  const std::string start[] = {"######", "#....#", "#.o..#", "#...+#", "######"};
  struct Case {
    int key;  // an extended key's code is sent as an arrow
    bool arrow;
    std::string row2, row3, row4;
  } cases[] = {
      {'w', false, "#.o..#", "#....#", "#...+#"}, {'W', false, "#.o..#", "#....#", "#...+#"},
      {'H', false, "#.o..#", "#....#", "#...+#"}, {72, true, "#.o..#", "#....#", "#...+#"},
      {'s', false, "#....#", "#....#", "#.o.+#"}, {'S', false, "#....#", "#....#", "#.o.+#"},
      {'P', false, "#....#", "#....#", "#.o.+#"}, {80, true, "#....#", "#....#", "#.o.+#"},
      {'a', false, "#....#", "#o...#", "#...+#"}, {'A', false, "#....#", "#o...#", "#...+#"},
      {'K', false, "#....#", "#o...#", "#...+#"}, {75, true, "#....#", "#o...#", "#...+#"},
      {'d', false, "#....#", "#..o.#", "#...+#"}, {'D', false, "#....#", "#..o.#", "#...+#"},
      {'M', false, "#....#", "#..o.#", "#...+#"}, {77, true, "#....#", "#..o.#", "#...+#"},
      {'p', false, "#....#", "#.o..#", "#...+#"}, {'k', false, "#....#", "#.o..#", "#...+#"},
      {'m', false, "#....#", "#.o..#", "#...+#"}, {'x', false, "#....#", "#.o..#", "#...+#"},
      {'1', false, "#....#", "#.o..#", "#...+#"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    con::ScriptBackend& script = con::InstallScript(80, 25);
    Player p(script);
    data.Level(
        1, start[0] + "\n" + start[1] + "\n" + start[2] + "\n" + start[3] + "\n" + start[4] + "\n");
    p.Keys("x");
    if (c.arrow) {
      p.Arrow(c.key);
    } else {
      p.Keys(std::string(1, static_cast<char>(c.key)));
    }
    EXPECT_EQ(test::Run([] { LABIRINT(); }), con::kReadFault);
    EXPECT_EQ(test::Row(1), " Level: 1   Health: 100");
    EXPECT_EQ(test::Row(2), Shown(c.row2));
    EXPECT_EQ(test::Row(3), Shown(c.row3));
    EXPECT_EQ(test::Row(4), Shown(c.row4));
    EXPECT_EQ(con::WhereY(), 6);
  }
}

TEST_F(Labyrinth, SmallHShowsHelpAndItsClosingArrowMovesOnce) {
  data.Level(1, "#######\n#o...+#\n#######\n");
  player.Keys("x").Keys("h").Arrow(77).Keys("x");
  Play();
  ASSERT_EQ(snaps.size(), 5u);
  EXPECT_EQ(RowAt(2, 1), "HELP SCREEN");  // waiting for the key that closes help
  // The arrow's code 0 closed the help screen; its "M" was the next turn and moved right.
  EXPECT_EQ(RowAt(3, 1), " Level: 1   Health: 100");
  EXPECT_EQ(RowAt(3, 2), Shown("#.o..+#"));
  EXPECT_EQ(snaps[3].y, 4);
}

TEST_F(Labyrinth, AnArrowClosingTheStartHelpMovesOnTheFirstTurn) {
  data.Level(1, "#######\n#o...+#\n#######\n");
  player.Arrow(77).Keys("x");
  Play();
  ASSERT_EQ(snaps.size(), 3u);
  EXPECT_EQ(RowAt(1, 2), Shown("#.o..+#"));
}

TEST_F(Labyrinth, AnArrowMakesTwoTurnsEachWithItsEncounterRoll) {
  // One press, two rolls: the first turn's roll is quiet, the second one starts a battle, so the
  // battle shows only if the press made two turns; the move came first.
  std::uint32_t seed = labtest::FindSeed(
      [] { return con::Random(1000) > 10 && con::Random(1000) <= 10 && con::Random(8) + 1 == 1; });
  data.Level(1, "#######\n#o...+#\n#######\n");
  player.Keys("x").Seed(seed).Arrow(77).Keys("11").Keys("x");
  Play();
  ASSERT_EQ(snaps.size(), 6u);
  EXPECT_EQ(RowAt(2, 1), "MONSTER 1");
  EXPECT_EQ(RowAt(4, 2), Shown("#.o..+#"));
}

TEST_F(Labyrinth, QuitClearsTheScreenAndReturnsAtOnce) {
  for (const char* key : {"q", "Q"}) {
    con::ScriptBackend& script = con::InstallScript(80, 25);
    script.Keys("x").Keys(key).Keys("d");
    EXPECT_EQ(test::Run([] { LABIRINT(); }), 0) << key;
    EXPECT_EQ(test::ScreenText(), "") << key;
    EXPECT_EQ(script.KeysLeft(), 1u) << key;
    EXPECT_EQ(script.waits, std::vector<int>{}) << key;
  }
}

TEST_F(Labyrinth, RestartBringsBackDiamondsAndStartButKeepsHealth) {
  data.Level(1, "#######\n#o+..+#\n#######\n");
  player.Keys("x").Battle('d', 1, 7).Keys("r").Keys("R").Keys("dddd").Keys("x");
  Play();
  // After the battle: one diamond gone, health lowered.
  EXPECT_EQ(RowAt(4, 1), " Level: 1   Health: 93");
  EXPECT_EQ(RowAt(4, 2), Shown("#.o..+#"));
  // "r" and "R" reload level 1 as it was; the health stays.
  EXPECT_EQ(RowAt(5, 1), " Level: 1   Health: 93");
  EXPECT_EQ(RowAt(5, 2), Shown("#o+..+#"));
  EXPECT_EQ(RowAt(6, 2), Shown("#o+..+#"));
  // Level 2 comes with full health.
  EXPECT_EQ(snaps.back().rows[0], " Level: 2   Health: 100");
}

TEST_F(Labyrinth, StatusLineCoversOnlyItsOwnColumnsOfTheFirstMapRow) {
  data.Level(1, std::string(30, '#') + "\n#o" + std::string(26, '.') + "+#\n" +
                    std::string(30, '#') + "\n");
  player.Keys("x");
  Play();
  EXPECT_EQ(test::Row(1), " Level: 1   Health: 100" + std::string(7, '\xDB'));
}

TEST_F(Labyrinth, VictoryAfterLevelTen) {
  data.Level(10, "########\n#o+....#\n########\n");
  player.Keys("x").Keys("dddddddddd").Keys("x");
  EXPECT_EQ(Play(), 0);
  ASSERT_EQ(snaps.size(), 12u);
  EXPECT_EQ(RowAt(10, 1), " Level: 10   Health: 100");
  EXPECT_EQ(RowAt(10, 2), Shown("#o+....#"));
  // The turn after the last diamond loads nothing: it ends the game on the message line. The
  // last move redrew the wall above the player's old cell over the status line.
  EXPECT_EQ(RowAt(11, 1),
            " \xDB"
            "evel: 10   Health: 100");
  EXPECT_EQ(RowAt(11, 2), Shown("#.o....#"));
  EXPECT_EQ(RowAt(11, 4), "BRAVO!!! POBJEDIO SI!");
  EXPECT_EQ(snaps[11].y, 5);
  EXPECT_EQ(test::ScreenText(), "");
}

TEST_F(Labyrinth, CheatEffectsOnTheLevel) {
  struct Case {
    std::string before;  // keys before the cheat
    std::string word;
    std::string status;   // the status line of the turn after; on a win the last one, with the
                          // wall above the player redrawn over its second column
    std::string message;  // the message line then
  } cases[] = {
      {"", "zup", " Level: 2   Health: 100", ""},
      {"", "ZUP", " Level: 2   Health: 100", ""},
      {"dd", "tesd", " Level: 1   Health: 100", ""},
      {"dd", "vob", " Level: 2   Health: 100", ""},
      {"", "vob", " Level: 1   Health: 100", ""},
      {"", "bluvotanek",
       " \xDB"
       "evel: 1   Health: 100",
       "BRAVO!!! POBJEDIO SI!"},
      {"dddd", "y##",
       " \xDB"
       "evel: 5   Health: 100",
       "BRAVO!!! POBJEDIO SI!"},
      {"", "fidrun", " Level: 1   Health: 100", ""},
      {"", "trimbel", " Level: 1   Health: 100", ""},
      {"", "wune", " Level: 1   Health: 100", "X / 0 = +Inf"},
      {"", "zup ", " Level: 1   Health: 100", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + "/" + c.word);
    con::ScriptBackend& script = con::InstallScript(80, 25);
    Player p(script);
    p.Keys("x").Keys(c.before).Keys("c").Line(c.word);
    int code = test::Run([] { LABIRINT(); });
    EXPECT_EQ(code, con::kReadFault);
    EXPECT_EQ(test::Row(1), c.status);
    EXPECT_EQ(test::Row(4), c.message);
  }
}

TEST_F(Labyrinth, WordsThatChangeNothingLeaveTheLevelAsPlayed) {
  data.Level(1, "#######\n#o..+.#\n#######\n");
  player.Keys("x").Keys("d");
  for (const char* word : {"fidrun", "trimbel", "wune", "nothing"}) player.Keys("c").Line(word);
  player.Keys("d");
  Play();
  EXPECT_EQ(test::Row(1), " Level: 1   Health: 100");
  EXPECT_EQ(test::Row(2), Shown("#..o+.#"));
}

TEST_F(Labyrinth, ZupOnLevelTenWinsBeforeTheNextKey) {
  player.Keys("x");
  for (int level = 1; level <= 10; ++level) player.Keys("c").Line("zup");
  player.Keys("x");
  EXPECT_EQ(Play(), 0);
  // The last key read is the one that closes the victory line; the screen then was level 10's.
  EXPECT_EQ(snaps.back().rows[0],
            " \xDB"
            "evel: 10   Health: 100");
  EXPECT_EQ(snaps.back().rows[3], "BRAVO!!! POBJEDIO SI!");
  EXPECT_EQ(test::ScreenText(), "");
}

TEST_F(Labyrinth, VobOnLevelOneReloadsItWithFullHealth) {
  data.Level(1, "#######\n#o...+#\n#######\n");
  player.Keys("x").Battle('d', 2, 6).Keys("c").Line("vob").Keys("x");
  Play();
  EXPECT_EQ(RowAt(4, 1), " Level: 1   Health: 94");
  EXPECT_EQ(snaps.back().rows[0], " Level: 1   Health: 100");
  EXPECT_EQ(snaps.back().rows[1], Shown("#o...+#"));
}

TEST_F(Labyrinth, WinningWordLosesWhenABattleInTheSameTurnEndsTheHealth) {
  player.Keys("x");
  for (int i = 0; i < 11; ++i) player.Battle('z', 1 + i % 8, 9);
  player.Keys("c").Line("y##", labtest::BattleSeed(3, 1)).Keys("11").Keys("x");
  EXPECT_EQ(Play(), 0);
  EXPECT_EQ(snaps.back().rows[3], "IZGUBIO SI!!!");
  EXPECT_EQ(test::ScreenText(), "");
}

TEST_F(Labyrinth, LineEndAfterTheLastRowAddsNoRow) {
  for (const char* end : {"", "\n", "\r\n", "\r"}) {
    SCOPED_TRACE(end);
    con::ScriptBackend& script = con::InstallScript(80, 25);
    Player p(script);
    data.Level(1, std::string("#####\r\n#o.+#\n#####") + end);
    p.Keys("x");
    test::Run([] { LABIRINT(); });
    EXPECT_EQ(con::WhereY(), 4);
    EXPECT_EQ(test::Row(3), Shown("#####"));
  }
}

TEST_F(Labyrinth, ALevelWithoutDiamondsEndsOnItsFirstTurn) {
  data.Level(1, "####\n#o.#\n####\n");
  player.Keys("x").Keys("w").Keys("x");
  Play();
  EXPECT_EQ(snaps.back().rows[0], " Level: 2   Health: 100");
}

TEST_F(Labyrinth, WithTwoStartsTheLaterOneIsThePlayer) {
  data.Level(1, "#######\n#o..o+#\n#######\n");
  player.Keys("x").Keys("aaa").Keys("x");
  Play();
  EXPECT_EQ(snaps.back().rows[1], Shown("#oo..+#"));
}

TEST_F(Labyrinth, UnknownCharacterBlocksAndDrawsNothing) {
  data.Level(1, "#######\n#o.x+.#\n#.....#\n#######\n");
  player.Keys("x").Keys("dd").Keys("x");
  Play();
  // Drawn one column short: the cells after the "x" are shifted left.
  EXPECT_EQ(RowAt(1, 2), "\xDB\x01 \x04 \xDB");
  // The player stopped before it; its redraw left what the screen showed there.
  EXPECT_EQ(RowAt(3, 2), "\xDB \x01\x04 \xDB");
}

TEST_F(Labyrinth, CellsAShorterFileDoesNotSupplyKeepTheLevelBefore) {
  data.Level(1, "#######\n#o+.++#\n#++++.#\n#######\n");
  data.Level(2, "#####\n#o+.#\n#\n#####\n");
  player.Keys("x").Keys("c").Line("zup").Keys("x");
  Play();
  // Row 3 of level 2 is only "#"; columns 2 to 5 still hold level 1's "++++".
  EXPECT_EQ(snaps.back().rows[0], " Level: 2   Health: 100");
  EXPECT_EQ(snaps.back().rows[1], Shown("#o+.#"));
  EXPECT_EQ(snaps.back().rows[2], Shown("#++++"));
}

TEST_F(Labyrinth, ALevelWithoutAPlayerMovesNothing) {
  data.Level(2, "#####\n#..+#\n#####\n");
  player.Keys("x").Keys("d").Keys("ddwsa").Keys("c").Line("wune");
  Play();
  EXPECT_EQ(test::Row(1), " Level: 2   Health: 100");
  EXPECT_EQ(test::Row(2), Shown("#..+#"));
  // The countdown divides the row kept from level 1.
  EXPECT_EQ(test::Row(4), "X / 0 = +Inf");
}

TEST_F(Labyrinth, APlayerOnTheEdgeOfTheMapStaysInside) {
  data.Level(1, "o.+\n");
  player.Keys("x").Keys("was").Keys("x");
  player.Keys("dd").Keys("x");
  Play();
  // Up, left and down lead out of the one-row map: nothing moved.
  EXPECT_EQ(RowAt(4, 1), " Level: 1   Health: 100");
  EXPECT_EQ(RowAt(4, 2), "");  // the message line, row H + 1 = 2
  EXPECT_EQ(snaps[4].y, 2);
  // Two steps right took the diamond.
  EXPECT_EQ(snaps.back().rows[0], " Level: 2   Health: 100");
}

TEST_F(Labyrinth, AFileLargerThanTheGridIsCutToIt) {
  // 120 lines of 130 characters: the player at row 100, column 100, with floor beyond the cut.
  std::vector<std::string> rows(120, std::string(130, '#'));
  rows[98][99] = '+';
  rows[99][98] = '.';
  rows[99][99] = 'o';
  rows[99][100] = '.';
  rows[100][99] = '.';
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  data.Level(1, text);
  con::ScriptBackend& wide = con::InstallScript(140, 125);
  Player p(wide);
  p.Keys("x").Keys("dsa");
  EXPECT_EQ(test::Run([] { LABIRINT(); }), con::kReadFault);
  EXPECT_EQ(test::Row(100), std::string(98, '\xDB') + "\x01");
  EXPECT_EQ(test::Row(99), std::string(99, '\xDB') + "\x04");
  EXPECT_EQ(test::Row(101), "");
  EXPECT_EQ(con::WhereY(), 101);
}

TEST(ShippedLevels, EachLoadsAndDrawsAsItsFile) {
  labtest::WorkingDir in_data(LUMANO_DATA_DIR);
  con::ScriptBackend& s = con::InstallScript(80, 25);
  Player player(s);
  std::vector<std::vector<std::string>> seen;
  // Keys: "x" closes the help screen, then each turn is "c", "zup" and Enter.
  player.watch = [&](const con::Window& w) {
    if (s.keys_read % 5 != 1) return;
    std::vector<std::string> rows;
    for (int y = 1; y < w.Y(); ++y) rows.push_back(w.Row(y));
    seen.push_back(rows);
  };
  player.Keys("x");
  for (int level = 1; level <= 10; ++level) player.Keys("c").Line("zup");
  player.Keys("x");
  EXPECT_EQ(test::Run([] { LABIRINT(); }), 0);
  ASSERT_EQ(seen.size(), 11u);
  EXPECT_EQ(seen.back().back(), "BRAVO!!! POBJEDIO SI!");
  for (int level = 1; level <= 10; ++level) {
    SCOPED_TRACE(level);
    std::vector<std::string> file;
    con::TextFile f(labyrinth::kLevelFiles.Path(level));
    while (!f.Eof()) file.push_back(f.ReadLine());
    const auto& rows = seen[static_cast<std::size_t>(level - 1)];
    ASSERT_EQ(rows.size(), file.size());
    std::string status = " Level: " + std::to_string(level) + "   Health: 100";
    std::string under = Shown(file[0]);
    EXPECT_EQ(rows[0], status + (under.size() > status.size() ? under.substr(status.size()) : ""));
    for (std::size_t r = 1; r < rows.size(); ++r) EXPECT_EQ(rows[r], Shown(file[r]));
  }
}

// The README says how many characters the cheat prompt takes on level 10, whose message line is
// the lowest of the shipped levels': the figure is the program's. Typing stops before the last
// column of the next to last row, so the count is what the line input took of 300 typed keys.
TEST(ShippedLevels, TheReadmeGivesLevelTensCheatPromptItsLength) {
  std::ifstream readme(std::string(LUMANO_SOURCE_DIR) + "/README.md");
  // Its words with every run of blanks and line ends as one blank, wherever the lines wrap.
  std::string text;
  for (std::string word; readme >> word;) text += word + " ";
  const std::string kSaid = "on Labirint's level 10 the cheat prompt takes ";
  const std::size_t at = text.find(kSaid);
  ASSERT_NE(at, std::string::npos) << "the README's figure";
  const std::size_t from = at + kSaid.size();
  const std::string said = text.substr(from, text.find(' ', from) - from);
  labtest::WorkingDir in_data(LUMANO_DATA_DIR);
  con::ScriptBackend& s = con::InstallScript(80, 25);
  Player player(s);
  player.Keys("x");
  for (int level = 1; level < 10; ++level) player.Keys("c").Line("zup");
  player.Keys("c").Keys(std::string(300, 'a'));
  player.Line("").Keys("q");
  long taken = -1;
  player.watch = [&](const con::Window& w) {
    if (s.KeysLeft() != 2) return;  // the Enter after the 300 is next, "q" after it
    taken = 0;
    for (int y = 1; y <= w.Rows(); ++y) {
      const std::string row = w.Row(y);
      if (row.find_first_not_of('a') == std::string::npos) taken += static_cast<long>(row.size());
    }
  };
  EXPECT_EQ(test::Run([] { LABIRINT(); }), 0);
  EXPECT_EQ(std::to_string(taken), said);
}

}  // namespace
