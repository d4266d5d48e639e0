// A game's manifest: the data files it reads from its folder, with their counts and limits. The
// games build their paths from it, and the data checker, the fuzz targets and the tests loop over
// the manifests instead of naming the files again.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace games {

// How a game reads a data file, which is what a check of the file asks of it.
enum class FileKind {
  kRules,           // a screen of text lines (each cut at 255 characters) shown from the top
  kHelp,            // a screen written character by character through the game's glyphs
  kWordList,        // one secret word a line
  kLabyrinthLevel,  // a Labirint map
  kSokobanLevel,    // a Sokoban board
  kPicture,         // lines shown from the top row, above text the game writes below them
  kAttackList,      // one name a line
};

// One data file, or a numbered run of them: the name is `prefix`, the number in decimal and
// `suffix`, for each number from `first` to `last`; a single file has no number (both 0).
struct DataFiles {
  FileKind kind;
  std::string_view folder;
  std::string_view prefix;
  std::string_view suffix = {};
  int first = 0;
  int last = 0;
  int max_lines = 0;   // the lines the game uses or has room for; 0 for the kind's own limits
  int max_length = 0;  // the characters of a line it keeps; 0 for the kind's own limits

  constexpr bool Numbered() const { return first > 0; }
  // "labirint/lvl3.txt": the file below the data folder.
  std::string Name(int number = 0) const {
    return std::string(folder) + "/" + std::string(prefix) +
           (Numbered() ? std::to_string(number) : std::string()) + std::string(suffix);
  }
  // "labirint\lvl3.txt": the data path the game opens.
  std::string Path(int number = 0) const {
    std::string path = Name(number);
    path[folder.size()] = '\\';
    return path;
  }
};

// A game and its data folder; `files` in the order the data checker reports them.
struct Manifest {
  std::string_view game;  // as the launcher's menu names it
  std::string_view folder;
  std::span<const DataFiles> files;
};

// A game of the launcher's menu (games/games.h).
struct Game {
  Manifest manifest;  // its title as the menu names it, its data folder and files
  void (*play)();     // what its menu choice plays, back to the menu at its end
};

// Calls `visit(files, number)` for every file of `game` (number 0 for a file without one), in the
// manifest's order; numbered runs that follow one another with the same numbers go number by
// number, so that a monster's picture and its attack list come together.
template <typename Visit>
void ForEachFile(const Manifest& game, Visit visit) {
  const auto& files = game.files;
  for (std::size_t i = 0; i < files.size();) {
    std::size_t end = i + 1;
    while (end < files.size() && files[i].Numbered() && files[end].first == files[i].first &&
           files[end].last == files[i].last)
      ++end;
    for (int number = files[i].first; number <= files[i].last; ++number)
      for (std::size_t j = i; j < end; ++j) visit(files[j], number);
    i = end;
  }
}

}  // namespace games
