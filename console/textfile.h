// Text files read line by line from a data path relative to the working directory.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "console/failure.h"

namespace con {

// "labirint\help.txt" with the backslash turned into this system's separator.
std::string NativePath(std::string_view data_path);

// The most of a file that is ever read: far above any data file the games use (a full level is
// 10 KB, a full word list 26 KB, and the data checker refuses files over 64 KiB), so that no file,
// of one line or of millions, sparse or endless, can hold up a game. Past it the file ends.
inline constexpr std::size_t kMaxTextFileBytes = std::size_t{1} << 20;

// Says that a TextFile's path is this system's own (a file named on a command line), taken as it
// stands, rather than a data path with backslashes.
struct NativePathTag {};
inline constexpr NativePathTag kNativePath{};

// A text file open for reading. Every failure ends the program by the failure rule: 2 for a
// missing file, 3 for a missing directory, 5 for access denied (also a folder, a pipe or a
// device in the file's place: only a plain file is read), 100 for a failed read; the error
// names the file and what was wrong with it. At most kMaxTextFileBytes of it are read.
class TextFile {
 public:
  // Every operation that can fail takes its caller's location, as the console's do.
  explicit TextFile(std::string_view data_path, Where where = Where::current());
  TextFile(NativePathTag, std::string_view path, Where where = Where::current());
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
  // The same into `text`, whose room is kept for the next line: for a reader of many lines.
  void ReadText(std::string& text, Where where = Where::current());
  // Skips past the next line end: 13 10, 10 or 13.
  void ReadLn(Where where = Where::current());
  // A whole line: ReadText then ReadLn, so a longer line is cut at 255 characters.
  std::string ReadLine(Where where = Where::current());
  void Close();

 private:
  void Open();
  int Peek();   // the next byte, or -1 at the end
  bool Fill();  // reads more into the empty buffer; false at the end
  void Next() { ++pos_; }

  std::string path_;
  int fd_ = -1;
  std::unique_ptr<char[]> buffer_;
  std::size_t pos_ = 0, size_ = 0;
  std::size_t total_ = 0;  // bytes read from the file so far
  bool at_end_ = false;
};

}  // namespace con
