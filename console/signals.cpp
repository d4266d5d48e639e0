// The terminal's modes and the signals: the player's modes saved and given back on every way
// out, stops and continues, resizes, each waking the wait that sleeps.
#include "console/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace con {
namespace {

struct termios g_saved;
struct termios g_game;
bool g_have_modes = false;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;
// A handler writes a byte here, so a wait sleeping in poll wakes at once even when the signal
// comes just before it starts sleeping.
int g_wake[2] = {-1, -1};

// Built before any signal can come, since a handler may only write bytes.
char g_leave[512];
std::size_t g_leave_len = 0;

void Wake() {
  int saved_errno = errno;
  if (g_wake[1] >= 0) {
    ssize_t ignored = write(g_wake[1], "s", 1);
    (void)ignored;
  }
  errno = saved_errno;
}

// Safe inside a signal handler: the saved modes and the prepared bytes.
void RestoreFromSignal() {
  int saved_errno = errno;
  if (g_have_modes) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
  ssize_t ignored = write(STDOUT_FILENO, g_leave, g_leave_len);
  (void)ignored;
  errno = saved_errno;
}

void OnTerminatingSignal(int sig) {
  RestoreFromSignal();
  _exit(128 + sig);
}

void OnCrashSignal(int sig) {
  RestoreFromSignal();
  signal(sig, SIG_DFL);
  raise(sig);
}

// Ctrl-Z: the shell gets the terminal as it gave it, then the program stops; a continue sets
// the game's terminal up again from the main loop.
void OnStop(int) {
  RestoreFromSignal();
  int saved_errno = errno;
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  signal(SIGTSTP, SIG_DFL);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);
  // Going on here after the continue.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, nullptr);
  errno = saved_errno;
}

void OnContinue(int) {
  g_continued = 1;
  Wake();
}

void OnResize(int) {
  g_resized = 1;
  Wake();
}

}  // namespace

bool TakeTerminalModes() {
  if (tcgetattr(STDIN_FILENO, &g_saved) != 0) return false;
  g_have_modes = true;
  g_game = g_saved;
  g_game.c_lflag &= ~(ICANON | ECHO);
  g_game.c_iflag &= ~(ICRNL | INLCR | IGNCR | IXON);
  g_game.c_oflag &= ~ONLCR;
  g_game.c_cc[VMIN] = 1;
  g_game.c_cc[VTIME] = 0;
  GameModes();
  return true;
}

void GameModes() {
  if (g_have_modes) tcsetattr(STDIN_FILENO, TCSADRAIN, &g_game);
}

void SavedModes() {
  if (g_have_modes) tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
}

void SetRestoreBytes(const std::string& leave) {
  // Blocked meanwhile, so that no handler sends half of the old bytes and half of the new.
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  g_leave_len = std::min(leave.size(), sizeof g_leave);
  std::memcpy(g_leave, leave.data(), g_leave_len);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void InstallSignals() {
  if (g_wake[0] < 0 && pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnTerminatingSignal;
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaction(sig, &sa, nullptr);
  sa.sa_handler = OnCrashSignal;
  sa.sa_flags = SA_RESETHAND;
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigaction(sig, &sa, nullptr);
  sa.sa_flags = 0;
  sa.sa_handler = OnStop;
  sigaction(SIGTSTP, &sa, nullptr);
  sa.sa_handler = OnContinue;
  sigaction(SIGCONT, &sa, nullptr);
  sa.sa_handler = OnResize;
  sigaction(SIGWINCH, &sa, nullptr);
  signal(SIGPIPE, SIG_IGN);
}

int SignalWakeFd() {
  return g_wake[0];
}

void DrainSignalWake() {
  char buffer[64];
  while (g_wake[0] >= 0 && read(g_wake[0], buffer, sizeof buffer) > 0) {
  }
}

bool TakeResized() {
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

bool TakeContinued() {
  if (!g_continued) return false;
  g_continued = 0;
  return true;
}

}  // namespace con
