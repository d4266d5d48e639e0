// Vjesalo on the scripted console and the drawing surface: menu, dialogs, rounds, figure, files.
#include "games/hangman/hangman.h"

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

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// The hangman's files below its folder.
const std::string kRules(hangman::kRulesFile.prefix), kWords(hangman::kWordFile.prefix);

// `text` starting in column `col`.
std::string From(int col, const std::string& text) {
  // Columns count from 1, so From(23, " Dobrodosli") has 22 blanks before the text, and the text's
  // own leading blank puts the D in column 24.
  return std::string(col - 1, ' ') + text;
}

// Only colour 15 counts as drawn; a point of another colour, or one past the surface's edge, does
// not.
bool On(int x, int y) {
  return graph::PixelAt(x, y) == 15;
}

// A point on each of the five gallows lines.
bool GallowsDrawn() {
  return On(620, 400) && On(650, 250) && On(660, 125) && On(720, 100) && On(785, 120);
}

// Which figure parts (head, body, left leg, right leg, arm) the surface shows.
std::vector<bool> FigureParts() {
  // The order is that in which the misses draw the parts, and FigureGrowsOnePartPerMiss relies on
  // it: entry n belongs to miss n + 1. The head is tested at its left, right and top, the body at
  // two heights, so that a stray line through one point does not pass for either.
  return {On(755, 165) && On(815, 165) && On(785, 135), On(785, 260) && On(785, 300), On(750, 375),
          On(825, 375), On(750, 260)};
}

int FigurePartCount() {
  int count = 0;
  for (bool part : FigureParts()) count += part;
  return count;
}

// The figure has one arm: nothing may be drawn right of the body, below the head, above the legs.
bool RightOfBodyEmpty() {
  // The body stands at x = 785, so the scan starts at 790, just clear of it. Any colour but 0
  // fails, not just the white of the figure.
  for (int y = 200; y <= 320; ++y) {
    for (int x = 790; x <= 840; ++x) {
      if (graph::PixelAt(x, y) > 0) return false;  // -1 past the surface's edge
    }
  }
  return true;
}

bool MenuShown() {
  return test::Row(4) == From(23, " Dobrodosli u igru Vjesalo") &&
         test::Row(13) == From(25, " Sto zelite uciniti?");
}

// The '>' stands in column 34 and the cursor waits in column 36. Checking the cursor as well as
// the text tells a menu that is waiting with nothing typed from one whose rows are merely still on
// the screen.
bool MenuWaitsForChoice() {
  return MenuShown() && con::WhereY() == 14 && con::WhereX() == 36;
}

// Each test plays in a temporary data folder of its own with a two-line rules file and the single
// word "kuca", which it may replace before Play. `s` is the script now installed: a test that
// plays again installs a new one and must point `s` at it, or its keys go to the old script.
class Hangman : public ::testing::Test {
 protected:
  void SetUp() override {
    graph::UseWindow(false);
    // Taken before the assertion below, which can end SetUp early: TearDown runs even then and
    // goes back to this folder.
    old_ = fs::current_path();
    std::string name = (fs::temp_directory_path() / "lumano_hangman_XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir_ = name;
    fs::create_directory(dir_ / hangman::kFolder);
    Rules("Pravila\nigre\n");
    Words("kuca\n");
    // The game finds its files relative to the working directory, so this must come before the
    // first Play. Write uses the full path and works either way.
    fs::current_path(dir_);
    s = &con::InstallScript(80, 25);
  }
  void TearDown() override {
    // A run that ends inside a round leaves the drawing surface open, and it would still be open
    // in the next test.
    CloseGraph();
    // Back to the old folder first, so that the working directory is not the one being removed.
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  void Rules(const std::string& text) { Write(kRules, text); }
  void Words(const std::string& text) { Write(kWords, text); }
  void Write(const std::string& name, const std::string& text) {
    // Binary mode keeps "\r\n" and control characters as the test gives them. The stream is a
    // temporary, closed at the end of the statement, so the game finds the whole text when it
    // opens the file.
    std::ofstream(dir_ / hangman::kFolder / name, std::ios::binary) << text;
  }
  fs::path Data(const std::string& name) const { return dir_ / hangman::kFolder / name; }
  // Returns the code the run ended with. 100 means the game was waiting for input and the script
  // had none left, so the screen checked afterwards is the one it waited on; 0 is the menu's own
  // exit, 2 a missing file and 3 a missing folder.
  int Play() {
    return test::Run([] { MENU(); });
  }

  con::ScriptBackend* s = nullptr;
  fs::path dir_, old_;
};

// Menu

TEST_F(Hangman, MenuRowsColumnsAndColours) {
  // With an empty script the run stops at the first prompt, which leaves the menu as first drawn.
  EXPECT_EQ(Play(), 100);
  const std::vector<std::string> rows = {
      "",
      "",
      "",
      From(23, " Dobrodosli u igru Vjesalo"),
      From(23, " _________________________"),
      "",
      "",
      From(29, " 1. Pravila"),
      From(29, " 2. Igra"),
      From(29, " 3. Izlaz"),
      "",
      "",
      From(25, " Sto zelite uciniti?"),
      From(34, ">"),
  };
  for (int y = 1; y <= 14; ++y) EXPECT_EQ(test::Row(y), rows[y - 1]) << "row " << y;
  // The index of the first character that is not blank counts from 0 and columns from 1: row 4
  // starts with 23 blanks, so its colour is read in column 24.
  for (int y : {4, 5, 13, 14})
    EXPECT_EQ(test::ColourAt(rows[y - 1].find_first_not_of(' ') + 1, y), 14);
  for (int y : {8, 9, 10}) EXPECT_EQ(test::ColourAt(30, y), 15);
  EXPECT_EQ(con::WhereX(), 36);
  EXPECT_EQ(con::WhereY(), 14);
}

// Each line is recognised by one row of the screen it leads to. "31" opens the exit dialog through
// its '3', while " 1" is no choice because its first character is a blank.
TEST_F(Hangman, MenuTakesTheFirstCharacterOfTheLine) {
  struct Case {
    std::string line;
    int marker_row;
    std::string marker;
  } cases[] = {
      {"1", 1, "Pravila"},
      {"2x", 3, "    Rijec: * * * *"},
      {"31", 2, From(19, " Jeste li sigurni da zelite izaci iz igre?")},
      // Not a choice: the menu is drawn again, its prompt empty.
      {"x", 14, From(34, ">")},
      {"", 14, From(34, ">")},
      {" 1", 14, From(34, ">")},
      {"4", 14, From(34, ">")},
      {"0", 14, From(34, ">")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line '" + c.line + "'");
    // A new script for each case gives a fresh screen and an empty list of waits, so nothing of
    // the case before can satisfy the checks.
    s = &con::InstallScript(80, 25);
    s->Line(c.line);
    EXPECT_EQ(Play(), 100);
    EXPECT_EQ(test::Row(c.marker_row), c.marker);
    EXPECT_TRUE(s->waits.empty());
    // The "2x" case stops inside a round with the surface open; the next case must start without
    // it.
    CloseGraph();
  }
}

TEST_F(Hangman, InvalidChoiceShowsTheMenuAgainAtOnce) {
  s->Line("7");
  EXPECT_EQ(Play(), 100);
  EXPECT_TRUE(MenuWaitsForChoice());
  EXPECT_EQ(test::Row(16), "");  // the message went with the clearing
  EXPECT_TRUE(s->waits.empty());
}

// Rules and their dialog

TEST_F(Hangman, RulesShowTheFileLineByLineInWhite) {
  // A text line holds 255 characters, so the 300 'x' show as three rows of 80 and one of 15, and
  // the other 45 are dropped. "kraj" then stands on row 5 and the cursor on row 6.
  struct Case {
    std::string file;
    std::vector<std::string> rows;
    int cursor_row;
  } cases[] = {
      {"Pravila\nigre\n", {"Pravila", "igre"}, 3},
      {"Pravila\r\nigre", {"Pravila", "igre"}, 3},
      {"", {""}, 2},  // an empty file still shows one empty line
      {"\n\n", {"", ""}, 3},
      {std::string(300, 'x') + "\nkraj\n",
       {std::string(80, 'x'), std::string(80, 'x'), std::string(80, 'x'), std::string(15, 'x'),
        "kraj"},
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.substr(0, 20));
    Rules(c.file);
    s = &con::InstallScript(80, 25);
    s->Line("1");
    EXPECT_EQ(Play(), 100);  // waiting for the key after the rules
    for (std::size_t i = 0; i < c.rows.size(); ++i) EXPECT_EQ(test::Row(i + 1), c.rows[i]);
    EXPECT_EQ(con::WhereY(), c.cursor_row);
    EXPECT_EQ(con::WhereX(), 1);
    EXPECT_EQ(test::ColourAt(1, 1), 15);
  }
}

TEST_F(Hangman, RulesDialogRows) {
  // The "k" is the key awaited below the rules; any dialog comes only after it. The run then stops
  // at the dialog's own prompt.
  s->Line("1").Keys("k");
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(test::ScreenText(), "\n\n" + From(24, " Zelite li se vratiti na menu?") + "\n\n" +
                                    From(21, "                Y/N") + "\n\n" + From(37, ">") +
                                    "\n");
  EXPECT_EQ(test::ColourAt(25, 3), 15);
  EXPECT_EQ(test::ColourAt(37, 5), 15);
  EXPECT_EQ(con::WhereX(), 39);
  EXPECT_EQ(con::WhereY(), 7);
}

TEST_F(Hangman, RulesDialogAnswers) {
  // The rules file goes missing once the dialog is up, so showing the rules again ends the run
  // with error 2 right after the answer's message, which stays on the screen.
  struct Case {
    std::string line;
    // 100 is a return to the menu, where the script is spent; 2 is an attempt to show the rules
    // again without their file.
    int code;
    std::string row9;
    std::vector<int> waits;
  } cases[] = {
      {"Y", 100, "", {}},
      {"y", 100, "", {}},
      {"yes", 100, "", {}},
      {"Y/N", 100, "", {}},
      {"N", 2, From(38, "OK."), {500}},
      {"n", 2, From(38, "OK."), {500}},
      {"no", 2, From(38, "OK."), {500}},
      {"x", 2, From(20, "Ta opcija ne postoji."), {}},
      {"", 2, From(20, "Ta opcija ne postoji."), {}},
      {" y", 2, From(20, "Ta opcija ne postoji."), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line '" + c.line + "'");
    // The case before may have removed the file, so it is written again for each one.
    Rules("Pravila\n");
    s = &con::InstallScript(80, 25);
    // The hook also runs at prompts that take a whole line, so it sees the dialog before its
    // answer is read. Should it run there more than once, removing a file that is already gone is
    // no error.
    s->on_key = [&](const con::Window&) {
      if (test::Row(3).find("Zelite li se vratiti") != std::string::npos) fs::remove(Data(kRules));
    };
    s->Line("1").Keys("k").Line(c.line);
    EXPECT_EQ(Play(), c.code);
    EXPECT_EQ(s->waits, c.waits);
    // After a yes the menu has replaced the dialog, so its rows can be checked only when the run
    // ended with the missing file.
    if (c.code == 100) {
      EXPECT_TRUE(MenuWaitsForChoice());
    } else {
      EXPECT_EQ(test::Row(9), c.row9);
      EXPECT_EQ(test::Row(3), From(24, " Zelite li se vratiti na menu?"));
    }
  }
}

// Three dialogs in one run: "no" and "x" both show the rules again, which takes another key each
// time, and "y" leaves. Only the "no" pauses, so a single wait of 500 is recorded, with "OK." on
// the screen.
TEST_F(Hangman, RulesAgainAfterNoUntilYes) {
  s->Line("1").Keys("k").Line("no").Keys("k").Line("x").Keys("k").Line("y");
  std::vector<std::string> firsts;
  s->on_wait = [&](int, const con::Window&) { firsts.push_back(test::Row(9)); };
  EXPECT_EQ(Play(), 100);
  EXPECT_TRUE(MenuWaitsForChoice());
  EXPECT_EQ(s->waits, std::vector<int>{500});
  EXPECT_EQ(firsts, std::vector<std::string>{From(38, "OK.")});
}

TEST_F(Hangman, DialogsWaitForANewLineAfterTheirAnswer) {
  // The rest of an answered line is dropped: 'Y' and '3' here must not answer the next prompt.
  s->Line("1").Keys("k").Line("nY").Keys("k");
  // Had the 'Y' been kept, it would have answered the second dialog and the menu would stand here
  // instead.
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(test::Row(3), From(24, " Zelite li se vratiti na menu?"));

  s = &con::InstallScript(80, 25);
  // Likewise a '3' left over from "n3" would open the exit dialog again, and the run would not end
  // at the menu.
  s->Line("3").Line("n3");
  EXPECT_EQ(Play(), 100);
  EXPECT_TRUE(MenuWaitsForChoice());
}

// Exit dialog

TEST_F(Hangman, ExitDialogRows) {
  s->Line("3");
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(test::ScreenText(), "\n" + From(19, " Jeste li sigurni da zelite izaci iz igre?") +
                                    "\n\n" + From(21, "                Y/N") + "\n\n" +
                                    From(37, ">") + "\n");
  EXPECT_EQ(test::ColourAt(20, 2), 15);
  EXPECT_EQ(con::WhereX(), 39);
  EXPECT_EQ(con::WhereY(), 6);
}

// Only a first letter y or Y leaves. An unknown answer or an empty line goes back to the menu
// without a message or a pause, unlike in the rules dialog, which repeats the rules.
TEST_F(Hangman, ExitDialogAnswers) {
  struct Case {
    std::string line;
    bool leaves;
  } cases[] = {
      {"y", true},  {"Y", true},   {"yes", true}, {"n", false},
      {"N", false}, {"no", false}, {"x", false},  {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("line '" + c.line + "'");
    s = &con::InstallScript(80, 25);
    std::string farewell;
    // The farewell is read during the 1500 ms pause, because the screen is cleared before the
    // program ends.
    s->on_wait = [&](int, const con::Window&) { farewell = test::Row(8); };
    s->Line("3").Line(c.line);
    if (c.leaves) {
      EXPECT_EQ(Play(), 0);
      EXPECT_EQ(s->waits, std::vector<int>{1500});
      EXPECT_EQ(farewell, From(32, " Dovidjenja."));
      EXPECT_EQ(test::ScreenText(), "");
      EXPECT_EQ(con::TextAttr(), 15);
    } else {
      EXPECT_EQ(Play(), 100);
      EXPECT_TRUE(s->waits.empty());
      EXPECT_TRUE(MenuWaitsForChoice());
    }
  }
}

// Rounds

TEST_F(Hangman, TurnScreenRows) {
  Words("ruka\n");
  // 'u' is a hit in the second place of "ruka" and 'x' a miss, so both kinds of guess appear in
  // the list.
  s->Line("2").Keys("ux");
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(test::ScreenText(),
            "\n\n    Rijec: * u * *\n\n    Koristena slova su : u x\n\n"
            "    Unesite slovo:\n");
  // test::Row drops blanks at the end of a row, so this one is read with them: 11 characters of
  // label and 4 positions of 2 characters each make 19, the last a blank.
  EXPECT_EQ(con::Screen().Row(3, false).substr(0, 19), "    Rijec: * u * * ");
  EXPECT_EQ(test::ColourAt(5, 3), 15);
  EXPECT_EQ(test::ColourAt(5, 7), 15);
  EXPECT_EQ(con::WhereX(), 20);
  EXPECT_EQ(con::WhereY(), 7);
  EXPECT_TRUE(graph::IsOpen());
  EXPECT_TRUE(GallowsDrawn());
}

// No case reaches six misses or uncovers the whole word, so each run stops inside its round with
// the turn screen up and the figure still drawn. The number of parts stands for the number of
// misses.
TEST_F(Hangman, GuessesRevealListAndCount) {
  struct Case {
    std::string word, keys, mask_row, used_row;
    int misses;
  } cases[] = {
      {"banana", "a", "* a * a * a", "a", 0},
      {"banana", "aa", "* a * a * a", "a a", 0},  // a revealed letter again is a hit
      {"banana", "xx", "* * * * * *", "x x", 2},  // a wrong key twice is two misses
      {"banana", "an", "* a n a n a", "a n", 0},
      {"Aa", "A", "A *", "A", 0},
      {"Aa", "a", "* a", "a", 0},
      {"kuca", "KUCA", "* * * *", "K U C A", 4},
      {"morski pas", " ", "* * * * * *   * * *", "", 0},  // the blank is a position too
      {"ab1", "1.", "* * 1", "1 .", 1},
      {"a*", "*", "* *", "*", 0},
      {"ab", "x\x1b", "* *", "x \x1b", 2},  // Esc is a key like any other
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word + " / " + c.keys);
    Words(c.word + "\n");
    s = &con::InstallScript(80, 25);
    s->Line("2").Keys(c.keys);
    EXPECT_EQ(Play(), 100);
    EXPECT_EQ(test::Row(3), "    Rijec: " + c.mask_row);
    // The list follows the colon after one blank. A guessed blank leaves only blanks there, which
    // test::Row drops, so that row ends at the colon.
    EXPECT_EQ(test::Row(5),
              "    Koristena slova su :" + (c.used_row.empty() ? "" : " " + c.used_row));
    EXPECT_EQ(FigurePartCount(), c.misses);
    CloseGraph();
  }
}

TEST_F(Hangman, EnterAndLineFeedKeysMoveTheCursorWhenListed) {
  Words("kuca\n");
  // Keys are listed raw, each followed by a blank. The '\r' sends the cursor to column 1, its
  // blank lands there and the 'b' in column 2, over the margin of the label.
  s->Line("2").Keys("a\rb");
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(test::Row(5), " b  Koristena slova su : a");

  s = &con::InstallScript(80, 25);
  // The '\n' moves the output one row down instead, so the prompt goes from row 7 to row 8.
  s->Line("2").Keys("a\n");
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(test::Row(5), "    Koristena slova su : a");
  EXPECT_EQ(test::Row(8), "    Unesite slovo:");  // one row further down
  EXPECT_EQ(con::WhereY(), 8);
}

TEST_F(Hangman, FigureGrowsOnePartPerMissAndWindowClosesAfterTheSixth) {
  Words("a\n");
  s->Line("2").Keys("bcdefg");
  std::vector<std::vector<bool>> seen;
  bool gallows_always = true, one_arm = true, closed_at_question = false;
  // The hook runs before each key is taken, so the first entry is the empty gallows and entry n
  // the figure after n misses. It runs once more at the question, where the window must be closed
  // already.
  s->on_key = [&](const con::Window&) {
    if (graph::IsOpen()) {
      seen.push_back(FigureParts());
      gallows_always = gallows_always && GallowsDrawn();
      one_arm = one_arm && RightOfBodyEmpty();
    } else if (test::Row(10) == From(31, ">")) {
      closed_at_question = true;
    }
  };
  EXPECT_EQ(Play(), 100);
  // An assertion that ends the test, because the loop below indexes six entries.
  ASSERT_EQ(seen.size(), 6u);
  for (int misses = 0; misses < 6; ++misses) {
    std::vector<bool> expected(5);
    for (int part = 0; part < misses; ++part) expected[part] = true;
    EXPECT_EQ(seen[misses], expected) << "after " << misses << " misses";
  }
  EXPECT_TRUE(gallows_always);
  EXPECT_TRUE(one_arm);
  EXPECT_TRUE(closed_at_question);
}

TEST_F(Hangman, WinScreenAndQuestion) {
  Words("kuca\n");
  s->Line("2").Keys("xkuca");
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(test::ScreenText(), "\n Pogodio/la si rijec!\n\n Tocna rijec je: kuca\n\n" +
                                    From(16, " Zelite li odigrati jos jednu partiju?") + "\n\n" +
                                    From(32, "Y/N") + "\n\n" + From(31, ">") + "\n");
  EXPECT_EQ(test::ColourAt(2, 2), 15);
  EXPECT_EQ(test::ColourAt(32, 8), 15);
  EXPECT_EQ(con::WhereX(), 33);
  EXPECT_EQ(con::WhereY(), 10);
  EXPECT_FALSE(graph::IsOpen());
}

TEST_F(Hangman, LossScreenAndQuestion) {
  Words("kuca\n");
  // The 'k' is a hit and costs nothing; the six letters of "qwerty" are not in the word and lose
  // the round.
  s->Line("2").Keys("kqwerty");
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(test::ScreenText(), "\n" + From(29, " GAME OVER") + "\n\n" +
                                    From(22, " Trazena rijec je: kuca") + "\n\n" +
                                    From(16, " Zelite li odigrati jos jednu partiju?") + "\n\n" +
                                    From(32, "Y/N") + "\n\n" + From(31, ">") + "\n");
  EXPECT_EQ(con::WhereX(), 33);
  EXPECT_FALSE(graph::IsOpen());
}

// The question takes a single key, not a line, and only n or N ends the play. Enter, Esc and the
// rest start a new round, which must begin with a hidden word, an empty list and no figure.
TEST_F(Hangman, QuestionAnswers) {
  struct Case {
    char key;
    bool again;
  } cases[] = {{'n', false}, {'N', false},   {'y', true}, {'Y', true},
               {'\r', true}, {'\x1b', true}, {' ', true}, {'j', true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    Words("a\n");
    s = &con::InstallScript(80, 25);
    s->Line("2").Keys("a").Keys(std::string(1, c.key));
    EXPECT_EQ(Play(), 100);
    if (c.again) {
      EXPECT_EQ(test::Row(3), "    Rijec: *");
      EXPECT_EQ(test::Row(5), "    Koristena slova su :");
      EXPECT_TRUE(graph::IsOpen());
      EXPECT_EQ(FigurePartCount(), 0);
    } else {
      EXPECT_TRUE(MenuWaitsForChoice());
      EXPECT_FALSE(graph::IsOpen());
    }
    CloseGraph();
  }
}

TEST_F(Hangman, ArrowKeyIsTwoKeys) {
  // Two guesses: code 0, a miss, and 'H'.
  Words("zH\n");
  // Extended(72) delivers code 0 and then 72, which is 'H'. The 0 is a miss and the 'H' uncovers
  // the second letter.
  s->Line("2").Extended(72);
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(test::Row(3), "    Rijec: * H");
  // The label is 25 characters long, so the first listed key stands in column 26 and the second,
  // after a blank, in column 28.
  EXPECT_EQ(test::ByteAt(26, 5), 0);
  EXPECT_EQ(test::ByteAt(28, 5), 'H');
  EXPECT_EQ(FigurePartCount(), 1);
  CloseGraph();

  // The sixth miss, then the answer to the question: a new round.
  Words("a\n");
  s = &con::InstallScript(80, 25);
  // Five misses come first. The 0 is the sixth and ends the round, and the 'H' falls to the
  // question, where it is not an n and so starts a new round.
  s->Line("2").Keys("bcdef").Extended(72);
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(test::Row(3), "    Rijec: *");
  EXPECT_EQ(test::Row(5), "    Koristena slova su :");
  EXPECT_TRUE(graph::IsOpen());
  EXPECT_EQ(FigurePartCount(), 0);
  CloseGraph();

  // The answer to the question, then the first guess of the new round, which wins it.
  Words("P\n");
  s = &con::InstallScript(80, 25);
  // The first 'P' wins. Of the arrow key, 0 answers the question and 80, which is 'P', wins the
  // second round; no key is left, which tells this win screen from the first one.
  s->Line("2").Keys("P").Extended(80);
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(test::Row(2), " Pogodio/la si rijec!");
  EXPECT_EQ(test::Row(4), " Tocna rijec je: P");
  EXPECT_EQ(s->KeysLeft(), 0u);
}

TEST_F(Hangman, UsedLettersKeep255KeysAndLaterKeysStillCount) {
  Words("ab\n");
  // Repeating a revealed letter is a hit, so 300 of them cost no miss and the round is still open
  // for the 'b'.
  s->Line("2").Keys(std::string(300, 'a')).Keys("b");
  std::string last_turn;
  s->on_key = [&](const con::Window&) {
    // Overwritten before each key of the round, so it ends up holding the screen just before the
    // 'b', with the list at its limit.
    if (graph::IsOpen()) last_turn = test::ScreenText();
  };
  EXPECT_EQ(Play(), 100);
  const std::string used = "    Koristena slova su : ";
  std::string listed;
  for (int i = 0; i < 255; ++i) listed += "a ";
  // 25 + 510 characters wrap over seven rows and push the prompt down to row 13.
  std::string expected_rows = used + listed;
  std::string expected;
  // The 535 characters are cut as the 80-column screen wraps them: six full rows and one of 55,
  // rows 5 to 11. Blanks at the end of a row are dropped, as ScreenText does.
  for (std::size_t at = 0; at < expected_rows.size(); at += 80) {
    std::string row = expected_rows.substr(at, 80);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    expected += row + "\n";
  }
  EXPECT_EQ(last_turn, "\n\n    Rijec: a *\n\n" + expected + "\n    Unesite slovo:\n");
  EXPECT_EQ(test::Row(2), " Pogodio/la si rijec!");  // the key after the 300 still counts
}

// The word file

TEST_F(Hangman, LinesBeyondTheHundredthAreNotWords) {
  std::string file;
  for (int i = 0; i < 100; ++i) file += "a\n";
  for (int i = 0; i < 100; ++i) file += "b\n";
  Words(file);
  // The word drawn depends on the clock, so many values are tried. A word "b" would take the key
  // 'a' as a miss, and row 4 would not show the winning text.
  for (std::uint64_t clock = 1; clock <= 40; ++clock) {
    SCOPED_TRACE(clock);
    s = &con::InstallScript(80, 25);
    s->clock_ms = clock * 7919;
    s->Line("2").Keys("a");
    EXPECT_EQ(Play(), 100);
    EXPECT_EQ(test::Row(4), " Tocna rijec je: a");
  }
}

TEST_F(Hangman, LongLineIsCutToTwentyAndStaysWinnable) {
  Words("abcdefghijklmnopqrstuvwxyz\n");
  // These are the first 19 letters; the 't' added below is the twentieth and must win, which it
  // could not if the letters after it were part of the word.
  s->Line("2").Keys("abcdefghijklmnopqrs");
  std::string before_last;
  s->on_key = [&](const con::Window&) {
    if (graph::IsOpen()) before_last = test::Row(3);
  };
  s->Keys("t");
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(before_last, "    Rijec: a b c d e f g h i j k l m n o p q r s *");
  EXPECT_EQ(test::Row(4), " Tocna rijec je: abcdefghijklmnopqrst");
}

TEST_F(Hangman, EmptyWordFileGivesAMessageAndTheMenu) {
  Words("");
  // Starts as true, so that the check below fails if the hook does not run at all.
  bool window_open_at_wait = true;
  std::string message;
  // The message must be read during the pause, since the menu replaces it afterwards. By then the
  // drawing window must be closed again.
  s->on_wait = [&](int, const con::Window&) {
    window_open_at_wait = graph::IsOpen();
    message = test::Row(2);
  };
  s->Line("2");
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(s->waits, std::vector<int>{2000});
  EXPECT_FALSE(window_open_at_wait);
  EXPECT_EQ(message, " Datoteka s rijecima je prazna.");
  EXPECT_TRUE(MenuWaitsForChoice());
}

// In the first case 'a' and '*' are both hits, yet the star keeps the word hidden, and the six
// letters after them lose the round. The second stops one miss earlier, still in play.
TEST_F(Hangman, WordFileEdgeWords) {
  struct Case {
    std::string file, keys;
    int row;
    std::string text;
  } cases[] = {
      {"a*\n", "a*bcdefg", 2, From(29, " GAME OVER")},  // a '*' never looks guessed
      {"a*\n", "a*bcde", 3, "    Rijec: a *"},
      {"kuca", "kuca", 4, " Tocna rijec je: kuca"},  // no line end after the last line
      {"kuca\r\n", "kuca", 4, " Tocna rijec je: kuca"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " / " + c.keys);
    Words(c.file);
    s = &con::InstallScript(80, 25);
    s->Line("2").Keys(c.keys);
    EXPECT_EQ(Play(), 100);
    EXPECT_EQ(test::Row(c.row), c.text);
    CloseGraph();
  }
}

// A blank line (empty, or blanks only, also once cut to 20) is no word: the game never picks it,
// whatever the clock, and a file of nothing else is as empty. The word lines around it count as
// they stand, and the 100 lines read include the blank ones.
TEST_F(Hangman, BlankLinesAreNoWords) {
  std::string hundred;  // 99 blank lines of every kind, then a word
  for (int i = 0; i < 33; ++i) hundred += "\n   \n \t \n";
  struct Case {
    const char* name;
    std::string file;
    std::string word;  // empty: the file has no word
  } cases[] = {
      {"an empty line", "\n", ""},
      {"blank lines of every kind", "\n \n\t\n   \r\n", ""},
      {"twenty blanks before a word", std::string(20, ' ') + "kuca\n", ""},
      {"a blank line at the end", "kuca\n\n", "kuca"},
      {"blank lines around a word", "\n  \nkuca\n \n", "kuca"},
      {"a word on the hundredth line", hundred + "pas\n", "pas"},
      {"a word on the hundred-first line", hundred + "\npas\n", ""},
  };
  for (const Case& c : cases) {
    Words(c.file);
    for (std::uint64_t clock = 1; clock <= 20; ++clock) {
      SCOPED_TRACE(std::string(c.name) + ", clock " + std::to_string(clock));
      s = &con::InstallScript(80, 25);
      s->clock_ms = clock * 7919;
      std::string message;
      s->on_wait = [&](int, const con::Window&) { message = test::Row(2); };
      // For a file without words this adds no keys: the message must come by itself, and the run
      // then stops at the menu.
      s->Line("2").Keys(c.word);
      EXPECT_EQ(Play(), 100);
      if (c.word.empty()) {
        EXPECT_EQ(message, " Datoteka s rijecima je prazna.");
      } else {
        EXPECT_EQ(test::Row(4), " Tocna rijec je: " + c.word);
      }
      CloseGraph();
    }
  }
}

TEST_F(Hangman, WordFileIsReadAgainForEveryRound) {
  Words("kuca\n");
  // The file changes while the question is on the screen, after the first word was drawn. The next
  // round shows three stars for "pas", where a word kept from the first reading would show four.
  s->on_key = [&](const con::Window&) {
    if (test::Row(2) == " Pogodio/la si rijec!") Words("pas\n");
  };
  s->Line("2").Keys("kuca").Keys("y");
  EXPECT_EQ(Play(), 100);
  EXPECT_EQ(test::Row(3), "    Rijec: * * *");
}

// The word file is opened after the window is up and the gallows drawn, the rules file without any
// window. A missing file gives 2, a missing folder 3.
TEST_F(Hangman, MissingFilesEndTheProgram) {
  struct Case {
    std::string remove, choice;
    int code;
    bool window_open;
  } cases[] = {
      {kWords, "2", 2, true},
      {kRules, "1", 2, false},
      {"", "2", 3, true},  // the whole folder
      {"", "1", 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.remove + " / " + c.choice);
    // A case that removes the whole folder leaves nothing to write into, so it is made again
    // before the files.
    fs::create_directories(dir_ / hangman::kFolder);
    Rules("Pravila\n");
    Words("kuca\n");
    fs::remove_all(c.remove.empty() ? dir_ / hangman::kFolder : Data(c.remove));
    s = &con::InstallScript(80, 25);
    s->Line(c.choice);
    EXPECT_EQ(Play(), c.code);
    EXPECT_EQ(graph::IsOpen(), c.window_open);
    if (c.window_open) {
      EXPECT_TRUE(GallowsDrawn());
    } else {
      EXPECT_TRUE(MenuShown());  // the file is opened before the screen is cleared
    }
    CloseGraph();
  }
}

// Hundreds of passes through the menu, the dialogs and rounds run at the same stack depth.

TEST_F(Hangman, HundredsOfPassesKeepTheStackFlat) {
  Words("a\n");
  constexpr int kPasses = 300;
  // The whole script is queued first and played by a single Play. Each pass makes five choices at
  // the menu, one for each line of this loop, and must end at the menu, or the input of the next
  // pass goes to the wrong prompts.
  for (int i = 0; i < kPasses; ++i) {
    s->Line("1").Keys("k").Line("y");                      // rules and back
    s->Line("1").Keys("k").Line("n").Keys("k").Line("Y");  // rules, again, back
    s->Line("3").Line("n");                                // exit declined
    s->Line("x");                                          // invalid choice
    s->Line("2").Keys("a").Keys("y").Keys("a").Keys("N");  // a won round, then another
  }
  s->Line("3").Line("y");
  std::set<void*> frames;
  int menus = 0;
  s->on_key = [&](const con::Window&) {
    // The address of the hook's own frame stands for the stack depth at the menu. If a screen
    // called the menu instead of returning to it, the address would move with every pass and the
    // set would grow.
    if (MenuWaitsForChoice()) {
      ++menus;
      frames.insert(__builtin_frame_address(0));
    }
  };
  EXPECT_EQ(Play(), 0);
  // 300 passes of 5 choices and the final exit make 1501 menus.
  EXPECT_EQ(menus, kPasses * 5 + 1);
  EXPECT_EQ(frames.size(), 1u);
  EXPECT_FALSE(graph::IsOpen());
}

// The shipped data

TEST(HangmanData, WordsAndRulesFitTheGame) {
  std::ifstream words(std::string(LUMANO_DATA_DIR) + "/" + hangman::kWordFile.Name(),
                      std::ios::binary);
  ASSERT_TRUE(words);
  std::string line;
  std::set<std::string> seen;
  int count = 0;
  // The limits are those of the game: a longer word would be cut to 20, and lines after the
  // hundredth are not read. The file is read in binary, so a '\r' stays in the line and fails the
  // check of the characters, as a '*' would.
  while (std::getline(words, line)) {
    ++count;
    SCOPED_TRACE(line);
    EXPECT_FALSE(line.empty());
    EXPECT_LE(line.size(), 20u);
    EXPECT_EQ(line.find_first_not_of("abcdefghijklmnopqrstuvwxyz "), std::string::npos);
    EXPECT_TRUE(seen.insert(line).second) << "twice";
  }
  EXPECT_GE(count, 90);
  EXPECT_LE(count, 100);

  std::ifstream rules(std::string(LUMANO_DATA_DIR) + "/" + hangman::kRulesFile.Name(),
                      std::ios::binary);
  ASSERT_TRUE(rules);
  int rows = 0;
  while (std::getline(rules, line)) {
    ++rows;
    EXPECT_LE(line.size(), 79u) << line;  // no wrap onto the next row
    EXPECT_EQ(line.find_first_not_of(" !\"'(),-.:*?0123456789abcdefghijklmnopqrstuvwxyz"
                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZ_"),
              std::string::npos)
        << line;
  }
  EXPECT_GT(rows, 0);
  EXPECT_LE(rows, 24);  // the whole text stays on one screen while the key is awaited
}

TEST(HangmanData, ARoundWithTheShippedWordsLosesToDigits) {
  const fs::path old = fs::current_path();
  fs::current_path(LUMANO_DATA_DIR);
  graph::UseWindow(false);
  con::ScriptBackend& s = con::InstallScript(80, 25);
  // The shipped words hold only small letters and blanks, so six digits are six misses whichever
  // word is drawn. The rules are shown first, which reads both files in one run.
  s.Line("1").Keys("k").Line("y").Line("2").Keys("012345");
  EXPECT_EQ(test::Run([] { MENU(); }), 100);
  // There is no fixture here to restore the working directory, so it is done right after the run,
  // before the checks.
  fs::current_path(old);
  EXPECT_EQ(test::Row(2), From(29, " GAME OVER"));
  // The answer's label starts after 21 blanks and is 19 characters long, so the word begins at
  // index 40.
  const std::string word = test::Row(4).substr(40);
  std::ifstream words(std::string(LUMANO_DATA_DIR) + "/" + hangman::kWordFile.Name());
  std::set<std::string> all;
  for (std::string line; std::getline(words, line);) all.insert(line);
  EXPECT_TRUE(all.count(word)) << word;
}

}  // namespace
