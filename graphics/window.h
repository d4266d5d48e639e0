// The desktop window that shows the surface, run by the window process (lumano-window) beside the
// game: started on first use, fed through shared memory, never waited for.
#pragma once

#include <string>

#include "graphics/surface.h"

namespace graph::window {

// Asks for a window showing a blank picture. Starts the window process first when none runs and
// a display is named; returns at once either way, the window comes when the process has it.
// False when no window can come (no display named, the window process not startable).
// Where the terminal draws pictures inside itself, the picture goes there instead where no
// window can come, where nothing tells where the window would go, or where it would cover the
// terminal's text (the window process then declines it).
bool Open();
// Copies the part of `surface` inside `changed` into the shared picture and lets the window
// process know. Never waits: the window process takes the union of what changed when it can.
void Show(const Surface& surface, const Rect& changed);
// Hears what the window process said: the window shown or gone, keys typed into it (given to the
// console as typed there), its end. Ends a process that broke the rules or kept silent too long.
void Pump();
// True while the window process runs.
bool Running();
// True while a window is wanted (Open without Close) and the process that shows it runs, or the
// picture is shown inside the terminal instead.
bool Wanted();
// True while the window is on the screen.
bool Shown();
// "x11" or "wayland" once the display answered; "" otherwise.
std::string DriverName();
// Readable whenever Pump has something to do; -1 without a window process.
int WakeFd();
// The picture's description for screen readers (graph::Describe): the page's canvas takes it; a
// desktop window has no place for it.
void Describe(const std::string& text);
void Close();
// Ends the window process.
void Stop();

}  // namespace graph::window
