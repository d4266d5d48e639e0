// The window module's table: the program reaches all SDL2 and Xlib code through it, loaded at run
// time.
#pragma once

#include <cstdint>

extern "C" {

// Changed whenever the table or what a function means changes: a module built for another
// program version is left unused rather than called wrongly.
inline constexpr std::uint32_t kLumanoWindowAbi = 1;

// The module's file name; it lies in the folder of the program that loads it.
inline constexpr char kLumanoWindowFile[] = "lumano-window.so";

// A surface as the module reads it: rows of palette colours 0-15, one byte per pixel.
struct LumanoPicture {
  const std::uint8_t* pixels;
  int width, height;
};

// A rectangle by its inclusive corners; empty when x0 > x1 or y0 > y1.
struct LumanoArea {
  int x0, y0, x1, y1;
};

struct LumanoWindowTable {
  std::uint32_t abi;   // kLumanoWindowAbi of the module's build
  std::uint32_t size;  // sizeof(LumanoWindowTable) of the module's build
  // Starts SDL video: 1 when a desktop display answers, else 0. After a lost display connection
  // SDL is first stopped and the display asked afresh.
  int (*start)();
  // The usable desktop area; 0 x 0 when unknown.
  void (*desktop_size)(int* width, int* height);
  // "x11", "wayland", or "" when SDL video is not running.
  const char* (*driver_name)();
  // Opens a maximized window showing the picture without taking the focus: 1 on success.
  int (*open)(const LumanoPicture* picture);
  // 1 while the window is there (not closed by the player, its connection not lost).
  int (*is_open)();
  // Shows the part of the picture inside the area.
  void (*show)(const LumanoPicture* picture, const LumanoArea* area);
  // Handles every window event already arrived, repainting as needed; leaves nothing queued.
  void (*pump)(const LumanoPicture* picture);
  // The descriptor that becomes readable when window events arrive; -1 when there is none.
  int (*wake_fd)();
  void (*close)();
  // Closes the window and stops SDL; after a lost connection it leaves both alone (the program
  // is ending, and nothing is to be gained by touching a dead connection).
  void (*stop)();
};

// The module's one entry point: its table, or null when `abi` is not the module's own.
const LumanoWindowTable* lumano_window_table(std::uint32_t abi);
}
