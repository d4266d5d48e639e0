// The cheat prompt shared by the labyrinth and Sokoban: a typed word, its answer on the message
// line.
#include "games/labyrinth/cheat.h"

#include <cmath>
#include <iterator>
#include <string>
#include <string_view>

#include "console/console.h"

namespace labyrinth {

namespace {

// The order must match the Cheat enumerators: MatchCheat turns index i into value i + 1, so "zup"
// at 0 gives kZup (1) and "trimbel" at 7 gives kTrimbel (8).
constexpr std::string_view kWords[] = {"zup",    "bluvotanek", "tesd", "vob",
                                       "fidrun", "wune",       "y##",  "trimbel"};

void LineAt(int row, std::string_view text) {
  con::GotoXY(1, row);
  con::WriteLn(text);
}

void BlankAt(int row, int width) {
  LineAt(row, std::string(static_cast<std::size_t>(width), ' '));
}

// A real number the way the game prints it: an infinity as "+Inf" or "-Inf".
std::string RealText(double value) {
  // Tested apart because std::to_string would spell infinities and NaN the C library's way.
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  if (std::isnan(value)) return "NaN";
  return std::to_string(value);
}

}  // namespace

Cheat MatchCheat(std::string_view typed) {
  std::string word(typed);
  for (char& ch : word)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  for (std::size_t i = 0; i < std::size(kWords); ++i)
    if (word == kWords[i]) return static_cast<Cheat>(i + 1);
  return Cheat::kNoCheat;
}

// Texts are written over one another without clearing the row, so each must be at least as wide as
// the one it replaces, or that one must be blanked first.
Cheat CheatPrompt(int row, int player_row, std::string_view trimbel_answer) {
  std::string typed = con::ReadText();
  con::ReadLn();
  Cheat cheat = MatchCheat(typed);
  if (cheat == Cheat::kNoCheat) {
    con::GotoXY(1, row);
    // The typed word can be longer than the 12 characters of "Wrong cheat!", so it is blanked by
    // its own length first.
    con::Write(std::string(typed.size(), ' '));
    LineAt(row, "Wrong cheat!");
    con::Delay(1000);
    BlankAt(row, 12);
    con::GotoXY(1, row);
    return cheat;
  }
  // These 15 characters cover the longest cheat word, "bluvotanek" with 10, so nothing is blanked
  // before them.
  LineAt(row, "Cheat accepted!");
  con::Delay(1000);
  switch (cheat) {
    case Cheat::kZup:
      BlankAt(row, 16);
      break;
    case Cheat::kBluvotanek:
    case Cheat::kTesd:
    case Cheat::kVob:
    case Cheat::kYHashHash:
      BlankAt(row, 15);
      break;
    case Cheat::kFidrun:
      BlankAt(row, 15);
      LineAt(row, "Oops, nothing to compile!");
      con::Delay(2000);
      BlankAt(row, 25);
      break;
    case Cheat::kWune: {
      LineAt(row, "I will divide by zero now!");
      con::Delay(1000);
      // The trailing blanks wipe the rest of the 26-character line before it; those after "3..."
      // do the same for this one.
      LineAt(row, "I am serious!             ");
      con::Delay(2000);
      LineAt(row, "3...         ");
      con::Delay(1000);
      LineAt(row, "2...");
      con::Delay(1000);
      LineAt(row, "1...");
      con::Delay(1000);
      con::GotoXY(1, row);
      con::Write("X / 0 = ");
      // The volatile read keeps the division at run time. Row 3 gives "+Inf", row 0 gives "NaN".
      volatile double zero = 0.0;
      con::Write(RealText(static_cast<double>(player_row) / zero));
      return cheat;  // the cursor stays after the result
    }
    case Cheat::kTrimbel:
      LineAt(row, trimbel_answer);
      con::Delay(1000);
      // The width follows the caller's answer; one shorter than 15 characters would leave the tail
      // of "Cheat accepted!" on the row.
      BlankAt(row, static_cast<int>(trimbel_answer.size()));
      break;
    case Cheat::kNoCheat:
      break;
  }
  con::GotoXY(1, row);
  return cheat;
}

}  // namespace labyrinth
