/* Cold start to the first screen, lumano against bsdgames' hangman, side by side in one run.
 *
 *   build/bench/start_timer build/lumano data [starts]
 *
 * Starts each program `starts` times (default 31), interleaved, in a pseudo-terminal of 80 x 25
 * made by forkpty, and times from just before the fork to the last byte of the first screen: the
 * program's marker ("Koju igru zelite?" for lumano's menu, "Guess:" for hangman's first turn) has
 * come and then nothing more for 300 ms. The resident memory is read from /proc once the screen is
 * drawn. Prints the medians and lumano's ratio to hangman. No display: the window plays no part.
 * hangman is /usr/games/hangman (package bsdgames). */
#define _GNU_SOURCE
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define QUIET_MS 300
#define GIVE_UP_MS 20000

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

static long rss_kb(pid_t pid) {
  char path[64], line[256];
  long kb = -1;
  snprintf(path, sizeof path, "/proc/%d/status", (int)pid);
  FILE* f = fopen(path, "r");
  if (!f) return -1;
  while (fgets(line, sizeof line, f)) {
    if (strncmp(line, "VmRSS:", 6) == 0) kb = strtol(line + 6, NULL, 10);
  }
  fclose(f);
  return kb;
}

/* One start: the time to the first screen in ms (negative on failure), its resident memory. */
static double one(const char* program, const char* dir, const char* marker, long* rss) {
  struct winsize ws = {25, 80, 0, 0};
  int master = -1;
  double start = now_ms();
  pid_t pid = forkpty(&master, NULL, NULL, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    if (chdir(dir) != 0) _exit(127);
    setenv("TERM", "xterm-256color", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    execl(program, program, (char*)NULL);
    _exit(127);
  }
  static char seen[1 << 16];
  size_t have = 0;
  double last = -1;
  int found = 0;
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    int wait = found ? QUIET_MS : (int)(start + GIVE_UP_MS - now_ms());
    if (wait < 0 || poll(&p, 1, wait) <= 0) break;
    char buffer[4096];
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    last = now_ms();
    if (have + (size_t)got < sizeof seen - 1) {
      memcpy(seen + have, buffer, (size_t)got);
      have += (size_t)got;
      seen[have] = 0;
    }
    if (!found && memmem(seen, have, marker, strlen(marker))) found = 1;
  }
  *rss = found ? rss_kb(pid) : -1;
  kill(pid, SIGKILL);
  waitpid(pid, NULL, 0);
  close(master);
  return found ? last - start : -1;
}

static int by_value(const void* a, const void* b) {
  double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static double median(double* v, int n) {
  qsort(v, (size_t)n, sizeof *v, by_value);
  return v[n / 2];
}

int main(int argc, char** argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: %s <lumano> <data folder> [starts]\n", argv[0]);
    return 2;
  }
  char lumano[4096], data[4096];
  if (!realpath(argv[1], lumano) || !realpath(argv[2], data)) {
    perror("realpath");
    return 2;
  }
  const char* hangman = "/usr/games/hangman";
  int starts = argc > 3 ? atoi(argv[3]) : 31;
  if (starts < 1) starts = 31;
  double* t[2];
  double* m[2];
  for (int i = 0; i < 2; ++i) {
    t[i] = calloc((size_t)starts, sizeof(double));
    m[i] = calloc((size_t)starts, sizeof(double));
  }
  for (int i = 0; i < starts; ++i) {
    /* Interleaved, each first in turn, so that neither always finds the caches warmer. */
    for (int k = 0; k < 2; ++k) {
      int which = (i + k) % 2;
      long rss = 0;
      double ms = which == 0 ? one(lumano, data, "Koju igru zelite?", &rss)
                             : one(hangman, "/", "Guess:", &rss);
      if (ms < 0) {
        fprintf(stderr, "%s did not draw its first screen\n", which == 0 ? lumano : hangman);
        return 1;
      }
      t[which][i] = ms;
      m[which][i] = (double)rss;
    }
  }
  double tl = median(t[0], starts), th = median(t[1], starts);
  double ml = median(m[0], starts), mh = median(m[1], starts);
  printf("%d interleaved starts each, medians\n", starts);
  printf("  %-10s start to first screen %7.2f ms   resident %6.0f kB\n", "lumano", tl, ml);
  printf("  %-10s start to first screen %7.2f ms   resident %6.0f kB\n", "hangman", th, mh);
  printf("  ratio      start %.2fx   memory %.2fx\n", tl / th, ml / mh);
  return 0;
}
