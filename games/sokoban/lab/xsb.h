// The common XSB text format of Sokoban levels, in and out: "#" wall, " ", "-" or "_" floor,
// "$" box, "." goal, "*" box on a goal, "@" player, "+" player on a goal; a file holds any number
// of levels between lines of titles and comments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sokoban::xsb {

struct XsbLevel {
  std::string title;              // "Title:" line, else the comment line just before it
  std::vector<std::string> rows;  // as written, line ends and trailing blanks dropped
};

// The levels of an XSB or SOK file: each run of lines made only of the format's characters, with
// a wall among them, is one level.
std::vector<XsbLevel> Read(std::string_view text);

// Whether a level file's lines are written in XSB rather than in LuMaNo's characters: a row of
// the XSB alphabet alone, with a wall and a "$" or an "@" (neither of which LuMaNo uses).
bool LooksLikeXsb(const std::vector<std::string>& rows);

// The level in LuMaNo's characters as a level file's lines: a blank first row, two blank
// columns, every row as wide; floor the player cannot reach from outside the walls is ".", what
// lies outside them void.
std::vector<std::string> ToLumano(const std::vector<std::string>& xsb_rows);

// A LuMaNo level's rows in XSB: the blank margin dropped, floor and void both " ", trailing
// blanks cut.
std::vector<std::string> ToXsb(const std::vector<std::string>& rows);

}  // namespace sokoban::xsb
