// The rules screen and player 1's choice of sign, through the scripted console.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "games/tictactoe/tictactoe.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

// `text` right-aligned so that its last character falls in column `width`.
std::string Field(const std::string& text, int width) {
  // The text must not be longer than the width: the subtraction is unsigned, so a longer one would
  // ask for a huge string. " Igrac 2: O" has 11 characters, so width 41 puts 30 spaces before it
  // and the sign in column 41.
  return std::string(width - text.size(), ' ') + text;
}

// The current folder belongs to the whole process, so it is saved before a test changes it and put
// back afterwards, or later tests would look up relative paths in the wrong place.
class InFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    old = fs::current_path();
    s = &con::InstallScript(80, 25);
  }
  void TearDown() override { fs::current_path(old); }
  fs::path old;
  con::ScriptBackend* s = nullptr;
};

using RulesData = InFolder;

TEST_F(RulesData, ShowsTheRulesFileLineByLineInWhiteAndFitsTheWindow) {
  fs::current_path(LUMANO_DATA_DIR);
  std::vector<std::string> lines;
  std::ifstream file(tictactoe::kRulesFile.Name());
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  // With no lines read, the loop below would pass without checking a row.
  ASSERT_FALSE(lines.empty());
  // Filling the last row would scroll the first line away.
  ASSERT_LE(lines.size(), 24u);

  con::WriteLn(" 2. Krizic kruzic", 48);  // the launcher's menu, still showing
  con::TextColor(7);
  // Two keys are queued so that the count left over shows how many the screen took.
  s->Keys("k").Keys("z");
  PRAVILA();
  EXPECT_EQ(s->KeysLeft(), 1u) << "one key ends the screen";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    int y = static_cast<int>(i) + 1;
    ASSERT_LT(line.size(), 80u) << "row " << y << " would wrap";
    // The expected row drops trailing spaces. For a blank line the search gives npos, and npos + 1
    // wraps to 0, so an empty row is expected.
    EXPECT_EQ(test::Row(y), line.substr(0, line.find_last_not_of(' ') + 1)) << "row " << y;
    std::size_t x = line.find_first_not_of(' ');
    if (x != std::string::npos) {
      EXPECT_EQ(test::ColourAt(static_cast<int>(x) + 1, y), 15) << "row " << y;
    }
  }
  EXPECT_EQ(con::TextAttr(), 15);
}

class RulesFixture : public InFolder {
 protected:
  void SetUp() override {
    // The base goes first because it must save the old folder before this one becomes current.
    InFolder::SetUp();
    // The process id keeps test processes running side by side out of each other's folder.
    dir = fs::temp_directory_path() / ("lumano_pravila_" + std::to_string(getpid()));
    fs::create_directories(dir / tictactoe::kFolder);
    fs::current_path(dir);
  }
  void TearDown() override {
    // Leave the temporary folder before deleting it, so that the process never stands in a folder
    // that is gone.
    InFolder::TearDown();
    fs::remove_all(dir);
  }
  void Rules(const std::string& content) {
    // Binary mode keeps "\r\n" as the test wrote it, and the temporary stream closes at the end of
    // the statement, so the content is on disk before the rules are read.
    std::ofstream(dir / tictactoe::kRulesFile.Name(), std::ios::binary) << content;
  }
  fs::path dir;
};

TEST_F(RulesFixture, WaitsForAKeyWithTheRulesShowing) {
  Rules("Prvi red\r\nDrugi red\r\n");
  std::string seen;
  // No key is scripted, so the run ends in a read fault; the hook captures the screen at the
  // moment a key is asked for.
  s->on_key = [&](const con::Window&) { seen = test::ScreenText(); };
  EXPECT_EQ(test::Run(PRAVILA), con::kReadFault);
  EXPECT_EQ(seen, "Prvi red\nDrugi red\n");
}

TEST_F(RulesFixture, AnEmptyFileGivesACleanScreenThatWaitsForAKey) {
  Rules("");
  con::WriteLn("menu");
  s->Keys(" ");
  PRAVILA();
  EXPECT_EQ(test::ScreenText(), "");
  EXPECT_EQ(s->keys_read, 1);
}

TEST_F(RulesFixture, ALongLineShowsItsFirst255Characters) {
  Rules(std::string(255, '#') + std::string(45, '%') + "\nkraj\n");
  s->Keys("\r");
  PRAVILA();
  std::string screen = test::ScreenText();
  EXPECT_EQ(std::count(screen.begin(), screen.end(), '#'), 255);
  EXPECT_EQ(screen.find('%'), std::string::npos);
  // 255 is 3 * 80 + 15, so the cut line ends within row 4 and the next one starts on row 5.
  EXPECT_EQ(test::Row(5), "kraj");  // 255 characters wrap over rows 1-4
}

TEST_F(RulesFixture, AnExtendedKeyEndsTheScreenWholly) {
  Rules("x\n");
  s->Extended(72).Keys("q");
  PRAVILA();
  EXPECT_EQ(con::ReadKey(), 'q') << "the arrow's second code must not linger";
}

TEST_F(RulesFixture, AMissingFileEndsTheProgramWithTheMenuStillShowing) {
  struct Case {
    std::string remove;
    int code;
  };
  // The order matters: first only the file goes, with its folder still there, then the folder
  // itself. The other way round, the first case would lack the path too.
  for (const Case& c : {Case{tictactoe::kRulesFile.Name(), con::kFileNotFound},
                        Case{std::string(tictactoe::kFolder), con::kPathNotFound}}) {
    fs::remove_all(dir / c.remove);
    con::ClrScr();
    con::WriteLn(" 2. Krizic kruzic", 48);
    s->Keys("k");
    EXPECT_EQ(test::Run(PRAVILA), c.code) << c.remove;
    EXPECT_EQ(test::Row(1), Field(" 2. Krizic kruzic", 48));
  }
}

// The sign choice.

class SignChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    s = &con::InstallScript(80, 25);
    con::TextColor(7);  // as the launcher leaves it
  }
  con::ScriptBackend* s = nullptr;
  // Neither start value is a sign, so a variable that was not set shows up in the checks.
  char A = 0, B = '?';
};

TEST_F(SignChoice, AcceptedLinesSetBothSignsAndConfirm) {
  struct Case {
    const char* line;
    char a, b;
    std::string confirmation;  // row 7
  };
  const Case cases[] = {
      {"x", 'X', 'O', Field(" Igrac 2: O", 41)},  {"X", 'X', 'O', Field(" Igrac 2: O", 41)},
      {"o", 'O', 'X', Field(" Igrac 2: X", 40)},  {"O", 'O', 'X', Field(" Igrac 2: X", 40)},
      {"xo", 'X', 'O', Field(" Igrac 2: O", 41)}, {"Ox x", 'O', 'X', Field(" Igrac 2: X", 40)},
  };
  for (const Case& c : cases) {
    // A fresh script for each case keeps waits and screen contents of the previous one out of the
    // checks.
    s = &con::InstallScript(80, 25);
    A = 0, B = '?';
    s->Line(c.line);
    std::vector<std::string> rows_at_wait;
    // The hook runs at each wait, so two equal entries show that the confirmation stays up through
    // both.
    s->on_wait = [&](int, const con::Window&) { rows_at_wait.push_back(test::Row(7)); };
    ODABIR_IGRACA(A, B);
    EXPECT_EQ(A, c.a) << c.line;
    EXPECT_EQ(B, c.b) << c.line;
    EXPECT_EQ(s->waits, (std::vector<int>{1000, 1000})) << c.line;
    EXPECT_EQ(rows_at_wait, (std::vector<std::string>{c.confirmation, c.confirmation})) << c.line;
    EXPECT_EQ(test::Row(6), "") << c.line;
  }
}

TEST_F(SignChoice, RefusedLinesShowTheErrorAndAskAgainOnAClearedScreen) {
  for (const char* line : {"", "0", " x", "a", "+", "\x01"}) {
    s = &con::InstallScript(80, 25);
    A = 0, B = '?';
    s->Line(line);
    std::string at_wait;
    s->on_wait = [&](int, const con::Window&) { at_wait = test::Row(7); };
    // Only one line is scripted, so the second question ends the run in a read fault and leaves
    // its screen to be checked.
    EXPECT_EQ(test::Run([&] { ODABIR_IGRACA(A, B); }), con::kReadFault) << "no second line";
    EXPECT_EQ(at_wait, Field(" Unijeli ste krivi znak!", 46)) << int(line[0]);
    EXPECT_EQ(s->waits, std::vector<int>{1000});
    EXPECT_EQ(B, '?') << "B is left alone";
    // Asked again from the start: the question, the prompt, nothing below.
    EXPECT_EQ(test::ScreenText(), "\n\n" + Field(" Zelite li biti X ili O?", 45) + "\n\n" +
                                      Field(" Igrac 1:", 39) + "\n");
    // The prompt's colon is in column 39 and a space follows it, so typing starts in column 41.
    EXPECT_EQ(con::WhereX(), 41);
  }
}

TEST_F(SignChoice, TheScreenInWhiteWithItsFields) {
  s->Line("o");
  std::string screen;
  s->on_wait = [&](int, const con::Window&) { screen = test::ScreenText(); };
  ODABIR_IGRACA(A, B);
  EXPECT_EQ(screen, "\n\n" + Field(" Zelite li biti X ili O?", 45) + "\n\n" +
                        Field(" Igrac 1: ", 40) + "o\n\n" + Field(" Igrac 2: X", 40) + "\n");
  for (auto [x, y] : {std::pair{23, 3}, {32, 5}, {41, 5}, {32, 7}, {40, 7}})
    EXPECT_EQ(test::ColourAt(x, y), 15) << x << "," << y;
}

TEST_F(SignChoice, AsksAgainUntilASignIsTyped) {
  s->Line("").Line("0").Line(" o").Line("nije").Line("o");
  ODABIR_IGRACA(A, B);
  EXPECT_EQ(A, 'O');
  EXPECT_EQ(B, 'X');
  // Four refused lines wait once each and the accepted one twice: 4 + 2 = 6.
  EXPECT_EQ(s->waits, (std::vector<int>{1000, 1000, 1000, 1000, 1000, 1000}));
  EXPECT_EQ(test::Row(3), Field(" Zelite li biti X ili O?", 45));
  EXPECT_EQ(test::Row(7), Field(" Igrac 2: X", 40));
  EXPECT_EQ(test::Row(8), "");
}

}  // namespace
