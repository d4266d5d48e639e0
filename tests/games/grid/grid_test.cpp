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
#include "tests/support/bytes_read.h"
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
  void Write(const std::string& text, const char* name = "help.txt") {
    std::ofstream(dir_ / "spiel" / name, std::ios::binary) << text;
  }
  fs::path Path(const char* name) const { return dir_ / "spiel" / name; }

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

// A level is read only as far as the grid holds it: 100 rows of 100 characters. Whatever the
// file holds beyond them, of one line or of many, is skipped or never read, so the bytes read
// (the work) stay near the level's own; the grid keeps what an earlier level left elsewhere.
TEST(ReadLevel, ReadsNoMoreThanTheGridHolds) {
  HelpFolder folder;
  auto rows = [](int count, std::size_t length, char ch) {
    std::string text;
    for (int r = 0; r < count; ++r) text += std::string(length, ch) + "\n";
    return text;
  };
  struct Case {
    const char* name;
    std::string text;          // the level file, unless `sparse_gb`
    std::uintmax_t sparse_gb;  // a sparse file of this many GB of NUL bytes
    int height, width;
    char corner;  // row 100 column 100 after the load, over a grid of "?"
    std::uint64_t most_read;
  } cases[] = {
      {"a level", "   \n#o#\n###", 0, 3, 3, '?', 4096},
      {"200 rows of 150", rows(200, 150, '#'), 0, 100, 100, '#', 64u << 10},
      {"100 rows of 10,000", rows(100, 10000, '#'), 0, 100, 100, '#', 1'001'000},
      {"a last row shorter past the grid", rows(100, 100, '#') + "ab\n", 0, 100, 100, '#', 20000},
      {"one line of 100 MB", std::string(100u << 20, '#'), 0, 1, 100, '?', 1u << 20},
      {"4 GB of NUL, sparse", "", 4, 1, 100, '?', 1u << 20},
  };
  for (const Case& c : cases) {
    if (c.sparse_gb) {
      std::ofstream(folder.Path("lvl.txt"), std::ios::binary).close();
      fs::resize_file(folder.Path("lvl.txt"), c.sparse_gb << 30);
    } else {
      folder.Write(c.text, "lvl.txt");
    }
    grid::Grid grid('?');
    grid::LevelSize size;
    const std::uint64_t read =
        test::BytesReadBy([&] { size = grid::ReadLevel("spiel\\lvl.txt", grid); });
    EXPECT_EQ(size.height, c.height) << c.name;
    EXPECT_EQ(size.width, c.width) << c.name;
    EXPECT_EQ(grid.At(100, 100), c.corner) << c.name;
    EXPECT_EQ(grid.At(1, 1), c.text.empty() ? '\0' : c.text[0]) << c.name;
    EXPECT_LE(read, c.most_read + 4096) << c.name << ": bytes read";
    fs::remove(folder.Path("lvl.txt"));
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
    grid::ApplyCheat(c.cheat, level, load);
    EXPECT_EQ(level, c.level) << static_cast<int>(c.cheat);
    EXPECT_EQ(load, c.load) << static_cast<int>(c.cheat);
  }
}

}  // namespace
