// The input/output failure rule: a failed console or file operation ends the whole program.
#pragma once

#include <cstdint>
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

// Thrown by Fail and caught only by the program's main routine (or a test), which restores the
// terminal, prints the report and exits with `code`.
struct RuntimeError {
  int code;
  std::uint32_t place;                  // where the failing operation was called
  std::vector<std::uint32_t> routines;  // active routines, innermost first
};

// Ends the program by the failure rule. `operation` names the failed operation; together with the
// innermost active routine it identifies the place.
[[noreturn]] void Fail(int code, std::string_view operation);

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

// "Runtime error N at $XXXXXXXX", a "  $XXXXXXXX" line per routine, then an empty line.
std::string FormatRuntimeError(const RuntimeError& error);

}  // namespace con
