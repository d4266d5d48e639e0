// The launcher through the scripted console: the menu screen, the answers, the farewell.
#include "launcher/launcher.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "games/games.h"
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

// The menu for `list` as it stands when the prompt waits for the choice: the title and the line
// under it, a line a game and the exit's, the question and the prompt.
std::vector<Span> Menu(std::span<const games::Game> list) {
  const games::MenuLayout menu{static_cast<int>(list.size())};
  std::vector<Span> spans = {{5, 29, 10, " Dobrodosli u LuMaNo "},
                             {7, 29, 10, " _____________________ "}};
  int number = 0;
  for (const games::Game& game : list) {
    spans.push_back(
        {menu.GameRow(number), 32, 15, games::MenuLine(number + 1, game.manifest.game)});
    ++number;
  }
  spans.push_back({menu.ExitRow(), 32, 15, games::MenuLine(number + 1, "Izlaz")});
  spans.push_back({menu.QuestionRow(), 30, 10, " Koju igru zelite?"});
  spans.push_back({menu.PromptRow(), 43, 10, " > "});
  return spans;
}

void ExpectMenu(const con::Window& w, std::span<const games::Game> list = games::kGames) {
  std::set<int> used = {6};
  for (const Span& span : Menu(list)) {
    used.insert(span.row);
    std::string row = w.Row(span.row, false);
    EXPECT_EQ(row.substr(0, span.first_column - 1), std::string(span.first_column - 1, ' '))
        << "row " << span.row;
    EXPECT_EQ(row.substr(span.first_column - 1, span.text.size()), span.text) << "row " << span.row;
    for (std::size_t i = 0; i < span.text.size(); ++i)
      EXPECT_EQ(w.At(span.first_column + static_cast<int>(i), span.row).colour, span.colour)
          << "row " << span.row;
  }
  for (int row = 1; row <= w.Rows(); ++row)
    if (!used.count(row)) {
      EXPECT_EQ(w.Row(row), "") << "row " << row;
    }
  // The face stands alone in column 50 of row 6, never black.
  EXPECT_EQ(w.Row(6), std::string(49, ' ') + "\x01");
  EXPECT_GE(w.At(50, 6).colour, 1);
  EXPECT_LE(w.At(50, 6).colour, 15);
  const games::MenuLayout menu{static_cast<int>(list.size())};
  EXPECT_EQ(w.X(), 46);
  EXPECT_EQ(w.Y(), menu.PromptRow());
}

// Whether the prompt waits for the menu's choice.
bool AtPrompt(const con::Window& w, const games::MenuLayout& menu = games::kMenu) {
  return w.Y() == menu.PromptRow() && w.X() == games::MenuLayout::kPromptColumn;
}

const std::string kExit(1, games::kMenu.ExitChoice());

// The menu's choice of the game of `title`.
std::string Choice(std::string_view title) {
  for (std::size_t i = 0; i < std::size(games::kGames); ++i)
    if (games::kGames[i].manifest.game == title) return std::to_string(i + 1);
  ADD_FAILURE() << "no game " << title << " in the game list (lumano_game in sources.cmake)";
  return "";
}

TEST_F(LauncherTest, MenuScreenAndFarewell) {
  int menus = 0;
  script->on_key = [&](const con::Window& w) {
    if (AtPrompt(w)) {
      ExpectMenu(w);
      ++menus;
    }
  };
  std::vector<std::string> farewell;
  script->on_wait = [&](int, const con::Window& w) {
    for (int y = 1; y <= 12; ++y) farewell.push_back(w.Row(y));
    EXPECT_EQ(w.At(33, 9).colour, 15);
  };
  script->Line(kExit + "abc");
  EXPECT_EQ(test::Run(LUMANO), 0);
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(C, games::kMenu.ExitChoice());
  EXPECT_EQ(script->waits, std::vector<int>{2500});
  ASSERT_EQ(farewell.size(), 12u);
  for (int y : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12}) EXPECT_EQ(farewell[y - 1], "") << y;
  EXPECT_EQ(farewell[8], std::string(31, ' ') + " Dovidjenja \x01");
  std::string credit = farewell[10];
  EXPECT_EQ(credit.size(), 68u);
  EXPECT_NE(credit.find(" by: "), std::string::npos);
  EXPECT_EQ(credit.substr(credit.find(" by: ") + 5).empty(), false);
}

TEST_F(LauncherTest, OnlyTheFirstCharacterOfAChoiceChooses) {
  // Each of these draws the menu again; the typed line stays echoed in colour 10 until then.
  std::vector<std::string> redraws = {"", "0", "a", "X", " 1", "\x1b[2J"};
  for (char past = games::kMenu.ExitChoice() + 1; past <= '9'; ++past)
    redraws.push_back(std::string(1, past));
  int menus = 0;
  script->on_key = [&](const con::Window& w) {
    if (AtPrompt(w)) ++menus;
  };
  for (const std::string& line : redraws) script->Line(line);
  script->Line(kExit);
  EXPECT_EQ(test::Run(LUMANO), 0);
  EXPECT_EQ(menus, static_cast<int>(redraws.size()) + 1);
}

TEST_F(LauncherTest, EveryPassReseedsAndTheFaceColourVaries) {
  std::set<int> colours;
  script->on_key = [&](const con::Window& w) {
    if (AtPrompt(w)) colours.insert(w.At(50, 6).colour);
  };
  for (int i = 0; i < 60; ++i) script->Line("x");
  script->Line(kExit);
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
  // Vjesalo shows a menu of its own first.
  for (const games::Game& game : games::kGames) {
    if (game.manifest.game == "Vjesalo") continue;
    const std::string choice = Choice(game.manifest.game);
    const std::string file = game.manifest.files[0].Name(game.manifest.files[0].first);
    script = &con::InstallScript(80, 25);
    script->Line(choice);
    con::RuntimeError error{0, 0, {}};
    try {
      LUMANO();
    } catch (const con::RuntimeError& thrown) {
      error = thrown;
    }
    EXPECT_TRUE(error.code == con::kPathNotFound && error.file == file)
        << game.manifest.game << " (choice " << choice << ") must stop at once on its missing "
        << game.manifest.folder << " folder, opening " << file << "; it ended with runtime error "
        << error.code << (error.file.empty() ? " on no file" : " on " + error.file);
    EXPECT_EQ(test::Row(games::kMenu.QuestionRow()), std::string(29, ' ') + " Koju igru zelite?")
        << game.manifest.game << " cleared the menu before opening " << file;
  }
  std::filesystem::current_path(old);
  std::filesystem::remove_all(empty);
}

// A throw-away game added to a copy of the list (a fifth, as the list has four): its line takes
// the exit's row, its choice the exit's number, and the exit, the question and the prompt move one
// row down.
TEST_F(LauncherTest, AGameAddedToTheListTakesItsPlaceInTheMenu) {
  static int played = 0;
  played = 0;
  static constexpr games::Manifest kProba = {"Proba", "proba", {}};
  std::vector<games::Game> list(std::begin(games::kGames), std::end(games::kGames));
  list.push_back({kProba, [] {
                    ++played;
                    con::ClrScr();
                    con::ReadLn();
                  }});
  const games::MenuLayout menu{static_cast<int>(list.size())};
  const std::string added(1, games::kMenu.ExitChoice());
  const std::string exit(1, menu.ExitChoice());
  int menus = 0;
  script->on_key = [&](const con::Window& w) {
    if (!AtPrompt(w, menu)) return;
    ExpectMenu(w, list);
    EXPECT_EQ(w.Row(games::kMenu.ExitRow()), std::string(31, ' ') + " " + added + ". Proba");
    EXPECT_EQ(w.Row(games::kMenu.ExitRow() + 1), std::string(31, ' ') + " " + exit + ". Izlaz");
    EXPECT_EQ(w.Row(games::kMenu.QuestionRow() + 1), std::string(29, ' ') + " Koju igru zelite?");
    EXPECT_EQ(w.Y(), games::kMenu.PromptRow() + 1);
    ++menus;
  };
  script->Line(added).Line("").Line(exit);
  EXPECT_EQ(test::Run([&] { MenuLoop(list); }), 0);
  EXPECT_EQ(played, 1);
  EXPECT_EQ(menus, 2);
  EXPECT_EQ(C, menu.ExitChoice());
}

}  // namespace
