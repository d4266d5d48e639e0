// The input/output failure rule: a failed console or file operation ends the whole program.
#include "console/failure.h"

#include <cstdio>

namespace con {
namespace {
// Holds the name hashes of the routines now running, outermost first; Routine pushes and pops
// them, and Error copies them.
std::vector<std::uint32_t>& Active() {
  static std::vector<std::uint32_t> active;
  return active;
}

// The outermost open Site, if any.
struct OpenSite {
  bool open = false;
  Where where;
};
OpenSite& Outermost() {
  static OpenSite site;
  return site;
}

// "games/hangman/hangman.cpp" -> "hangman/hangman.cpp": the folder tells apart files of one
// name (two board.cpp), and nothing above it depends on where the tree was built.
std::string_view ShortFileName(std::string_view path) {
  auto last = path.rfind('/');
  // No folder to keep; a slash at index 0 must stop here too, since last - 1 would wrap around.
  if (last == std::string_view::npos || last == 0) return path;
  auto folder = path.rfind('/', last - 1);
  return folder == std::string_view::npos ? path : path.substr(folder + 1);
}
}  // namespace

std::uint32_t Location(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  // Unsigned, so bytes above 127 hash alike whether or not plain char is signed.
  for (unsigned char ch : name) {
    hash ^= ch;
    hash *= 16777619u;
  }
  return hash;
}

std::uint32_t Location(const Where& where, std::string_view operation) {
  std::string text(ShortFileName(where.file_name()));
  // For example "hangman/hangman.cpp:12:5 " and then the operation's name.
  text += ':' + std::to_string(where.line()) + ':' + std::to_string(where.column()) + ' ';
  text += operation;
  return Location(text);
}

// Remembers whether this Site opened the record, so that a nested one neither overwrites the place
// nor closes it early.
Site::Site(const Where& where) : outermost_(!Outermost().open) {
  if (outermost_) Outermost() = OpenSite{true, where};
}
Site::~Site() {
  if (outermost_) Outermost().open = false;
}

Routine::Routine(std::string_view name) {
  Active().push_back(Location(name));
}
Routine::~Routine() {
  // Drops the newest entry whatever its name, so Routines must end in reverse order of their
  // creation, as scoped locals do.
  Active().pop_back();
}

namespace {
RuntimeError Error(int code, std::string_view operation, const Where& where) {
  RuntimeError error{code, 0, {}};
  const auto& active = Active();
  // Copied before the throw, because unwinding runs the Routine destructors, which empty the list;
  // reversed to put the innermost first.
  error.routines.assign(active.rbegin(), active.rend());
  const OpenSite& site = Outermost();
  error.place = Location(site.open ? site.where : where, operation);
  return error;
}
}  // namespace

void Fail(int code, std::string_view operation, Where where) {
  throw Error(code, operation, where);
}

void FailOnFile(int code, std::string_view operation, std::string_view file, FileFault fault,
                int os_error, Where where) {
  RuntimeError error = Error(code, operation, where);
  error.file = file;
  error.fault = fault;
  error.os_error = os_error;
  throw error;
}

std::string FormatRuntimeError(const RuntimeError& error) {
  // The longest line, with an 11-character code, takes 40 bytes with its terminator.
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %d at $%08X\n", error.code,
                static_cast<unsigned>(error.place));
  std::string out = line;
  for (std::uint32_t routine : error.routines) {
    std::snprintf(line, sizeof line, "  $%08X\n", static_cast<unsigned>(routine));
    out += line;
  }
  out += "\n";
  return out;
}

}  // namespace con
