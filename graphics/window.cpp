// Loads the window module next to the program at the first window wanted and forwards to its table.
#include "graphics/window.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "graphics/window_module.h"

namespace graph::window {
namespace {

const LumanoWindowTable* table = nullptr;
bool tried = false;

// The module is the program's own part: only the one beside the real program file is loaded, never
// one found on a library path.
std::string ModulePath() {
  char exe[PATH_MAX];
  if (!realpath("/proc/self/exe", exe)) return "";
  std::string path = exe;
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  return path.substr(0, slash + 1) + kLumanoWindowFile;
}

// A module file cut short (a copy broken off, a full disk) has the loader map pages past its end,
// and reading them ends the program with SIGBUS: every loaded segment must lie inside the file.
bool Whole(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat file {};
  ElfW(Ehdr) header{};
  bool whole = fstat(fd, &file) == 0 &&
               pread(fd, &header, sizeof header, 0) == static_cast<ssize_t>(sizeof header) &&
               std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
               header.e_phentsize == sizeof(ElfW(Phdr));
  const auto size = static_cast<std::uint64_t>(file.st_size);
  for (int i = 0; whole && i < header.e_phnum; ++i) {
    ElfW(Phdr) segment;
    const std::uint64_t at = header.e_phoff + static_cast<std::uint64_t>(i) * sizeof segment;
    whole = at <= size && pread(fd, &segment, sizeof segment, static_cast<off_t>(at)) ==
                              static_cast<ssize_t>(sizeof segment);
    if (whole && segment.p_type == PT_LOAD) {
      whole = segment.p_filesz <= size && segment.p_offset <= size - segment.p_filesz;
    }
  }
  close(fd);
  return whole;
}

const LumanoWindowTable* Load() {
  if (tried) return table;
  tried = true;
  std::string path = ModulePath();
  if (path.empty() || !Whole(path)) return nullptr;
  // Kept loaded for the rest of the run: its exit handling may still be called at program end.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  // The entry point's type comes from the header both sides are built with.
  auto entry =
      reinterpret_cast<decltype(&lumano_window_table)>(dlsym(handle, "lumano_window_table"));
  const LumanoWindowTable* found = entry ? entry(kLumanoWindowAbi) : nullptr;
  if (!found || found->abi != kLumanoWindowAbi || found->size != sizeof(LumanoWindowTable)) {
    dlclose(handle);
    return nullptr;
  }
  table = found;
  return table;
}

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

LumanoPicture Picture(const Surface& surface) {
  return {surface.Width() > 0 ? surface.Row(0) : nullptr, surface.Width(), surface.Height()};
}

}  // namespace

bool Start() {
  // Without a named display there is nothing to show on: the module is not even loaded.
  if (!table && !Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) return false;
  const LumanoWindowTable* t = Load();
  return t && t->start();
}

Size DesktopSize() {
  Size size;
  if (table) table->desktop_size(&size.width, &size.height);
  return size;
}

std::string DriverName() {
  return table ? table->driver_name() : "";
}

bool Open(const Surface& surface) {
  if (!table) return false;
  LumanoPicture picture = Picture(surface);
  return table->open(&picture);
}

bool IsOpen() {
  return table && table->is_open();
}

void Show(const Surface& surface, const Rect& changed) {
  if (!table) return;
  LumanoPicture picture = Picture(surface);
  LumanoArea area{changed.x0, changed.y0, changed.x1, changed.y1};
  table->show(&picture, &area);
}

void Pump(const Surface& surface) {
  if (!table) return;
  LumanoPicture picture = Picture(surface);
  table->pump(&picture);
}

int WakeFd() {
  return table ? table->wake_fd() : -1;
}

void Close() {
  if (table) table->close();
}

void Stop() {
  if (table) table->stop();
}

}  // namespace graph::window
