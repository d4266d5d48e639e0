// The input/output failure rule: a failed console or file operation ends the whole program.
#include "console/failure.h"

#include <cstdio>

namespace con {
namespace {
std::vector<std::uint32_t>& Active() {
  static std::vector<std::uint32_t> active;
  return active;
}
}  // namespace

std::uint32_t Location(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char ch : name) {
    hash ^= ch;
    hash *= 16777619u;
  }
  return hash;
}

Routine::Routine(std::string_view name) {
  Active().push_back(Location(name));
}
Routine::~Routine() {
  Active().pop_back();
}

void Fail(int code, std::string_view operation) {
  RuntimeError error{code, 0, {}};
  const auto& active = Active();
  error.routines.assign(active.rbegin(), active.rend());
  std::uint32_t inner = error.routines.empty() ? 0 : error.routines.front();
  error.place = Location(operation) ^ inner;
  throw error;
}

std::string FormatRuntimeError(const RuntimeError& error) {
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
