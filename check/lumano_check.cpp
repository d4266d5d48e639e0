// lumano-check: checks a LuMaNo data folder before anyone plays it, one line per problem.
//
//   lumano-check [--solve-seconds N] [DIR]
//
// Every file the games read must be there and readable, every level must keep its format's
// limits, every labyrinth diamond must be reachable and every Sokoban level solvable (within the
// solver's time bound, or it is reported as not proven), the monster pictures must fit above the
// battle's text and the word list must keep its limits. Exit status 0 only when all is well.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/failure.h"
#include "console/textfile.h"
#include "games/labyrinth/level_check.h"
#include "games/sokoban/board.h"
#include "games/sokoban/solver.h"

namespace {

// The console's line limit and the screen the games draw on.
constexpr std::size_t kLineLimit = 255;
constexpr int kScreenCols = 80;
constexpr int kBattleRow = 11;  // a battle writes its text from this row
constexpr int kMaxWords = 100;
constexpr std::size_t kMaxWordLength = 20;
constexpr int kMaxAttacks = 50;
constexpr int kSokobanMaxRows = 23;  // the message line below the board must not be row 25
constexpr int kSokobanMaxCols = 79;

int g_problems = 0;

void Problem(const std::string& file, int line, const std::string& what) {
  ++g_problems;
  if (line > 0)
    std::printf("%s:%d: %s\n", file.c_str(), line, what.c_str());
  else
    std::printf("%s: %s\n", file.c_str(), what.c_str());
}

const char* ErrorName(int code) {
  switch (code) {
    case con::kFileNotFound:
      return "the file is missing";
    case con::kPathNotFound:
      return "its folder is missing";
    case con::kAccessDenied:
      return "it may not be read";
    default:
      return "it cannot be read";
  }
}

// "labirint/1.txt" as the games name it ("labirint\1.txt").
std::string DataPath(const std::string& file) {
  std::string path = file;
  for (char& ch : path)
    if (ch == '/') ch = '\\';
  return path;
}

// The file's text as the games read it (up to a code 26); false, with a problem, when it cannot
// be opened or read.
bool ReadFile(const std::string& file, std::string& text) {
  try {
    con::TextFile in(DataPath(file));
    text.clear();
    while (!in.Eof()) text += in.ReadChar();
    in.Close();
    return true;
  } catch (const con::RuntimeError& error) {
    Problem(file, 0,
            std::string(ErrorName(error.code)) + " (the game would stop with runtime error " +
                std::to_string(error.code) + ")");
    return false;
  }
}

bool ReadRows(const std::string& file, std::vector<std::string>& rows) {
  std::string text;
  if (!ReadFile(file, text)) return false;
  rows = labyrinth::SplitRows(text);
  return true;
}

// Lines longer than the games keep are cut when read.
void CheckLineLimit(const std::string& file, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].size() > kLineLimit)
      Problem(file, static_cast<int>(i + 1),
              "line of " + std::to_string(rows[i].size()) + " characters; only the first 255 show");
}

void CheckText(const std::string& file) {
  std::vector<std::string> rows;
  if (ReadRows(file, rows)) CheckLineLimit(file, rows);
}

void CheckWords(const std::string& file) {
  std::vector<std::string> rows;
  if (!ReadRows(file, rows)) return;
  if (rows.empty()) Problem(file, 0, "no words: there is nothing to guess");
  if (static_cast<int>(rows.size()) > kMaxWords)
    Problem(file, kMaxWords + 1,
            std::to_string(rows.size()) + " lines; only the first 100 are words");
  for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(kMaxWords); ++i) {
    const std::string& word = rows[i];
    int line = static_cast<int>(i + 1);
    if (word.size() > kMaxWordLength)
      Problem(file, line, "word of " + std::to_string(word.size()) + " characters; at most 20");
    if (word.find('*') != std::string::npos)
      Problem(file, line, "a \"*\" stays hidden for ever: the word cannot be guessed");
  }
}

void CheckLabyrinthLevel(const std::string& file) {
  std::vector<std::string> rows;
  if (!ReadRows(file, rows)) return;
  for (const std::string& what : labyrinth::CheckLevel(rows)) {
    // "row N ..." names the line of the file.
    int line = what.rfind("row ", 0) == 0 ? std::atoi(what.c_str() + 4) : 0;
    Problem(file, line, what);
  }
}

void CheckPicture(const std::string& file) {
  std::vector<std::string> rows;
  if (!ReadRows(file, rows)) return;
  if (static_cast<int>(rows.size()) >= kBattleRow)
    Problem(file, kBattleRow,
            std::to_string(rows.size()) +
                " lines; a picture must end above row 11, where the battle writes");
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].size() >= static_cast<std::size_t>(kScreenCols))
      Problem(file, static_cast<int>(i + 1),
              "line of " + std::to_string(rows[i].size()) + " characters wraps; at most 79");
}

void CheckAttacks(const std::string& file) {
  std::vector<std::string> rows;
  if (!ReadRows(file, rows)) return;
  if (rows.empty()) Problem(file, 0, "no attack names");
  if (static_cast<int>(rows.size()) > kMaxAttacks)
    Problem(file, kMaxAttacks + 1,
            std::to_string(rows.size()) + " lines; only the first 50 are used");
  CheckLineLimit(file, rows);
}

void CheckSokobanLevel(int level, double solve_seconds) {
  std::string file = "sokoban/lvl" + std::to_string(level) + ".txt";
  std::vector<std::string> rows;
  if (!ReadRows(file, rows)) return;
  int before = g_problems;
  int height = static_cast<int>(rows.size());
  if (height < 1 || height > kSokobanMaxRows)
    Problem(file, 0, std::to_string(height) + " rows, not 1 to " + std::to_string(kSokobanMaxRows));
  if (height < 1) return;
  int width = static_cast<int>(rows.back().size());
  if (width < 1 || width > kSokobanMaxCols)
    Problem(file, height,
            "width " + std::to_string(width) + ", not 1 to " + std::to_string(kSokobanMaxCols));
  int players = 0, boxes = 0, goals = 0;
  for (int r = 0; r < height; ++r) {
    const std::string& row = rows[static_cast<std::size_t>(r)];
    if (static_cast<int>(row.size()) != width)
      Problem(file, r + 1,
              "row of " + std::to_string(row.size()) + " characters, the last row " +
                  std::to_string(width));
    for (std::size_t c = 0; c < row.size(); ++c) {
      switch (row[c]) {
        case 'o':
          ++players;
          break;
        case 'O':
          ++players;
          ++goals;
          break;
        case '*':
          ++boxes;
          break;
        case 'x':
          ++boxes;
          ++goals;
          break;
        case '+':
          ++goals;
          break;
        case '#':
        case '.':
        case ' ':
          break;
        default:
          Problem(file, r + 1,
                  "column " + std::to_string(c + 1) + ": unknown character code " +
                      std::to_string(static_cast<unsigned char>(row[c])));
      }
    }
  }
  if (players != 1) Problem(file, 0, std::to_string(players) + " players, not 1");
  if (boxes < 1) Problem(file, 0, "no box");
  if (boxes != goals)
    Problem(file, 0, std::to_string(boxes) + " boxes and " + std::to_string(goals) + " goals");
  if (g_problems != before) return;

  // Solved with the game's own loader and move rules.
  sokoban::Board board;
  try {
    sokoban::ReadLevel(board, level);
  } catch (const con::RuntimeError& error) {
    Problem(file, 0, ErrorName(error.code));
    return;
  }
  sokoban::SolveLimits limits;
  limits.max_nodes = 50'000'000;
  limits.max_seconds = solve_seconds;
  sokoban::SolveResult result = sokoban::Solve(board, limits);
  if (result.status == sokoban::SolveStatus::kNoSolution)
    Problem(file, 0, "cannot be solved");
  else if (result.status == sokoban::SolveStatus::kNotProven)
    Problem(file, 0,
            "not proven solvable: the solver stopped after " + std::to_string(result.nodes) +
                " positions");
}

}  // namespace

int main(int argc, char** argv) {
  double solve_seconds = 20;
  const char* dir = ".";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--solve-seconds") == 0 && i + 1 < argc) {
      solve_seconds = std::atof(argv[++i]);
    } else if (argv[i][0] == '-') {
      std::fprintf(stderr, "usage: lumano-check [--solve-seconds N] [DIR]\n");
      return 2;
    } else {
      dir = argv[i];
    }
  }
  if (chdir(dir) != 0) {
    std::printf("%s: not a folder that can be opened\n", dir);
    return 1;
  }

  CheckText("Krizickruzic/pravila.txt");
  CheckText("vjesalo/Pravila.txt");
  CheckWords("vjesalo/rijeci.txt");
  CheckText("labirint/help.txt");
  for (int level = 1; level <= 10; ++level)
    CheckLabyrinthLevel("labirint/lvl" + std::to_string(level) + ".txt");
  for (int monster = 1; monster <= 8; ++monster) {
    CheckPicture("labirint/" + std::to_string(monster) + ".txt");
    CheckAttacks("labirint/" + std::to_string(monster) + "attack.txt");
  }
  CheckText("sokoban/help.txt");
  for (int level = 1; level <= sokoban::kLastLevel; ++level)
    CheckSokobanLevel(level, solve_seconds);

  if (g_problems == 0) {
    std::printf("%s: all well\n", dir);
    return 0;
  }
  std::printf("%d problem%s\n", g_problems, g_problems == 1 ? "" : "s");
  return 1;
}
