// The web edition's program: runs the launcher in the page's terminal and canvas, and ends by the
// failure rule, its report printed in the terminal.
#include <emscripten.h>

#include <cstdio>

#include "console/console.h"
#include "console/failure.h"
#include "graphics/graph.h"
#include "launcher/launcher.h"
#include "web/web_backend.h"

// Tells the page that the program has ended, with its exit status.
EM_JS(void, lumano_ended, (int status), { Module.lumanoEnded(status); });

int main() {
  con::Install(web::OpenPage());
  try {
    LUMANO();
  } catch (const con::RuntimeError& error) {
    graph::Shutdown();
    con::Uninstall();
    std::fputs(con::FormatRuntimeError(error).c_str(), stdout);
    std::fflush(stdout);
    lumano_ended(error.code);
    return error.code;
  }
  graph::Shutdown();
  con::Uninstall(/*keep_screen=*/true);  // the farewell stays on the terminal
  lumano_ended(0);
  return 0;
}
