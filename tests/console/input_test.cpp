// Key and line input through the scripted console: echo, editing, characters, texts and numbers.
#include <gtest/gtest.h>

#include <random>

#include "console/keys.h"
#include "tests/support/harness.h"

namespace {

// Feeds typed keys to a scripted console and checks what the reading calls return, what the screen
// shows and where the cursor ends. SetUp installs a new 80 x 25 script before each test; the test
// queues input with Keys, Extended or Line (which adds the Enter), and the con calls then take it
// in order. What one read leaves in the queue is there for the next, so the order of the calls
// matters. A test that installs another script must also point `script` at it.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { script = &con::InstallScript(80, 25); }
  con::ScriptBackend* script;
};

// Up's 72 is also the letter 'H'; only the 0 before it tells the arrow from typed text.
TEST_F(InputTest, ExtendedKeysComeAsZeroThenTheirCode) {
  script->Keys("a").Extended(72).Keys("\r\x1b");
  EXPECT_EQ(con::ReadKey(), 'a');
  EXPECT_EQ(con::ReadKey(), 0);
  EXPECT_EQ(con::ReadKey(), 72);
  EXPECT_EQ(con::ReadKey(), 13);
  EXPECT_EQ(con::ReadKey(), 27);
  EXPECT_EQ(test::Row(1), "") << "keys are not echoed";
}

TEST_F(InputTest, ExtendedKeysOtherThanTheArrowsAreNoKeys) {
  // Their second codes are letters: Page Down's 81 is 'Q', Insert's 82 'R', F9's 67 'C'.
  std::vector<int> others = {con::kKeyHome,
                             con::kKeyEnd,
                             con::kKeyPageUp,
                             con::kKeyPageDown,
                             con::kKeyInsert,
                             con::kKeyDelete,
                             con::kKeyF11,
                             con::kKeyF12,
                             con::kKeyShiftTab,
                             con::kKeyCenter,
                             3};
  for (int f = 0; f < 10; ++f) others.push_back(con::kKeyF1 + f);
  // All 21 codes are queued ahead of Down, so a single one let through would show as a wrong code
  // after the first 0.
  for (int code : others) script->Extended(code);
  script->Extended(con::kKeyDown).Keys("x");
  EXPECT_EQ(con::ReadKey(), 0);
  EXPECT_EQ(con::ReadKey(), con::kKeyDown);
  EXPECT_EQ(con::ReadKey(), 'x');
}

TEST_F(InputTest, TypingNeverScrollsTheWindow) {
  // A prompt on the next to last row: the line takes the row but its last cell, so that neither
  // the echo nor Enter goes below the last row.
  con::GotoXY(1, 1);
  // A witness: if the window scrolled by a row, this text would leave row 1.
  con::Write("board");
  con::GotoXY(1, 24);
  // Of the 200 characters 79 fit in an 80 column row less its last cell; the others are neither
  // echoed nor returned.
  script->Line(std::string(200, 'z'));
  std::string typed = con::ReadText();
  EXPECT_EQ(typed, std::string(79, 'z'));
  EXPECT_EQ(test::Row(1), "board");
  EXPECT_EQ(test::Row(24), std::string(79, 'z'));
  EXPECT_EQ(con::WhereY(), 25);
  // The game's wipe of as many blanks as were typed fits the same cells.
  con::GotoXY(1, 24);
  con::Write(std::string(typed.size(), ' '));
  EXPECT_EQ(test::Row(1), "board");
}

TEST_F(InputTest, LineInputDropsTheSecondCodeOfAnExtendedKeyReadBefore) {
  // The first ReadKey takes the 0 and leaves 72 pending; the line input has to discard it, or it
  // would start the answer as 'H'.
  script->Extended(72).Line("x");
  EXPECT_EQ(con::ReadKey(), 0);
  EXPECT_EQ(con::ReadAnswer(), 'x');
  script->Keys("k");
  EXPECT_EQ(con::ReadKey(), 'k') << "no stale 72";
}

TEST_F(InputTest, LineInputEchoesInTheCurrentColourAndEditsWithBackspace) {
  con::TextColor(10);
  // The prompt ends in column 45, so it follows 42 blanks and the echo starts in column 46.
  con::Write(" > ", 45);
  // The backspace removes 'b', the extended key adds nothing, and "acd" is left.
  script->Keys("ab\bc").Extended(75).Keys("d\r");
  EXPECT_EQ(con::ReadText(), "acd");
  EXPECT_EQ(test::Row(1), std::string(42, ' ') + " > acd");
  EXPECT_EQ(test::ColourAt(46, 1), 10);
  EXPECT_EQ(con::WhereX(), 1);
  EXPECT_EQ(con::WhereY(), 2);
}

TEST_F(InputTest, BackspaceOnAnEmptyLineKeepsThePrompt) {
  con::Write("> ");
  script->Keys("\b\bx\r");
  EXPECT_EQ(con::ReadText(), "x");
  EXPECT_EQ(test::Row(1), "> x");
}

TEST_F(InputTest, ReadCharGivesTheLineEndAndAnEmptyLineGives13) {
  // The line end reads as two characters, 13 and 10. ReadAnswer on the empty line gives 13 and
  // uses up the rest of it, so no key is left.
  script->Line("hi").Line("");
  EXPECT_EQ(con::ReadChar(), 'h');
  EXPECT_EQ(con::ReadChar(), 'i');
  EXPECT_EQ(con::ReadChar(), 13);
  EXPECT_EQ(con::ReadChar(), 10);
  EXPECT_EQ(con::ReadAnswer(), 13);
  EXPECT_EQ(script->KeysLeft(), 0u);
}

TEST_F(InputTest, AnswersTakeTheFirstCharacterOfAFreshLine) {
  // Each answer uses up its whole line: the "2" and the "abc" are dropped. A leading blank is an
  // answer, not skipped.
  script->Line("12").Line(" 1").Line("5abc");
  EXPECT_EQ(con::ReadAnswer(), '1');
  EXPECT_EQ(con::ReadAnswer(), ' ');
  EXPECT_EQ(con::ReadAnswer(), '5');
}

TEST_F(InputTest, LinesStopAt254Characters) {
  // From the top of the window 254 characters take less than four rows, so here the cap on the
  // length decides, not the window's last row.
  script->Line(std::string(300, 'z'));
  EXPECT_EQ(con::ReadText(), std::string(254, 'z'));
}

TEST_F(InputTest, TypedEscapeSequencesAreJustGlyphs) {
  script->Keys("\x1b[2J\r");
  EXPECT_EQ(con::ReadText(), "\x1b[2J");
  EXPECT_EQ(test::ByteAt(1, 1), 27);
}

TEST_F(InputTest, WholeNumbers) {
  struct Case {
    std::vector<std::string> lines;
    int value;
  };
  // Blanks, tabs and empty lines before the number are skipped, and a blank ends it. The lowest
  // int is written as a subtraction because 2147483648 does not fit an int literal.
  const Case cases[] = {
      {{"5"}, 5},
      {{"   7"}, 7},
      {{"", "", "3"}, 3},
      {{"5 7"}, 5},
      {{"-12"}, -12},
      {{"+4"}, 4},
      {{"2147483647"}, 2147483647},
      {{"\t 9"}, 9},
      {{" +5"}, 5},
      {{"-0"}, 0},
      {{"-2147483648"}, -2147483647 - 1},
  };
  for (const Case& c : cases) {
    script = &con::InstallScript();
    for (const std::string& line : c.lines) script->Line(line);
    EXPECT_EQ(con::ReadInt(), c.value) << c.lines.back();
    // ReadInt may leave part of the line, such as the 7 of "5 7"; ReadLn takes it.
    con::ReadLn();
    EXPECT_EQ(script->KeysLeft(), 0u);
  }
}

TEST_F(InputTest, NotAWholeNumberIsRuntimeError106) {
  // The long numbers lie one outside the int range at either end, so they must fail rather than
  // wrap around.
  for (std::string line : {"abc", "5x", "2147483648", "-2147483649", "1.5", "x 5", "+-5", "-+5",
                           "--5", "++5", "+", "-", "+ 5", "5-", "+2147483648"}) {
    script = &con::InstallScript();
    script->Line(line);
    EXPECT_EQ(test::Run([] { con::ReadInt(); }), con::kInvalidNumber) << line;
  }
}

TEST_F(InputTest, InputThatEndsIsAFailureNotASpin) {
  EXPECT_EQ(test::Run([] { con::ReadKey(); }), con::kReadFault);
  EXPECT_EQ(test::Run([] { con::ReadAnswer(); }), con::kReadFault);
}

TEST_F(InputTest, WaitsAreRecordedAndMoveTheClock) {
  std::uint64_t before = script->TickMs();
  con::Delay(1000);
  con::Delay(2500);
  // The script does not sleep: it notes each wait and moves its clock by 1000 + 2500 = 3500.
  EXPECT_EQ(script->waits, (std::vector<int>{1000, 2500}));
  EXPECT_EQ(script->TickMs(), before + 3500);
}

TEST_F(InputTest, RandomIsMt19937ScaledByMultiplication) {
  con::RandSeed(12345);
  std::mt19937 reference(12345);
  for (std::uint32_t n : {15u, 1000u, 8u, 1u}) {
    // The high half of the 64-bit product lies in 0 to n - 1: a draw of 2^31 with n = 15 gives 7.
    // In 32 bits the product would overflow.
    std::uint32_t expected =
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(reference()) * n) >> 32);
    EXPECT_EQ(con::Random(n), expected);
  }
  // Reseeding from the same clock gives the same numbers.
  con::Randomize();
  std::uint32_t first = con::Random(1000);
  con::Randomize();
  EXPECT_EQ(con::Random(1000), first);
}

}  // namespace
