// Krizic kruzic: the rules, the choice of signs and a two-player match.
#include "games/tictactoe/tictactoe.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/failure.h"
#include "console/textfile.h"
#include "games/tictactoe/board.h"
#include "graphics/graph.h"

namespace {

using tictactoe::Cells;

// What differs between the two players' turns, and what each has gained so far.
struct Player {
  int prompt_colour;
  std::string_view prompt;
  int prompt_width;
  char sign;
  Cells cells = 0;
  bool won = false;
};

// Reads the player's line at the prompt, where the cursor stands after it, and tells whether it
// is a whole number (`cell`). An empty line (Enter alone, or blanks) is asked for again at the
// same place: the cursor goes back after the prompt, which is still there, so that no number of
// them moves or blanks the screen. Only the Enter of a prompt on the last row scrolls the window
// once, as every line end there does; the prompt is then a row higher.
bool ReadCell(std::int32_t& cell) {
  for (;;) {
    const int x = con::WhereX(), y = con::WhereY();
    const std::string line = con::ReadText();
    con::ReadLn();
    const tictactoe::Entry entry = tictactoe::ReadEntry(line, cell);
    if (entry != tictactoe::Entry::kEmpty) return entry == tictactoe::Entry::kNumber;
    // The echo never scrolls; its line end scrolled when it came on the last row.
    const int echo_end = y + (x - 1 + static_cast<int>(line.size())) / con::Cols();
    con::GotoXY(x, echo_end == con::Rows() ? y - 1 : y);
  }
}

// The board in words beside the picture, for a screen reader.
void DescribeBoard(const Player& a, const Player& b) {
  graph::Describe(tictactoe::BoardText(a.cells, a.sign, b.cells, b.sign));
}

// One turn: asks until the player names a free cell 1-9, then draws the sign there.
void Turn(Player& mover, const Player& other, int& moves) {
  for (;;) {
    con::WriteLn();
    con::TextColor(mover.prompt_colour);
    con::Write(mover.prompt, mover.prompt_width);
    // A typo (a letter, "5x", a number past 32 bits) is asked again as a number out of range is,
    // rather than end the program and lose the match.
    std::int32_t cell = 0;
    if (!ReadCell(cell) || cell < 1 || cell > 9) continue;
    if ((mover.cells | other.cells) & tictactoe::Bit(cell)) {
      con::TextColor(15);
      con::WriteLn();
      con::WriteLn(" Unijeli ste iskoristenu poziciju", 55);
      continue;
    }
    mover.cells |= tictactoe::Bit(cell);
    ++moves;
    // Drawn anew for every sign and never 0, which would be black on black.
    SetColor(static_cast<std::uint16_t>(con::Random(15) + 1));
    tictactoe::Point at = tictactoe::SignPosition(cell);
    OutTextXY(static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y),
              std::string(1, mover.sign));
    DescribeBoard(mover, other);
    if (tictactoe::HasLine(mover.cells)) mover.won = true;
    return;
  }
}

void WinnerLines(std::string_view winner, std::string_view loser) {
  con::WriteLn();
  con::WriteLn(winner, 45);
  con::WriteLn();
  con::WriteLn(loser, 49);
}

}  // namespace

char A = 0;
char B = 0;

void KRIZIC_KRUZIC() {
  PRAVILA();
  ODABIR_IGRACA(A, B);
  POZICIJA_ZNAKA_U_POLJU(A, B);
}

void PRAVILA() {
  con::Routine routine("PRAVILA");
  // Opened before anything is drawn, so a missing file leaves the menu on the screen.
  con::TextFile rules(tictactoe::kRulesFile.Path());
  con::ClrScr();
  con::TextColor(15);
  while (!rules.Eof()) con::WriteLn(rules.ReadLine());
  rules.Close();
  // An extended key arrives as 0 and its code; both go, so no stray code reaches a later read.
  if (con::ReadKey() == 0) con::ReadKey();
}

void ODABIR_IGRACA(char& A, char& B) {
  con::Routine routine("ODABIR_IGRACA");
  for (;;) {
    con::TextColor(15);
    con::ClrScr();
    con::WriteLn();
    con::WriteLn();
    con::WriteLn(" Zelite li biti X ili O?", 45);
    con::WriteLn();
    con::Write(" Igrac 1: ", 40);
    A = con::ReadAnswer();
    if (A >= 'a' && A <= 'z') A = static_cast<char>(A - 'a' + 'A');
    // The line input has already moved to row 6; this leaves it empty.
    con::WriteLn();
    if (A == 'X') {
      B = 'O';
      con::WriteLn(" Igrac 2: O", 41);
      con::Delay(1000);
    } else if (A == 'O') {
      B = 'X';
      con::WriteLn(" Igrac 2: X", 40);
      con::Delay(1000);
    } else {
      con::WriteLn(" Unijeli ste krivi znak!", 46);
    }
    con::Delay(1000);
    if (A == 'X' || A == 'O') return;
  }
}

void POZICIJA_ZNAKA_U_POLJU(char& A, char& B) {
  con::Routine routine("POZICIJA_ZNAKA_U_POLJU");
  // Whether the window opened is not checked: without it the match goes on on the console.
  std::int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, "");
  Line(520, 100, 520, 400);
  Line(620, 100, 620, 400);
  Line(420, 200, 720, 200);
  Line(420, 300, 720, 300);
  SetTextStyle(0, 0, 2);
  for (int cell = 1; cell <= 9; ++cell) {
    tictactoe::Point at = tictactoe::NumberPosition(cell);
    OutTextXY(static_cast<std::int16_t>(at.x), static_cast<std::int16_t>(at.y),
              std::string(1, static_cast<char>('0' + cell)));
  }
  SetTextStyle(0, 0, 4);

  con::ClrScr();
  con::WriteLn();
  con::WriteLn(" Unosite pozicije od 1 do 9", 49);

  Player first{14, " Prvi igrac: ", 42, A};
  Player second{12, " Drugi igrac: ", 43, B};
  DescribeBoard(first, second);
  int moves = 0;
  for (;;) {
    Turn(first, second, moves);
    if (first.won || moves == 9) break;
    Turn(second, first, moves);
    if (second.won) break;
  }

  con::TextColor(15);
  if (first.won) {
    WinnerLines(" Igrac 1 je pobjedio", " Igrac 2 je luzerrrrr!!!");
  } else if (second.won) {
    WinnerLines(" Igrac 2 je pobijedio", " Igrac 1 je luzerrrrr!!!");
  } else {
    con::WriteLn();
    con::WriteLn(" Izjednaceno! Oboje ste losiii !!!", 50);
  }

  con::ReadLn();
  CloseGraph();
  con::ClrScr();
}
