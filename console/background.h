// The terminal's background: light or dark, from the environment's word and from the terminal's
// own answer to a question, so that the games' colours, made for black, stay readable.
#pragma once

#include <string>
#include <string_view>

namespace con {

enum class Shade { kUnknown, kDark, kLight };

// The shade of a colour as a terminal reports it: "rgb:RRRR/GGGG/BBBB" (1 to 4 hex digits each),
// "rgba:..." or "#RGB" forms. Anything else is unknown.
Shade ColourShade(std::string_view colour);

// The background's shade from a COLORFGBG value ("15;0", "0;default;15"): its last field, colours
// 7 and 9 to 15 light, 0 to 6 and 8 dark.
Shade ColorFgBgShade(const char* value);

// Whether the background question may be sent to a terminal named `term`: only to those that take
// an operating-system command as a command, never showing it as text. `names_commands` tells
// whether its terminfo entry names other such commands (XT, Ms).
bool MayAskBackground(std::string_view term, bool names_commands);

}  // namespace con
