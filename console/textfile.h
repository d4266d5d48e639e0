// Text files read line by line from a data path relative to the working directory.
#pragma once

#include <string>
#include <string_view>

namespace con {

// "labirint\help.txt" with the backslash turned into this system's separator.
std::string NativePath(std::string_view data_path);

// A text file open for reading. Every failure ends the program by the failure rule: 2 for a
// missing file, 3 for a missing directory, 5 for access denied, 100 for a failed read.
class TextFile {
 public:
  explicit TextFile(std::string_view data_path);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  bool Eof();              // at the end, or before a code 26
  bool Eoln();             // before 13 or 10, or at the end
  char ReadChar();         // the next byte, line ends included (26 at the end)
  std::string ReadText();  // up to 255 characters, stopping before the line end
  void ReadLn();           // skips past the next line end: 13 10, 10 or 13
  // A whole line: ReadText then ReadLn, so a longer line is cut at 255 characters.
  std::string ReadLine();
  void Close();

 private:
  int Peek();  // the next byte, or -1 at the end
  void Next() { ++pos_; }

  int fd_ = -1;
  char buffer_[4096];
  std::size_t pos_ = 0, size_ = 0;
  bool at_end_ = false;
};

}  // namespace con
