// The application's icon for the window process's window.
#pragma once

struct SDL_Window;

namespace graph::icon {

// Sets LuMaNo's icon (the packaged PNG, built in) on the window, for taskbars and switchers.
// Nothing where it cannot be read.
void Set(SDL_Window* window);

}  // namespace graph::icon
