// The web edition's console backend: the page's terminal, its typed bytes and the browser's timers.
#pragma once

#include <memory>

#include "console/backend.h"

namespace web {

// The console shown in the page. Only one exists for a run of the program.
std::unique_ptr<con::Backend> OpenPage();

}  // namespace web
