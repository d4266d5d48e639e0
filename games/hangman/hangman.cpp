// Vjesalo: the hangman menu, its dialogs and the rounds.
#include "games/hangman/hangman.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/console.h"
#include "console/failure.h"
#include "console/textfile.h"
#include "games/hangman/guess.h"
#include "graphics/graph.h"

namespace {

constexpr char kYesNo[] = "                Y/N";
// Long enough to read the message before the menu clears it.
constexpr int kNoWordsWaitMs = 2000;

void ShowMenu() {
  con::ClrScr();
  con::EmptyLines(1);
  con::TextColor(14);
  con::EmptyLines(2);
  con::WriteLn(" Dobrodosli u igru Vjesalo", 48);
  con::WriteLn(" _________________________", 48);
  con::EmptyLines(2);
  con::TextColor(15);
  con::WriteLn(" 1. Pravila", 39);
  con::WriteLn(" 2. Igra", 36);
  con::WriteLn(" 3. Izlaz", 37);
  con::EmptyLines(1);
  con::TextColor(14);
  con::EmptyLines(1);
  con::WriteLn(" Sto zelite uciniti?", 44);
  con::Write("> ", 35);
}

// The question, the Y/N line and the prompt shared by the rules and exit dialogs.
char AskYesNo(std::string_view question, int width) {
  con::WriteLn(question, width);
  con::EmptyLines(1);
  con::WriteLn(kYesNo, 39);
  con::EmptyLines(1);
  con::Write("> ", 38);
  return con::ReadAnswer();
}

void ShowRulesFile() {
  con::TextColor(15);
  // Opened before the screen is cleared, so a missing file ends the program over the menu.
  con::TextFile file(hangman::kRulesFile.Path());
  con::ClrScr();
  do {
    con::WriteLn(file.ReadLine());
  } while (!file.Eof());
  file.Close();
  con::ReadKey();
}

// The rules are shown again until the player answers that he wants the menu back.
void ShowRulesUntilBack() {
  for (;;) {
    ShowRulesFile();
    con::ClrScr();
    con::EmptyLines(2);
    const char answer = AskYesNo(" Zelite li se vratiti na menu?", 53);
    if (answer == 'Y' || answer == 'y') return;
    con::EmptyLines(1);
    if (answer == 'N' || answer == 'n') {
      con::WriteLn("OK.", 40);
      con::Delay(500);
    } else {
      con::WriteLn("Ta opcija ne postoji.", 40);
    }
  }
}

// True when the player confirms leaving the hangman.
bool ConfirmExit() {
  con::ClrScr();
  con::EmptyLines(1);
  con::TextColor(15);
  const char answer = AskYesNo(" Jeste li sigurni da zelite izaci iz igre?", 60);
  con::EmptyLines(1);
  if (answer == 'Y' || answer == 'y') {
    con::WriteLn(" Dovidjenja.", 43);
    con::Delay(1500);
    con::ClrScr();
    return true;
  }
  if (answer == 'N' || answer == 'n') {
    con::WriteLn(" OK.", 45);
    con::ClrScr();
  } else {
    con::EmptyLines(1);
    con::WriteLn(" Ta opcija nije moguca.", 40);
  }
  return false;
}

void DrawGallows() {
  Line(600, 400, 700, 400);  // base
  Line(650, 400, 650, 100);  // post
  Line(650, 135, 685, 100);  // brace
  Line(785, 100, 650, 100);  // beam
  Line(785, 100, 785, 135);  // rope
}

// The part of the figure that belongs to a miss count of 1 to 5.
void DrawFigurePart(int misses) {
  switch (misses) {
    case 1:
      Circle(785, 165, 30);  // head
      break;
    case 2:
      Line(785, 195, 785, 325);  // body
      break;
    case 3:
      Line(785, 325, 750, 375);  // left leg
      break;
    case 4:
      Line(785, 325, 825, 375);  // right leg
      break;
    case 5:
      Line(750, 260, 785, 210);  // the only arm
      break;
    default:
      break;
  }
}

// The words of the word file's first 100 lines; a blank line is no word and is left out.
std::vector<std::string> ReadWords() {
  con::TextFile file(hangman::kWordFile.Path());
  std::vector<std::string> words;
  for (std::size_t line = 0; !file.Eof() && line < hangman::kMaxWords; ++line) {
    std::string word = hangman::WordFromLine(file.ReadLine());
    if (!hangman::IsBlankWord(word)) words.push_back(std::move(word));
  }
  file.Close();
  return words;
}

// Each character followed by a blank.
void WriteSpaced(std::string_view text) {
  for (char ch : text) {
    con::Write(ch);
    con::Write(' ');
  }
}

void ShowTurn(std::string_view mask, std::string_view used) {
  con::ClrScr();
  con::EmptyLines(2);
  con::Write("    Rijec: ");
  WriteSpaced(mask);
  con::WriteLn();
  con::EmptyLines(1);
  con::Write("    Koristena slova su : ");
  WriteSpaced(used);
  con::WriteLn();
  con::EmptyLines(1);
  con::Write("    Unesite slovo: ");
}

void ShowWin(std::string_view word) {
  con::EmptyLines(1);
  con::WriteLn(" Pogodio/la si rijec!");
  con::EmptyLines(1);
  con::Write(" Tocna rijec je: ");
  con::WriteLn(word);
}

void ShowLoss(std::string_view word) {
  con::EmptyLines(1);
  con::WriteLn(" GAME OVER", 38);
  con::EmptyLines(1);
  con::Write(" Trazena rijec je: ", 40);
  con::WriteLn(word);
}

// True unless the player declines another round.
bool AskAnotherRound() {
  con::EmptyLines(1);
  con::WriteLn(" Zelite li odigrati jos jednu partiju?", 53);
  con::EmptyLines(1);
  con::WriteLn("Y/N", 34);
  con::EmptyLines(1);
  con::Write("> ", 32);
  const int key = con::ReadKey();
  return key != 'n' && key != 'N';
}

void ShowNoWords() {
  con::ClrScr();
  con::EmptyLines(1);
  con::WriteLn(" Datoteka s rijecima je prazna.");
  con::Delay(kNoWordsWaitMs);
}

// One round, from opening the window to the answer to the question for another round. Returns
// true when another round is wanted.
bool PlayRound() {
  std::int16_t driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
  DrawGallows();
  graph::Describe(hangman::GallowsText(0));

  con::TextColor(15);
  const std::vector<std::string> words = ReadWords();
  if (words.empty()) {
    // No word to pick (no line, or blank lines only): drawing a number from none would index
    // past the list.
    CloseGraph();
    ShowNoWords();
    return false;
  }
  con::Randomize();
  const std::string word = words[con::Random(static_cast<std::uint32_t>(words.size()))];

  std::string mask = hangman::HiddenMask(word);
  std::string used;
  int misses = 0;
  bool won = false;
  while (!won && misses < hangman::kMaxMisses) {
    ShowTurn(mask, used);
    const char key = static_cast<char>(con::ReadKey());
    const bool hit = hangman::IsHit(word, key);
    mask = hangman::Reveal(word, mask, key);
    used = hangman::WithUsedLetter(used, key);
    won = hangman::IsWon(mask);
    con::ClrScr();
    if (won) ShowWin(word);
    if (!hit) ++misses;
    // Drawn after every guess: the same part again changes nothing.
    DrawFigurePart(misses);
    graph::Describe(hangman::GallowsText(misses));
    if (misses == hangman::kMaxMisses) ShowLoss(word);
  }
  CloseGraph();
  return AskAnotherRound();
}

}  // namespace

void MENU() {
  con::Routine routine("MENU");
  for (;;) {
    ShowMenu();
    const char choice = con::ReadAnswer();
    switch (choice) {
      case '1':
        ShowRulesUntilBack();
        break;
      case '2':
        con::ClrScr();
        while (PlayRound()) {
        }
        break;
      case '3':
        if (ConfirmExit()) return;
        break;
      default:
        con::EmptyLines(1);
        con::WriteLn(" Ta opcija nije moguca.", 40);
        con::EmptyLines(1);
        break;
    }
  }
}
