/* Cold start to the first screen, lumano against bsdgames' hangman, side by side in one run.
 *
 *   build/bench/start_timer build/lumano data [starts] [other lumano builds...]
 *
 * Starts each program `starts` times (default 31), interleaved, in a pseudo-terminal of 80 x 25
 * made by forkpty, and times from just before the fork to the last byte of the first screen: the
 * program's marker ("Koju igru zelite?" for lumano's menu, "Guess:" for hangman's first turn) has
 * come and then nothing more for 300 ms. The resident memory is read from /proc once the screen is
 * drawn. Prints the medians and each lumano's ratio to hangman. Other builds of lumano (a before
 * and an after, say) join the same interleaving, so that all meet the same load. No display: the
 * window plays no part. hangman is /usr/games/hangman (package bsdgames). */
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
    fprintf(stderr, "usage: %s <lumano> <data folder> [starts] [other lumano builds...]\n",
            argv[0]);
    return 2;
  }
  /* programs[0] is hangman, the rest are lumano builds. */
  int count = 1 + 1 + (argc > 4 ? argc - 4 : 0);
  char** programs = calloc((size_t)count, sizeof(char*));
  char data[4096];
  if (!realpath(argv[2], data)) {
    perror(argv[2]);
    return 2;
  }
  programs[0] = "/usr/games/hangman";
  for (int p = 1; p < count; ++p) {
    const char* given = p == 1 ? argv[1] : argv[p + 2];
    programs[p] = realpath(given, NULL);
    if (!programs[p]) {
      perror(given);
      return 2;
    }
  }
  int starts = argc > 3 ? atoi(argv[3]) : 31;
  if (starts < 1) starts = 31;
  double** t = calloc((size_t)count, sizeof(double*));
  double** m = calloc((size_t)count, sizeof(double*));
  for (int p = 0; p < count; ++p) {
    t[p] = calloc((size_t)starts, sizeof(double));
    m[p] = calloc((size_t)starts, sizeof(double));
  }
  for (int i = 0; i < starts; ++i) {
    /* Interleaved, each first in turn, so that none always finds the caches warmer. */
    for (int k = 0; k < count; ++k) {
      int which = (i + k) % count;
      long rss = 0;
      double ms = which == 0 ? one(programs[0], "/", "Guess:", &rss)
                             : one(programs[which], data, "Koju igru zelite?", &rss);
      if (ms < 0) {
        fprintf(stderr, "%s did not draw its first screen\n", programs[which]);
        return 1;
      }
      t[which][i] = ms;
      m[which][i] = (double)rss;
    }
  }
  double th = median(t[0], starts), mh = median(m[0], starts);
  printf("%d interleaved starts each, medians\n", starts);
  printf("  %-10s start to first screen %7.2f ms   resident %6.0f kB\n", "hangman", th, mh);
  for (int p = 1; p < count; ++p) {
    double tl = median(t[p], starts), ml = median(m[p], starts);
    printf(
        "  %-10s start to first screen %7.2f ms   resident %6.0f kB   ratio start %.2fx   "
        "memory %.2fx   %s\n",
        "lumano", tl, ml, tl / th, ml / mh, programs[p]);
  }
  return 0;
}
