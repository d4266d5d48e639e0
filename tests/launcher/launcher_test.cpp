// The launcher through the scripted console: the menu screen, the answers, the farewell.
#include "launcher/launcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/graph.h"
#include "tests/support/harness.h"

namespace {

class LauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graph::UseWindow(false);
    script = &con::InstallScript(80, 25);
  }
  con::ScriptBackend* script;
};

struct Span {
  int row;
  int first_column;
  int colour;
  std::string text;
};

// The menu as it stands when the prompt waits for the choice (menu.txt, which the end-to-end
// test reads too).
const std::vector<Span>& Menu() {
  static const std::vector<Span> spans = [] {
    std::vector<Span> read;
    std::ifstream file(LUMANO_MENU_TABLE);
    std::string line;
    while (std::getline(file, line)) {
      if (line.empty() || line[0] == '#') continue;
      Span span;
      std::istringstream fields(line);
      fields >> span.row >> span.first_column >> span.colour;
      std::size_t open = line.find('|'), close = line.rfind('|');
      span.text = line.substr(open + 1, close - open - 1);
      read.push_back(span);
    }
    return read;
  }();
  return spans;
}

void ExpectMenu(const con::Window& w) {
  ASSERT_FALSE(Menu().empty()) << "no spans in " << LUMANO_MENU_TABLE;
  for (const Span& span : Menu()) {
    std::string row = w.Row(span.row, false);
    EXPECT_EQ(row.substr(0, span.first_column - 1), std::string(span.first_column - 1, ' '))
        << "row " << span.row;
    EXPECT_EQ(row.substr(span.first_column - 1, span.text.size()), span.text) << "row " << span.row;
    for (std::size_t i = 0; i < span.text.size(); ++i)
      EXPECT_EQ(w.At(span.first_column + static_cast<int>(i), span.row).colour, span.colour)
          << "row " << span.row;
  }
  for (int row : {1, 2, 3, 4, 8, 9, 15, 16, 18}) EXPECT_EQ(w.Row(row), "") << "row " << row;
  // The face stands alone in column 50 of row 6, never black.
  EXPECT_EQ(w.Row(6), std::string(49, ' ') + "\x01");
  EXPECT_GE(w.At(50, 6).colour, 1);
  EXPECT_LE(w.At(50, 6).colour, 15);
  EXPECT_EQ(w.X(), 46);
  EXPECT_EQ(w.Y(), 19);
}

TEST_F(LauncherTest, MenuScreenAndFarewell) {
  int menus = 0;
  script->on_key = [&](const con::Window& w) {
    if (w.Y() == 19 && w.X() == 46) {
      ExpectMenu(w);
      ++menus;
    }
  };
  std::vector<std::string> farewell;
  script->on_wait = [&](int, const con::Window& w) {
    for (int y = 1; y <= 12; ++y) farewell.push_back(w.Row(y));
    EXPECT_EQ(w.At(33, 9).colour, 15);
  };
  script->Line("5abc");
  EXPECT_EQ(test::Run(LUMANO), 0);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(C, '5');
  EXPECT_EQ(script->waits, std::vector<int>{2500});
  ASSERT_EQ(farewell.size(), 12u);
  for (int y : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12}) EXPECT_EQ(farewell[y - 1], "") << y;
  EXPECT_EQ(farewell[8], std::string(31, ' ') + " Dovidjenja \x01");
  std::string credit = farewell[10];
  EXPECT_EQ(credit.size(), 68u);
  EXPECT_NE(credit.find(" by: "), std::string::npos);
  EXPECT_EQ(credit.substr(credit.find(" by: ") + 5).empty(), false);
}

TEST_F(LauncherTest, OnlyTheFirstCharacterOneToFiveChooses) {
  // Each of these draws the menu again; the typed line stays echoed in colour 10 until then.
  const std::vector<std::string> redraws = {"", "0", "6", "7", "8", "9", "a", "X", " 1", "\x1b[2J"};
  int menus = 0;
  script->on_key = [&](const con::Window& w) {
    if (w.Y() == 19 && w.X() == 46) ++menus;
  };
  for (const std::string& line : redraws) script->Line(line);
  script->Line("5");
  EXPECT_EQ(test::Run(LUMANO), 0);
  EXPECT_EQ(menus, static_cast<int>(redraws.size()) + 1);
}

TEST_F(LauncherTest, EveryPassReseedsAndTheFaceColourVaries) {
  std::set<int> colours;
  script->on_key = [&](const con::Window& w) {
    if (w.Y() == 19 && w.X() == 46) colours.insert(w.At(50, 6).colour);
  };
  for (int i = 0; i < 60; ++i) script->Line("x");
  script->Line("5");
  script->clock_ms = 0;
  // The clock moves between passes as a real one would.
  int pass = 0;
  auto key = script->on_key;
  script->on_key = [&](const con::Window& w) {
    key(w);
    script->clock_ms += static_cast<std::uint64_t>(37 * ++pass);
  };
  EXPECT_EQ(test::Run(LUMANO), 0);
  EXPECT_GT(colours.size(), 5u);
  EXPECT_EQ(colours.count(0), 0u);
}

TEST_F(LauncherTest, GamesOpenTheirFirstFileWithTheMenuStillShown) {
  // In an empty working folder each game's first file is missing: runtime error 3, raised before
  // the game has cleared the launcher's menu.
  char empty[] = "/tmp/lumano_launcher_XXXXXX";
  ASSERT_NE(mkdtemp(empty), nullptr);
  std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(empty);
  for (const char* choice : {"1", "2", "4"}) {
    script = &con::InstallScript(80, 25);
    script->Line(choice);
    EXPECT_EQ(test::Run(LUMANO), con::kPathNotFound) << choice;
    EXPECT_EQ(test::Row(17), std::string(29, ' ') + " Koju igru zelite?") << choice;
  }
  std::filesystem::current_path(old);
  std::filesystem::remove_all(empty);
}

}  // namespace
