// Turns the bytes a terminal sends into keys: characters, and extended keys such as the arrows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace con {

// Extended key codes, as handed out after the 0.
enum ExtendedKey : int {
  kKeyUp = 72,
  kKeyDown = 80,
  kKeyLeft = 75,
  kKeyRight = 77,
  kKeyHome = 71,
  kKeyEnd = 79,
  kKeyPageUp = 73,
  kKeyPageDown = 81,
  kKeyInsert = 82,
  kKeyDelete = 83,
  kKeyF1 = 59,  // F1..F10 are 59..68
  kKeyF11 = 133,
  kKeyF12 = 134,
  kKeyShiftTab = 15,
  kKeyCenter = 76,
};

struct Decoded {
  std::size_t consumed = 0;    // 0: the bytes so far start a sequence that needs more to decide
  std::vector<KeyEvent> keys;  // may be empty: a sequence that means no key (focus, mouse, ...)
  std::string background;      // the colour of a background answer (ESC ] 11 ; colour ST)
  // A terminal's report of what it can do: its device attributes ("?62;4c", from ESC [ ? 62 ; 4 c)
  // or a graphics answer ("_Gi=31;OK", from ESC _ G i=31;OK ST).
  std::string report = {};
};

// Decodes the first key of `bytes`. When `more_may_follow` is false an unfinished escape sequence
// is decided now: a lone ESC is the Esc key. An operating-system command (ESC ] ... BEL or ESC \),
// such as the terminal's answer about its background, is never keys; one that is malformed (a
// control byte inside, longer than any answer) ends at the offending byte, which decodes again.
// An application command (ESC _ ... ESC \), a graphics answer, is never keys either.
Decoded DecodeKey(std::string_view bytes, bool more_may_follow);

}  // namespace con
