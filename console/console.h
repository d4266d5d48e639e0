// Console services: the emulated text window, colours, key and line input, waits and random
// numbers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/failure.h"
#include "console/window.h"

namespace con {

// Installs the backend that shows the window and supplies keys, waits and the clock. The window
// takes the backend's size; the colour starts at 7 and the cursor at the top-left cell.
void Install(std::unique_ptr<Backend> backend);
// Drops the backend (restoring the terminal for a real one). Safe to call twice. With
// `keep_screen` the window's last picture stays on the terminal (the farewell).
void Uninstall(bool keep_screen = false);
Window& Screen();

// Screen output. Positions are 1-based, column x and row y.
void ClrScr();
void GotoXY(int x, int y);
void TextColor(int colour);
int TextAttr();
int WhereX();
int WhereY();
int Cols();
int Rows();

// Writes right-aligned in a field of `width` columns; width 0 writes at the cursor. Never cuts.
void Write(std::string_view text, int width = 0);
void Write(char ch, int width = 0);
void WriteInt(long value, int width = 0);
void WriteLn();
void WriteLn(std::string_view text, int width = 0);
void WriteLn(char ch, int width = 0);
// `count` line ends: that many empty lines.
void EmptyLines(int count);

// The operations from here on can fail; each takes its caller's location (see Where).

// Sends what changed to the terminal. Every read and wait does this first.
void Flush(Where where = Where::current());

// Key input without echo. An arrow gives 0, and the next call its code; other keys without a
// character are no keys.
int ReadKey(Where where = Where::current());

// Line input with echo (the typed line is buffered with its 13 10 line end). Typing never
// scrolls the window: a line stops before the last column of the next to last row.
// The next character of the current line, line end included.
char ReadChar(Where where = Where::current());
// Up to 255 characters, stopping before the line end.
std::string ReadText(Where where = Where::current());
// Skips blanks and empty lines; not a 32-bit number with at most one sign: runtime error 106.
std::int32_t ReadInt(Where where = Where::current());
// The same word read as ReadInt reads it, but a word that is no number is taken and gives false,
// for a prompt that asks again rather than end the program.
bool TryReadInt(std::int32_t& value, Where where = Where::current());
// Whether `word` (no blanks around it) is such a number, and which: at most one sign, right
// before the digits, in the 32-bit range.
bool ParseInt(std::string_view word, std::int32_t& value);
// Drops the rest of the current line, reading one if none is pending.
void ReadLn(Where where = Where::current());
// The common answer read: the first character of a fresh line, the rest dropped (13 if empty).
char ReadAnswer(Where where = Where::current());

void Delay(int ms, Where where = Where::current());

// MT19937, reseeded from the backend's millisecond clock; Random(n) is 0 .. n-1.
void Randomize(Where where = Where::current());
void RandSeed(std::uint32_t seed);
std::uint32_t Random(std::uint32_t n);

// Something that must run while the program waits for keys or sleeps (the graphics window's
// event pump). Only one at a time; nullptr removes it. `wake_fd`, when not -1, is a descriptor that
// becomes readable when the hook has work (the window's connection): a wait then sleeps until a
// key, that descriptor or the wait's end, running the hook before it sleeps and whenever the
// descriptor wakes it. A hook without a descriptor is run every few milliseconds instead.
using IdleHook = void (*)();
void SetIdleHook(IdleHook hook, int wake_fd = -1);
void RunIdleHook();
bool HasIdleHook();
int IdleWakeFd();  // -1 when there is no hook or it gave no descriptor

// Pictures inside the terminal (console/picture.h): whether the terminal said it draws them;
// the picture shown in cells that hold no text from the next frame on, again whenever a new one
// comes; taken away.
bool DrawsPictures();
void ShowPicture(const PalettePicture& picture);
void RemovePicture();

// The terminal's size in cells and, where it tells them, in pixels (0 where not); the window's
// size where there is no terminal.
struct TerminalGrid {
  int cols = 0, rows = 0, pixel_w = 0, pixel_h = 0;
};
TerminalGrid Terminal();

// A key typed somewhere else than the terminal (into the graphics window), read exactly as if
// typed there: handed to the backend (Backend::PushKey). An idle hook puts them in, and a key
// wait in progress returns it at once.
void InjectKey(KeyEvent key);

}  // namespace con
