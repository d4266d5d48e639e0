// Text files read line by line from a data path relative to the working directory.
#pragma once

#include <string>
#include <string_view>

#include "console/failure.h"

namespace con {

// "labirint\help.txt" with the backslash turned into this system's separator.
std::string NativePath(std::string_view data_path);

// A text file open for reading. Every failure ends the program by the failure rule: 2 for a
// missing file, 3 for a missing directory, 5 for access denied (also a folder, a pipe or a
// device in the file's place: only a plain file is read), 100 for a failed read; the error
// names the file and what was wrong with it.
class TextFile {
 public:
  // Every operation that can fail takes its caller's location, as the console's do.
  explicit TextFile(std::string_view data_path, Where where = Where::current());
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // At the end, or before a code 26.
  bool Eof(Where where = Where::current());
  // Before 13 or 10, or at the end.
  bool Eoln(Where where = Where::current());
  // The next byte, line ends included (26 at the end).
  char ReadChar(Where where = Where::current());
  // Up to 255 characters, stopping before the line end.
  std::string ReadText(Where where = Where::current());
  // Skips past the next line end: 13 10, 10 or 13.
  void ReadLn(Where where = Where::current());
  // A whole line: ReadText then ReadLn, so a longer line is cut at 255 characters.
  std::string ReadLine(Where where = Where::current());
  void Close();

 private:
  int Peek();  // the next byte, or -1 at the end
  void Next() { ++pos_; }

  std::string path_;
  int fd_ = -1;
  char buffer_[4096];
  std::size_t pos_ = 0, size_ = 0;
  bool at_end_ = false;
};

}  // namespace con
