// What the game and its window process (lumano-window) say to each other, and the picture they
// share.
#pragma once

#include <atomic>
#include <cstdint>

namespace graph::wire {

// In the hello of both sides: a window process of another build answers with another number and
// is not used.
inline constexpr std::uint32_t kVersion = 5;
inline constexpr std::uint32_t kMagic = 0x4c4d4e57;  // "LMNW"

// The window process's file name; it lies in the folder of the program that starts it.
inline constexpr char kProgramFile[] = "lumano-window";
// The descriptors the window process finds its socket and the shared picture on.
inline constexpr int kSocketFd = 3;
inline constexpr int kPictureFd = 4;

// The picture is always this size: everything the games draw (x up to 825, y up to 400).
inline constexpr int kWidth = 826;
inline constexpr int kHeight = 401;

// A rectangle by its inclusive corners in 16 bits each, packed into one word so that the game can
// widen it and the window process take it without a lock: x0 | y0 << 16 | x1 << 32 | y1 << 48.
// kNothing (x0 > x1) is the empty one.
inline constexpr std::uint64_t kNothing = 0x0000'0000'0000'0001;
inline constexpr std::uint64_t Pack(int x0, int y0, int x1, int y1) {
  return static_cast<std::uint64_t>(static_cast<std::uint16_t>(x0)) |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(y0)) << 16 |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(x1)) << 32 |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(y1)) << 48;
}
inline constexpr int Field(std::uint64_t packed, int i) {
  return static_cast<int>((packed >> (16 * i)) & 0xffff);
}

// The terminal's cells as the game has them, for placing the window where it covers no text: the
// game writes them between two increments of `serial` (odd while it writes); the window process
// copies them and takes the copy when `serial` was the same even number before and after.
inline constexpr int kTextCols = 256;
inline constexpr int kTextRows = 128;
struct Text {
  std::atomic<std::uint32_t> serial;
  std::int32_t cols, rows;        // the terminal's size in cells (at most kTextCols x kTextRows)
  std::int32_t pixel_w, pixel_h;  // its size in pixels as it tells it; 0 where it does not
  std::uint8_t cells[kTextRows * kTextCols];  // row by row, kTextCols a row: 1 where text is
};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);

// The shared memory: a header, then kWidth x kHeight palette colours 0-15, one byte a pixel, row
// by row. The game writes pixels and then widens `changed`; the window process swaps `changed`
// for kNothing and then reads the pixels. A change made while it reads widens `changed` again and
// is read once more.
struct Picture {
  std::atomic<std::uint64_t> changed;
  std::uint8_t pixels[kWidth * kHeight];
  Text text;
  // The desktop's name for the terminal's window (sway: its container's id) as a window process
  // found it, 0 until one did: the game hands it to the next window process, which so knows the
  // terminal even where the focus has gone elsewhere meanwhile.
  std::atomic<std::int64_t> terminal;
};
static_assert(std::atomic<std::uint64_t>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);

// One message, each a packet of the socket pair.
enum Type : std::uint32_t {
  // Both ways first: a = kMagic, b = kVersion.
  kHello = 1,
  // Game to window process.
  // Show the picture in a window (it was cleared and marked changed). a = 1: the game can show
  // it inside the terminal instead, so a window that would cover text, or whose place cannot be
  // known, is declined.
  kOpen = 2,
  kClose = 3,  // the window goes
  kPaint = 4,  // `changed` went from nothing to something
  kText = 5,   // the terminal's text changed
  // Window process to game.
  kDisplay = 10,  // the display answered: a = 1 for x11, 2 for wayland
  kShown = 11,    // the window is on the screen
  kClosed = 12,   // the window went: closed by the player, lost, or closed before it was shown
  kKey = 13,      // a = the key's code, b = 1 for a key without a character (arrows)
  // The display answered something since the last one, while the window process reaches it or
  // brings a window up: slow, not stuck. At most about once a second.
  kProgress = 14,
  // The window asked for is not opened: it would cover the terminal's text, or nothing tells
  // where it would go (only after an kOpen with a = 1).
  kDeclined = 15,
};

struct Message {
  std::uint32_t type;
  std::int32_t a, b;
  // Which window a message is about (kOpen counts them): what is said of a window that is gone
  // is left unheard.
  std::int32_t window;
};

}  // namespace graph::wire
