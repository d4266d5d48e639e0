// The input/output failure rule: a failed console or file operation ends the whole program.
#pragma once

#include <cstdint>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace con {

// Error numbers the program can end with.
enum ErrorCode : int {
  kFileNotFound = 2,
  kPathNotFound = 3,
  kAccessDenied = 5,
  kReadFault = 100,     // a file or the console's input could not be read, or the input ended
  kWriteFault = 101,    // the terminal could not be written
  kInvalidNumber = 106  // a typed line that is not a whole number where one is read
};

// What was wrong with the data file whose opening or reading failed, for a line that tells the
// player which file it is and what to do.
enum class FileFault {
  kNone,         // the failure was not a data file's
  kMissing,      // no such file in its folder
  kNoFolder,     // its folder is missing (or is no folder)
  kDenied,       // no permission to read it
  kFolder,       // a folder stands in its place
  kNotPlain,     // a pipe, a device or a link to one: no plain file
  kTooManyOpen,  // the process or the system has too many files open
  kUnreadable,   // any other failure to open or read it (`os_error` says which)
};

// Thrown by Fail and caught only by the program's main routine (or a test), which restores the
// terminal, prints the report and exits with `code`.
struct RuntimeError {
  int code;
  std::uint32_t place;                  // where the failing operation was called
  std::vector<std::uint32_t> routines;  // active routines, innermost first
  std::string file = {};                // the data file that failed, "labirint/lvl3.txt"
  FileFault fault = FileFault::kNone;
  int os_error = 0;  // the system's error number, for kUnreadable
};

// Where an operation that can fail was called from. Each such operation takes it as a default
// argument (never given by hand), so a failure report names the line that called it.
using Where = std::source_location;

// Ends the program by the failure rule. The place is the operation that failed (`operation`) at
// the outermost open Site, or at `where` when none is open.
[[noreturn]] void Fail(int code, std::string_view operation, Where where = Where::current());
// The same for a data file (its path below the data folder) and what was wrong with it.
[[noreturn]] void FailOnFile(int code, std::string_view operation, std::string_view file,
                             FileFault fault, int os_error = 0, Where where = Where::current());

// The place a console or file operation was called from. Each such operation takes its caller's
// location as a default argument and holds a Site while it runs, so a fault found deep inside the
// console is reported at the line of the game that asked for it. Only the outermost Site counts:
// an operation built on another keeps its own caller.
class Site {
 public:
  explicit Site(const Where& where);
  ~Site();
  Site(const Site&) = delete;
  Site& operator=(const Site&) = delete;

 private:
  bool outermost_;
};

// Marks a routine as active for the report's call chain while it is in scope.
class Routine {
 public:
  explicit Routine(std::string_view name);
  ~Routine();
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
};

// A stable 32-bit location for a name (FNV-1a).
std::uint32_t Location(std::string_view name);
// The location of `operation` called at `where`: from its source file's last folder and name, line
// and column, so the same code gives the same value in every build and build folder.
std::uint32_t Location(const Where& where, std::string_view operation);

// "Runtime error N at $XXXXXXXX", a "  $XXXXXXXX" line per routine, then an empty line.
std::string FormatRuntimeError(const RuntimeError& error);

}  // namespace con
