// The real terminal: shows the emulated window through ncursesw and reads keys from standard input.
#pragma once

#include <memory>
#include <string>

#include "console/backend.h"

namespace con {

// Takes over the terminal on standard input and output. On failure (standard input is not a
// terminal, an unknown terminal type) returns nullptr and a one-line reason in `why`.
std::unique_ptr<Backend> OpenTerminal(std::string& why);

}  // namespace con
