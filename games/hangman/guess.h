// The rules of a hangman round that need no screen: word limits, the mask, hits, the win.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hangman {

inline constexpr std::size_t kMaxWords = 100;
inline constexpr std::size_t kMaxWordLength = 20;  // the mask has this many positions
inline constexpr std::size_t kMaxUsedLetters = 255;
inline constexpr int kMaxMisses = 6;

// A line of the word file as a secret word; a longer line is cut so every position fits the mask.
std::string WordFromLine(std::string_view line);
// True when the word has no character but blanks (spaces or tabs), or none at all: no word to
// guess, since any key (or the space bar alone) would win it. The game never picks one.
bool IsBlankWord(std::string_view word);
// The mask of a word with every position still hidden.
std::string HiddenMask(std::string_view word);
// True when the key equals at least one character of the word, by character code.
bool IsHit(std::string_view word, char key);
// The mask with every position whose character equals the key shown.
std::string Reveal(std::string_view word, std::string_view mask, char key);
// True when no position of the mask is hidden.
bool IsWon(std::string_view mask);
// The used letters with the key appended, unless they already hold the most they can.
std::string WithUsedLetter(std::string_view used, char key);

inline constexpr int kFigureParts = 5;  // head, body, two legs, one arm
// The gallows in words, for a screen reader: how many parts of the figure a miss count drew.
std::string GallowsText(int misses);

}  // namespace hangman
