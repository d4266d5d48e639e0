// What the console needs from the outside world: a place to show the window, keys, sleep and a
// clock.
#pragma once

#include <cstdint>

namespace con {

class Window;
struct PalettePicture;

// One key as the keyboard gives it: a character code, or an extended key (arrows, function keys)
// that the console hands out as 0 followed by `code`.
struct KeyEvent {
  int code = 0;
  bool extended = false;
  bool operator==(const KeyEvent&) const = default;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual int Cols() const = 0;
  virtual int Rows() const = 0;
  // Shows the window as it is now. Called before every read and wait.
  virtual void Present(const Window& window) = 0;
  // Waits for the next key. When no key can come any more it ends the program by the failure rule.
  virtual KeyEvent NextKey() = 0;
  // A key that came from elsewhere (the graphics window's keyboard): it is read after the keys
  // that have already come in and before any still to come; a key wait in progress (its idle
  // hook may push) returns it at once. A backend without other keyboards drops it.
  virtual void PushKey(KeyEvent key) { (void)key; }
  // Whether the terminal said it can draw a picture inside itself (sixel, kitty's protocol).
  virtual bool DrawsPictures() const { return false; }
  // Shows `picture` inside the terminal, in cells that hold no text, from the next frame on (and
  // again whenever a new one comes); RemovePicture takes it away. Nothing where the terminal
  // cannot draw pictures.
  virtual void ShowPicture(const PalettePicture& picture) { (void)picture; }
  virtual void RemovePicture() {}
  virtual void Sleep(int ms) = 0;
  virtual std::uint64_t TickMs() = 0;
  // Puts the terminal back as it was found. Called once, before the program ends. With
  // `keep_screen` the last picture of the window stays readable on the terminal afterwards.
  virtual void Restore(bool keep_screen = false) { (void)keep_screen; }
};

}  // namespace con
