// The shipped data in data/labirint: every level sound and growing, pictures and attack lists
// within their limits, the help screen fitting the console.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "games/grid/level_check.h"
#include "games/labyrinth/labyrinth.h"
#include "games/labyrinth/level_check.h"

namespace {

using labyrinth::kAttackFiles;
using labyrinth::kLevelFiles;
using labyrinth::kPictureFiles;

// Binary mode keeps the line endings exactly as stored. A file that cannot be opened is recorded
// as a nonfatal failure and read as empty text, so the calling test still runs on.
std::string Slurp(const std::string& name) {
  std::ifstream in(std::string(LUMANO_DATA_DIR) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> RowsOf(const std::string& name) {
  return grid::SplitRows(Slurp(name));
}

int Count(const std::vector<std::string>& rows, char ch) {
  int count = 0;
  for (const std::string& row : rows)
    for (char c : row) count += c == ch;
  return count;
}

TEST(ShippedData, EveryLevelIsSoundAndTheyGrow) {
  int last_area = 0, last_diamonds = 0;
  for (int level = kLevelFiles.first; level <= kLevelFiles.last; ++level) {
    std::string name = kLevelFiles.Name(level);
    std::vector<std::string> rows = RowsOf(name);
    for (const auto& problem : labyrinth::CheckLevel(rows))
      ADD_FAILURE() << name << ": " << problem.what;
    // rows[0] and rows.back() below need at least one row. Skipping also leaves both last_ values
    // alone, so the next level is compared with the latest one that had rows.
    if (rows.empty()) continue;
    // The status line is written over row 1; the player's redraw must never reach it.
    EXPECT_EQ(rows[0].find_first_not_of(' '), std::string::npos) << name << ": row 1 not blank";
    // The width comes from the last row alone, which stands for the whole level because CheckLevel
    // reports rows of unequal length.
    int area = static_cast<int>(rows.size() * rows.back().size());
    int diamonds = Count(rows, '+');
    // The area must rise strictly from level to level, while the diamond count may stay the same
    // but not fall.
    EXPECT_GT(area, last_area) << name;
    EXPECT_GE(diamonds, last_diamonds) << name;
    last_area = area;
    last_diamonds = diamonds;
  }
  EXPECT_GT(last_diamonds, 1);
}

TEST(ShippedData, MonsterPicturesLeaveRowElevenForTheBattle) {
  for (int n = kPictureFiles.first; n <= kPictureFiles.last; ++n) {
    std::vector<std::string> rows = RowsOf(kPictureFiles.Name(n));
    EXPECT_GE(rows.size(), 3u) << n;
    EXPECT_LE(rows.size(), static_cast<std::size_t>(kPictureFiles.max_lines)) << n;
    for (const std::string& row : rows) EXPECT_LE(row.size(), 79u) << n << ": " << row;
  }
}

TEST(ShippedData, AttackListsHoldOneToFiftyNames) {
  for (int n = kAttackFiles.first; n <= kAttackFiles.last; ++n) {
    std::vector<std::string> rows = RowsOf(kAttackFiles.Name(n));
    EXPECT_GE(rows.size(), 1u) << n;
    EXPECT_LE(rows.size(), static_cast<std::size_t>(kAttackFiles.max_lines)) << n;
    // The fixed text takes 18 columns, so a name may have at most 61 characters: 61 + 18 = 79.
    for (const std::string& row : rows) {
      EXPECT_FALSE(row.empty()) << n;
      // " The pokemon used " and the name fit one console row.
      EXPECT_LE(row.size() + 18, 79u) << n << ": " << row;
    }
  }
}

TEST(ShippedData, HelpFitsTheConsoleWithoutScrolling) {
  std::vector<std::string> rows = RowsOf(labyrinth::kHelpFile.Name());
  EXPECT_GE(rows.size(), 1u);
  // With a line break after each line, 24 lines leave the cursor on row 25, the last of an 80 x 25
  // console; one more would scroll the first line away.
  EXPECT_LE(rows.size(), 24u);
  for (const std::string& row : rows) EXPECT_LE(row.size(), 79u) << row;
}

}  // namespace
