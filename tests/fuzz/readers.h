// The fuzz readers: for every kind of data file of every game, the routine and the keys that make
// the game read and show it (tests/fuzz/files_fuzz.cpp replaces the file by random bytes and
// plays them). The plain build's tests check that every file of the game list has one.
#pragma once

#include <string_view>

#include "games/games.h"
#include "games/hangman/hangman.h"
#include "games/labyrinth/labyrinth.h"
#include "games/sokoban/sokoban.h"
#include "games/tictactoe/tictactoe.h"

namespace fuzz {

// The fuzz targets' kinds of file, LUMANO_FUZZ_FILES of the build (tests/fuzz/CMakeLists.txt).
enum Kind { kLevels = 1, kSokobanLevels, kWords, kMonsters, kTexts };

inline void Rules() {
  PRAVILA();
}

// How a game is made to read and show a kind of file of its folder: its routine, played with the
// keys. Every file of every game's manifest needs one.
struct Reader {
  std::string_view folder;
  games::FileKind file;
  Kind kind;
  void (*play)();
  const char* keys;  // one key per byte; '\r' ends a typed line
  // A battle with monster N on the labyrinth's first turn reads file N of the run; otherwise the
  // keys reach only the run's first file (the first level), and the others are left alone.
  bool battle = false;
};

inline const Reader kReaders[] = {
    {tictactoe::kFolder, games::FileKind::kRules, kTexts, Rules, "x"},
    {hangman::kFolder, games::FileKind::kRules, kTexts, MENU, "1\rxy\r3\ry\r"},
    {hangman::kFolder, games::FileKind::kWordList, kWords, MENU,
     "2\rabcdefghijklmnopqrstuvwxyz *\x1bn3\ry\r"},
    {labyrinth::kFolder, games::FileKind::kHelp, kTexts, LABIRINT, "xhxq"},
    {labyrinth::kFolder, games::FileKind::kLabyrinthLevel, kLevels, LABIRINT, "xwasddsawrwdq"},
    {labyrinth::kFolder, games::FileKind::kPicture, kMonsters, LABIRINT, "xx12q", true},
    {labyrinth::kFolder, games::FileKind::kAttackList, kMonsters, LABIRINT, "xx34q", true},
    {sokoban::kFolder, games::FileKind::kHelp, kTexts, SOKOBAN, "xhxq"},
    {sokoban::kFolder, games::FileKind::kSokobanLevel, kSokobanLevels, SOKOBAN, "xwasddsawrwdq"},
};

// The reader of `files`, or null when it has none.
inline const Reader* FindReader(const games::DataFiles& files) {
  for (const Reader& reader : kReaders)
    if (reader.folder == files.folder && reader.file == files.kind) return &reader;
  return nullptr;
}

// What to change when `files` has no reader.
inline constexpr std::string_view kNoReader =
    ": no reader; add one (the routine and the keys that make it read the file) to kReaders in "
    "tests/fuzz/readers.h";

}  // namespace fuzz
