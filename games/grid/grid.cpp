// What the two grid games, Labirint and Sokoban, share in play: the turn key, the help screen and
// the cheat words' effects on the level sequence.
#include "games/grid/grid.h"

#include <string>

#include "console/console.h"
#include "console/failure.h"
#include "console/textfile.h"

namespace grid {

using labyrinth::Cheat;

char TranslateKey(int key) {
  char ch = static_cast<char>(key);
  switch (ch) {
    case 'H':
      return 'w';
    case 'K':
      return 'a';
    case 'M':
      return 'd';
    case 'P':
      return 's';
    default:
      break;
  }
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return ch;
}

LevelSize ReadLevel(std::string_view path, Grid& grid, void (*row_read)(std::string_view row),
                    con::Where where) {
  con::Site site(where);
  con::TextFile file(path);
  LevelSize size;
  std::string row;
  while (!file.Eof() && size.height < kGridSize) {
    file.ReadText(row);
    if (row.size() > static_cast<std::size_t>(kGridSize)) row.resize(kGridSize);
    grid.SetRow(++size.height, row);
    size.width = static_cast<int>(row.size());
    if (row_read) row_read(row);
    file.ReadLn();
  }
  file.Close();
  return size;
}

void ShowHelp(std::string_view path, char (*glyph)(char), con::Where where) {
  con::Site site(where);
  con::TextFile file(path);
  con::ClrScr();
  while (!file.Eof()) {
    while (!file.Eoln()) con::Write(glyph(file.ReadChar()));
    con::WriteLn();
    file.ReadLn();
  }
  file.Close();
}

void ApplyCheat(Cheat cheat, int& level, bool& load) {
  switch (cheat) {
    case Cheat::kZup:
      load = true;
      break;
    case Cheat::kBluvotanek:
    case Cheat::kYHashHash:
      load = true;
      level = 25;
      break;
    case Cheat::kTesd:
      load = true;
      level = 0;
      break;
    case Cheat::kVob:
      load = true;
      level -= 2;
      break;
    default:
      break;  // the other words only answer on the message line
  }
}

}  // namespace grid
