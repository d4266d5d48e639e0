// The lumano program: takes over the terminal, runs the launcher, and ends by the failure rule.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/terminal.h"
#include "launcher/launcher.h"

namespace {

constexpr const char kHelp[] =
    "Usage: lumano [--help | --version]\n"
    "Four small games in the terminal: Sokoban, Krizic kruzic (tic-tac-toe), Vjesalo (hangman)\n"
    "and Labirint (a maze). Type the number of a game in the menu and press Enter.\n"
    "The terminal should be at least 80 x 25 and use UTF-8; see lumano(6).\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n";

// --help and --version answer and end the program; any other argument is ignored, as the game
// takes none. The first of the two on the command line decides.
bool AnswerCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kHelp, stdout);
      return true;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("lumano " LUMANO_VERSION "\n", stdout);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (AnswerCommandLine(argc, argv)) {
    // A full disk or a closed pipe is said, not passed over with a status alone.
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "lumano: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  std::string why;
  auto terminal = con::OpenTerminal(why);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  con::Install(std::move(terminal));
  return RunLauncher();
}
