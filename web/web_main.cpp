// The web edition's program: runs the launcher in the page's terminal and canvas, and ends by the
// failure rule, its report printed in the terminal.
#include <emscripten.h>

#include "console/console.h"
#include "launcher/launcher.h"
#include "web/web_backend.h"

// Tells the page that the program has ended, with its exit status.
EM_JS(void, lumano_ended, (int status), { Module.lumanoEnded(status); });

int main() {
  con::Install(web::OpenPage());
  const int status = RunLauncher();
  lumano_ended(status);
  return status;
}
