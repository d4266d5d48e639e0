// The application's icon for the window process's window.
#pragma once

struct SDL_Window;

namespace graph::icon {

// Sets LuMaNo's icon (the packaged PNG, built in) on the window, for taskbars and switchers:
// 64 x 64, or 32 x 32 when `small` (a display over a network, where the 16 kB of the large one
// would be most of a window's cost). Nothing where it cannot be read.
void Set(SDL_Window* window, bool small);

}  // namespace graph::icon
