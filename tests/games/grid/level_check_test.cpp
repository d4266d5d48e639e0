// The pieces of the grid games' level checks: how a file splits into rows.
#include "games/grid/level_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

TEST(SplitRows, LineEndsAndCode26) {
  struct Case {
    std::string text;
    Rows want;
  } cases[] = {
      {"ab\ncd", {"ab", "cd"}},
      {"ab\ncd\n", {"ab", "cd"}},  // a final line end adds no row
      {"ab\r\ncd\r\n", {"ab", "cd"}},
      {"ab\rcd\r", {"ab", "cd"}},
      {"ab\n\ncd\n", {"ab", "", "cd"}},
      {"ab\n\n", {"ab", ""}},  // an empty last line is a row of length 0
      {"ab\ncd\x1A"
       "ef\n",
       {"ab", "cd"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(grid::SplitRows(c.text), c.want) << c.text;
}

}  // namespace
