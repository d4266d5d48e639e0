// What both grid games share in play: the turn key, the help screen step and the cheat words'
// effects on the level number and the load flag.
#include "games/grid/grid.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "console/console.h"
#include "console/script.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

using labyrinth::Cheat;

TEST(TranslateKey, ArrowCodesAndCapitalsBecomeSmallLetters) {
  struct Case {
    int key;
    char want;
  } cases[] = {
      // arrow second codes (and capitals), other capitals, small letters that stay, other keys
      {'H', 'w'}, {'P', 's'}, {'K', 'a'}, {'M', 'd'}, {'W', 'w'},     {'S', 's'},
      {'A', 'a'}, {'D', 'd'}, {'Q', 'q'}, {'R', 'r'}, {'C', 'c'},     {'Z', 'z'},
      {'h', 'h'}, {'p', 'p'}, {'k', 'k'}, {'m', 'm'}, {'w', 'w'},     {0, 0},
      {'1', '1'}, {'@', '@'}, {'[', '['}, {13, 13},   {0xE9, '\xE9'},  // only A to Z are capitals
  };
  for (const Case& c : cases) EXPECT_EQ(grid::TranslateKey(c.key), c.want) << c.key;
}

// A data folder of its own as the working directory, for the test's lifetime.
class HelpFolder {
 public:
  HelpFolder() {
    std::string name = (fs::temp_directory_path() / "lumano_grid_XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = name;
    fs::create_directory(dir_ / "spiel");
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  ~HelpFolder() {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void Write(const std::string& text) {
    std::ofstream(dir_ / "spiel" / "help.txt", std::ios::binary) << text;
  }

 private:
  fs::path dir_, old_;
};

char Walls(char ch) {
  return ch == '#' ? '\xDB' : ch;
}

// A line longer than the 255 a text line holds, and a glyph at its very end: the help is written
// whole, through the game's replacements, each line ended.
TEST(ShowHelp, WritesEveryLineWholeThroughTheGamesGlyphs) {
  HelpFolder folder;
  folder.Write("#x+*\r\n" + std::string(299, '.') + "#\nend");
  con::InstallScript(80, 25);
  con::GotoXY(5, 10);
  con::Write("before");
  grid::ShowHelp("spiel\\help.txt", Walls);
  EXPECT_EQ(test::Row(1), "\xDBx+*");
  // 300 characters fill rows 2 to 4 and 60 columns of row 5; "end" follows on row 6.
  EXPECT_EQ(test::Row(2), std::string(80, '.'));
  EXPECT_EQ(test::Row(4), std::string(80, '.'));
  EXPECT_EQ(test::Row(5), std::string(59, '.') + "\xDB");
  EXPECT_EQ(test::Row(6), "end");
  EXPECT_EQ(con::WhereX(), 1);
  EXPECT_EQ(con::WhereY(), 7);
  EXPECT_EQ(test::Row(10), "");  // the screen was cleared first
}

// The file is opened before the screen is cleared: a missing one leaves the screen as it was.
TEST(ShowHelp, AMissingFileEndsTheProgramWithTheScreenUntouched) {
  HelpFolder folder;
  con::InstallScript(80, 25);
  con::Write("before");
  EXPECT_EQ(test::Run([] { grid::ShowHelp("spiel\\help.txt", Walls); }), con::kFileNotFound);
  EXPECT_EQ(test::Row(1), "before");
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
    grid::ApplyCheat(c.cheat, level, load);
    EXPECT_EQ(level, c.level) << static_cast<int>(c.cheat);
    EXPECT_EQ(load, c.load) << static_cast<int>(c.cheat);
  }
}

}  // namespace
