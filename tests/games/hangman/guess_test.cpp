// Table tests of the hangman rules that need no screen.
#include "games/hangman/guess.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace std::string_literals;

// Twenty characters is the boundary: the 20-letter line stays whole, the 21-letter one loses its
// last letter, and 255 'x' come back as 20.
TEST(WordFromLine, KeepsShortLinesWholeAndCutsLongOnesToTheMask) {
  struct Case {
    std::string line, word;
  } cases[] = {
      {"", ""},
      {"kuca", "kuca"},
      {"morski pas", "morski pas"},
      {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
      {"abcdefghijklmnopqrstu", "abcdefghijklmnopqrst"},
      {std::string(255, 'x'), std::string(20, 'x')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hangman::WordFromLine(c.line), c.word) << c.line;
    // The mask is made from the cut word, one '*' per character, so the two have the same length
    // and a position in one is the same position in the other.
    EXPECT_EQ(hangman::HiddenMask(hangman::WordFromLine(c.line)), std::string(c.word.size(), '*'));
  }
}

// Space and tab are the blanks here. A '\r' or another control character makes the line a word,
// and so does a single letter between blanks.
TEST(IsBlankWord, NoCharacterButBlanks) {
  struct Case {
    std::string word;
    bool blank;
  } cases[] = {
      {"", true},    {" ", true},     {"\t", true},          {"  \t ", true},
      {"a", false},  {" a ", false},  {"morski pas", false}, {"*", false},
      {"\r", false}, {"\x01", false}, {"\xff", false},       {std::string(20, ' '), true},
  };
  for (const Case& c : cases) EXPECT_EQ(hangman::IsBlankWord(c.word), c.blank) << c.word;
}

// Reveal takes the mask so far and returns the next one, keeping what was already shown: 'n' on
// "*a*a*a" opens positions 3 and 5 of "banana" and gives "*anana". IsHit looks at the word alone,
// so a letter already shown is still a hit.
TEST(Guess, HitRevealsEveryPositionOfThatCharacterOnly) {
  struct Case {
    std::string word, mask;
    char key;
    bool hit;
    std::string after;
  } cases[] = {
      {"banana", "******", 'a', true, "*a*a*a"},
      {"banana", "*a*a*a", 'n', true, "*anana"},
      {"banana", "*a*a*a", 'a', true, "*a*a*a"},  // again: a hit that shows nothing new
      {"banana", "*a*a*a", 'x', false, "*a*a*a"},
      {"Aa", "**", 'A', true, "A*"},  // case matters both ways
      {"Aa", "**", 'a', true, "*a"},
      {"kuca", "****", 'K', false, "****"},
      {"morski pas", "**********", ' ', true, "****** ***"},
      {"a*", "**", '*', true, "**"},  // a guessed '*' still looks hidden
      {"", "", 'a', false, ""},
      {"\x01z", "**", '\0', false, "**"},  // the first half of an arrow key is a key like any other
      {"zH", "**", 'H', true, "*H"},
      {"\xe9x", "**", '\xe9', true, "\xe9*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word + " / " + c.key);
    EXPECT_EQ(hangman::IsHit(c.word, c.key), c.hit);
    EXPECT_EQ(hangman::Reveal(c.word, c.mask, c.key), c.after);
  }
}

// IsWon sees the mask and not the word, so one '*' at any position means the round goes on. An
// empty mask has nothing hidden and counts as won.
TEST(Guess, WonOnlyWhenNoPositionIsHidden) {
  struct Case {
    std::string mask;
    bool won;
  } cases[] = {
      {"", true},      {"kuca", true},  {"morski pas", true}, {"*", false},
      {"kuc*", false}, {"*uca", false}, {"ku*a", false},
  };
  for (const Case& c : cases) EXPECT_EQ(hangman::IsWon(c.mask), c.won) << c.mask;
}

TEST(Guess, WordWithAStarCannotBeWon) {
  std::string mask = hangman::HiddenMask("a*b");
  // The s suffix makes a std::string, so the loop runs over three keys; a plain literal would add
  // its closing NUL as a fourth.
  for (char key : "ab*"s) mask = hangman::Reveal("a*b", mask, key);
  EXPECT_EQ(mask, "a*b");
  EXPECT_FALSE(hangman::IsWon(mask));
}

// The number shown is held between 0 and 5: -1 gives 0, and the sixth miss, which ends a round,
// still gives 5.
TEST(GallowsText, CountsThePartsDrawn) {
  const std::pair<int, std::string> cases[] = {
      {0, "Vjesala: nacrtano dijelova covjeka 0 od 5"},
      {1, "Vjesala: nacrtano dijelova covjeka 1 od 5"},
      {5, "Vjesala: nacrtano dijelova covjeka 5 od 5"},
      {6, "Vjesala: nacrtano dijelova covjeka 5 od 5"},  // the losing miss draws nothing more
      {-1, "Vjesala: nacrtano dijelova covjeka 0 od 5"},
  };
  for (const auto& [misses, text] : cases) EXPECT_EQ(hangman::GallowsText(misses), text) << misses;
}

// At 254 keys one more fits; at 255 the list comes back unchanged and the new key is dropped.
TEST(UsedLetters, KeepsEveryKeyInOrderUpTo255) {
  struct Case {
    std::string used;
    char key;
    std::string after;
  } cases[] = {
      {"", 'a', "a"},
      {"a", 'a', "aa"},  // repeats are listed again
      {"ab", '\r', "ab\r"},
      {"ab", '\0', "ab"s + '\0'},
      {std::string(254, 'x'), 'y', std::string(254, 'x') + "y"},
      {std::string(255, 'x'), 'y', std::string(255, 'x')},
  };
  // A failure names the length of the list, since the list itself may hold control characters or
  // 255 letters.
  for (const Case& c : cases) {
    EXPECT_EQ(hangman::WithUsedLetter(c.used, c.key), c.after) << c.used.size();
  }
}

}  // namespace
