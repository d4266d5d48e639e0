// X11 details of the window process that SDL does not cover, kept apart so Xlib's macros stay out
// of the other files.
#pragma once

#include <cstdint>
#include <optional>

#include "graphics/layout.h"

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Window;

namespace graph::x11 {

// What the desktop says about where the window may go (layout::Desk).
using Desk = layout::Desk;

// Asks the X server (a connection of its own, opened on first use) for the terminal's window:
// WINDOWID when it names one, else the window that was active at the first asking. What it
// said is kept, and asked again only once the server told of a change (the terminal moved or
// resized, the free area changed): placing a window asks nothing over a slow link.
Desk Ask();

// Opens the connection of our own questions at once and returns its descriptor, which turns
// readable when the server goes (then Watch ends the process): a server gone between two windows
// is noticed then, not at the next window. -1 when it cannot be opened.
int Connect();
// Whatever made the connection readable; the end of the process when it is the server's end.
void Watch();

// The connection of our own questions hears the window's exposures too, ahead of SDL's own
// connection (where SDL answers each event before it with a question of its own, a round trip
// each over a slow link); TakeExposed tells whether one came since it was last asked.
bool HearExposures(SDL_Window* window);
bool TakeExposed();
// How many events the connection of our own questions has heard so far: it grows only while the
// server answers.
unsigned long Heard();

// Moves the window's client to (x, y) and maps it, or unmaps it, without waiting for the server
// (a window kept for the next round).
void MapAt(SDL_Window* window, int x, int y);
void Withdraw(SDL_Window* window);

// Gives a not yet shown window _NET_WM_USER_TIME 0, so the window manager maps it without moving
// the keyboard focus to it, and marks it as never taking input, so a click on it leaves the focus
// where it is too. Does nothing for other window systems.
void MarkNotUserActivated(SDL_Window* window);

// Shows the window and gives the keyboard focus back to where it was if SDL moved it to the
// window, as SDL does when there is no window manager.
void ShowKeepingFocus(SDL_Window* window);

// Whether the display is reached over a network or has no shared memory, so that every picture
// goes over the wire (as with `ssh -X`). Known once Connect has run.
bool Remote();

// Puts the rectangle of the window's surface on the screen as few filled rectangles: the area in
// `black`, then each run of one colour (merged with the runs of the same extent below it). False,
// with nothing sent, where that would take more bytes than the image itself.
bool PutRuns(SDL_Window* window, const SDL_Surface* surface, const SDL_Rect& rect,
             std::uint32_t black);

// On Wayland, gives the shown window least and largest sizes of w x h, which SDL 2.26 never
// sends, so that a tiling compositor (sway) floats it. Nothing elsewhere.
void KeepSize(SDL_Window* window, int w, int h);

// Wayland: the window's display connection (nullptr elsewhere), and a round trip on it, after
// which the compositor has done all that was asked of it before.
void* WaylandDisplay(SDL_Window* window);
void Roundtrip(void* display);

// Wayland: the window unmapped and its surface and role ended on the compositor in one go, so
// that it gives the keyboard to the next window in the same breath (weston, unmapping a window,
// leaves the keyboard with no window until the surface itself is gone, and SDL ends it a round
// trip later: a key typed meanwhile is lost). SDL is not told: only for a process that ends
// right after. False where it cannot be done.
bool EndSurface(SDL_Window* window);

// The descriptor the window's events arrive on (X11 or Wayland); -1 if unknown.
int EventDescriptor(SDL_Window* window);

}  // namespace graph::x11
