// Test helpers around the scripted console: run a routine until its keys run out, read the screen.
#pragma once

#include <functional>
#include <string>

#include "console/console.h"
#include "console/failure.h"
#include "console/script.h"

namespace test {

// Runs `body`. The scripted console ends a run by the failure rule when its keys are used up;
// the error code is returned (0 when `body` came back by itself).
inline int Run(const std::function<void()>& body) {
  try {
    body();
  } catch (const con::RuntimeError& error) {
    return error.code;
  }
  return 0;
}

// Row y of the screen, trailing blanks dropped.
inline std::string Row(int y) {
  return con::Screen().Row(y);
}
inline int ColourAt(int x, int y) {
  return con::Screen().At(x, y).colour;
}
inline unsigned char ByteAt(int x, int y) {
  return con::Screen().At(x, y).ch;
}

// The whole screen as text, one line per row, trailing blank rows dropped.
inline std::string ScreenText() {
  std::string text;
  int last = con::Rows();
  while (last > 0 && Row(last).empty()) --last;
  for (int y = 1; y <= last; ++y) text += Row(y) + "\n";
  return text;
}

}  // namespace test
