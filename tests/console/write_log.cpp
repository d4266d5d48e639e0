// Preloaded into the real program by the end-to-end tests: every write to standard output is
// logged (the process and the byte count) to the file LUMANO_WRITE_LOG names, so that a test can
// count the writes and bytes of a frame.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  using Write = ssize_t (*)(int, const void*, size_t);
  static Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  ssize_t wrote = real(fd, buffer, count);
  const char* path = std::getenv("LUMANO_WRITE_LOG");
  if (fd == STDOUT_FILENO && path && isatty(fd)) {
    int log = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (log >= 0) {
      char line[64];
      int n = std::snprintf(line, sizeof line, "%d %zd\n", static_cast<int>(getpid()), wrote);
      real(log, line, static_cast<size_t>(n));
      close(log);
    }
  }
  return wrote;
}
