// Preloaded into a tool by the tests (LD_PRELOAD) where no small file system can be mounted: a
// full disk. Once LUMANO_FULL_AFTER bytes have gone to plain files, every further write to one
// fails with "No space left on device"; pipes and terminals are written as usual.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

std::atomic<long> g_written{0};

long Room() {
  static const long room = [] {
    const char* after = std::getenv("LUMANO_FULL_AFTER");
    return after ? std::atol(after) : 0L;
  }();
  return room;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  struct stat st;
  if (count > 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const long left = Room() - g_written.load();
    if (left <= 0) {
      errno = ENOSPC;
      return -1;
    }
    if (static_cast<long>(count) > left) count = static_cast<size_t>(left);
    const ssize_t wrote = real(fd, bytes, count);
    if (wrote > 0) g_written += wrote;
    return wrote;
  }
  return real(fd, bytes, count);
}
