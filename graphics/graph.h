// Graphics window services: a palette drawing surface shown in a desktop window beside the console.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Opens the graph: a blank surface of 826 x 401 (every pixel colour 0), shown in a window beside
// the console when a display is there, scaled to fit it; drawing colour 15, text font 0,
// direction 0, size 1. Returns at once: the window comes up meanwhile, in a process of its own.
// `driver` 0 asks for detection and is left as it is; `mode` is set to 0, the one mode there is.
// `font_dir` is not used: the font is built in. Opening an open graph starts it afresh.
void InitGraph(std::int16_t& driver, std::int16_t& mode, std::string_view font_dir);
// Colour 0-15 of later lines, circles and text (higher values wrap round the sixteen colours).
void SetColor(std::uint16_t colour);
// Only font 0 and horizontal text exist; size 1-10 scales each 8x8 glyph to an 8n x 8n cell.
void SetTextStyle(std::uint16_t font, std::uint16_t direction, std::uint16_t size);
// One pixel wide, both ends included.
void Line(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// One pixel wide outline centred on (x, y).
void Circle(std::int16_t x, std::int16_t y, std::uint16_t radius);
// (x, y) is the top-left corner of the first cell; only the glyph pixels are set.
void OutTextXY(std::int16_t x, std::int16_t y, std::string_view text);
// Removes the window and its picture. Does nothing when the graph is closed.
void CloseGraph();

// Every drawing call shows its result at once. Drawing while the graph is closed does nothing, and
// whatever falls outside the surface is clipped.

namespace graph {

bool IsOpen();
// Surface size while open; 0 when closed.
int Width();
int Height();
// Palette colour 0-15 of a surface pixel; -1 outside the surface or when closed.
int PixelAt(int x, int y);
// false: never open a real window, only the surface (for tests). Default true.
void UseWindow(bool allowed);
// True while a real window shows the graph: false for the surface alone, before the window process
// has it on the screen, and once the player closed it or the window process ended.
bool WindowShown();
// The SDL video driver the window process reached ("x11", "wayland"); "" for the surface alone
// or closed.
std::string DriverName();
// Closes the graph if open and ends the window process. Safe at any time, also more than once.
void Shutdown();
// The picture in words, for a player who cannot see it: the game says what it drew after it
// drew it (the web page hands it to screen readers). Kept until the next one or the close;
// ignored while the graph is closed.
void Describe(std::string_view text);
// The last description; "" before any and while closed.
std::string Description();

}  // namespace graph
