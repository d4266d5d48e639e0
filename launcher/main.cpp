// The lumano program: takes over the terminal, runs the launcher, and ends by the failure rule.
#include <cstdio>
#include <string>

#include "console/console.h"
#include "console/failure.h"
#include "console/terminal.h"
#include "graphics/graph.h"
#include "launcher/launcher.h"

int main() {
  std::string why;
  auto terminal = con::OpenTerminal(why);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
  }
  con::Install(std::move(terminal));
  try {
    LUMANO();
  } catch (const con::RuntimeError& error) {
    graph::Shutdown();
    con::Uninstall();
    std::fputs(con::FormatRuntimeError(error).c_str(), stdout);
    std::fflush(stdout);
    return error.code;
  }
  graph::Shutdown();
  con::Uninstall(/*keep_screen=*/true);  // the farewell stays on the terminal
  return 0;
}
