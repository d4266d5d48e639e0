// The pieces both grid games share: the help screen step with each game's glyphs, and the cheat
// words' effects on the level number and the load flag.
#include "games/labyrinth/grid_game.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/script.h"
#include "games/labyrinth/maze.h"
#include "games/sokoban/board.h"
#include "tests/games/labyrinth/fixture.h"
#include "tests/support/harness.h"

namespace {

// A line longer than the 255 a text line holds, and a glyph at its very end: both games write it
// whole, each with its own replacements, then end the screen line.
TEST(ShowHelp, WritesEveryLineWholeThroughTheGamesGlyphs) {
  const std::string kLong = std::string(299, '.') + "#";
  struct Case {
    const char* game;
    char (*glyph)(char);
    std::string first;  // row 1 as shown: "#x+*" through the game's glyphs
    std::string wall;   // the long line's last character
  } cases[] = {
      {"Labirint", labyrinth::HelpGlyph, "\xDBx+*", "\xDB"},
      {"Sokoban", sokoban::HelpGlyph, "\xDB\xB0\xB2*", "\xDB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game);
    labtest::DataDir data;
    data.Write("help.txt", "#x+*\r\n" + kLong + "\nend");
    con::InstallScript(80, 25);
    con::GotoXY(5, 10);
    con::Write("before");
    grid_game::ShowHelp("labirint\\help.txt", c.glyph);
    EXPECT_EQ(test::Row(1), c.first);
    // 300 characters fill rows 2 to 4 and 60 columns of row 5; "end" follows on row 6.
    EXPECT_EQ(test::Row(2), std::string(80, '.'));
    EXPECT_EQ(test::Row(4), std::string(80, '.'));
    EXPECT_EQ(test::Row(5), std::string(59, '.') + c.wall);
    EXPECT_EQ(test::Row(6), "end");
    EXPECT_EQ(con::WhereY(), 7);
    EXPECT_EQ(test::Row(10), "");  // the screen was cleared first
  }
}

TEST(ApplyCheat, LevelAndLoadFlagPerWord) {
  struct Case {
    Cheat cheat;
    int level;  // after the word, from level 7 with the load flag clear
    bool load;
  } cases[] = {
      {Cheat::kZup, 7, true},        {Cheat::kBluvotanek, 25, true}, {Cheat::kTesd, 0, true},
      {Cheat::kVob, 5, true},        {Cheat::kFidrun, 7, false},     {Cheat::kWune, 7, false},
      {Cheat::kYHashHash, 25, true}, {Cheat::kTrimbel, 7, false},    {Cheat::kNoCheat, 7, false},
  };
  for (const Case& c : cases) {
    int level = 7;
    bool load = false;
    grid_game::ApplyCheat(c.cheat, level, load);
    EXPECT_EQ(level, c.level) << static_cast<int>(c.cheat);
    EXPECT_EQ(load, c.load) << static_cast<int>(c.cheat);
  }
}

}  // namespace
