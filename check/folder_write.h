// Files written into a folder all at once or not at all, for the tools: a full disk, a failed
// write or a file in the way leaves the folder as it was.
#pragma once

#include <string>
#include <vector>

namespace tools {

struct NewFile {
  std::string name;  // a plain name in the folder, no "/"
  std::string text;
};

// Writes `files` into the folder `dir` (made when it is not there; a link the caller names as
// `dir` is followed, none inside it). Nothing is written when any of the names is there already,
// as a file, a folder or a link (even one that leads nowhere): no link in the folder is ever
// written through. The files go into a new folder beside `dir` first and are renamed into place
// only once all of them are written and synced; on any failure that folder and whatever was
// written into it are removed. Empty when done; else the one line that says what went wrong, the
// file or folder first ("levels/lvl3.txt: there already; nothing written").
std::string WriteAllOrNothing(const std::string& dir, const std::vector<NewFile>& files);

}  // namespace tools
