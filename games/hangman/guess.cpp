// The rules of a hangman round that need no screen: word limits, the mask, hits, the win.
#include "games/hangman/guess.h"

namespace hangman {

namespace {
constexpr char kHidden = '*';
}

std::string WordFromLine(std::string_view line) {
  return std::string(line.substr(0, kMaxWordLength));
}

bool IsBlankWord(std::string_view word) {
  return word.find_first_not_of(" \t") == std::string_view::npos;
}

std::string HiddenMask(std::string_view word) {
  return std::string(word.size(), kHidden);
}

bool IsHit(std::string_view word, char key) {
  return word.find(key) != std::string_view::npos;
}

std::string Reveal(std::string_view word, std::string_view mask, char key) {
  std::string revealed(mask);
  for (std::size_t i = 0; i < word.size() && i < revealed.size(); ++i) {
    if (word[i] == key) revealed[i] = key;
  }
  return revealed;
}

bool IsWon(std::string_view mask) {
  // A '*' in the word itself stays '*' when guessed, so such a word can never be won.
  return mask.find(kHidden) == std::string_view::npos;
}

std::string WithUsedLetter(std::string_view used, char key) {
  std::string more(used);
  if (more.size() < kMaxUsedLetters) more += key;
  return more;
}

std::string GallowsText(int misses) {
  const int drawn = misses < 0 ? 0 : misses > kFigureParts ? kFigureParts : misses;
  return "Vjesala: nacrtano dijelova covjeka " + std::to_string(drawn) + " od " +
         std::to_string(kFigureParts);
}

}  // namespace hangman
