// lumano-check: checks a LuMaNo data folder before anyone plays it, one line per problem.
//
//   lumano-check [--solve-seconds N | --no-solve] [DIR]
//   lumano-check --from-xsb FILE DIR
//   lumano-check --to-xsb LEVEL...
//   lumano-check --help | --version
//
// Every file the games read must be there and readable, every level must keep its format's
// limits, every labyrinth diamond must be reachable and every Sokoban level solvable (within the
// solver's time bound, or it is reported as not proven), the help and rules screens and the
// monster pictures must fit the 80 x 25 console and the word list must keep its limits. Without
// DIR it checks the installed game's data folder when there is one, else the working directory.
// Exit status 0 only when all is well, 1 with problems, 2 for a wrong command line.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "check/folder_write.h"
#include "check/output.h"
#include "console/failure.h"
#include "console/textfile.h"
#include "games/games.h"
#include "games/grid/level_check.h"
#include "games/hangman/guess.h"
#include "games/labyrinth/level_check.h"
#include "games/manifest.h"
#include "games/sokoban/board.h"
#include "games/sokoban/lab/prover.h"
#include "games/sokoban/lab/solver.h"
#include "games/sokoban/lab/xsb.h"
#include "games/sokoban/level_check.h"
#include "games/sokoban/sokoban.h"

namespace {

using grid::Count;

// The console's line limit and the screen the games draw on.
constexpr std::size_t kLineLimit = 255;
constexpr std::size_t kScreenCols = 80;
constexpr std::size_t kScreenRows = 25;
// No data file of the games comes near this (a full level is under 2 KiB); a larger one is not
// checked, so that no runaway file can keep the check from ending or fill the memory with
// problems that are never shown.
constexpr std::size_t kMaxFileBytes = 64u << 10;
// Enough for an author to start mending; the rest of a broken file is counted in one line.
constexpr int kShownPerFile = 20;

std::atomic<int> g_problems{0};

// The report goes out in the order of the files, while the Sokoban proofs run side by side: each
// proof keeps a place in the report that its line fills when the proof is over.
class Output {
 public:
  // Text for the report, after everything before it.
  void Emit(const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (parts_.empty() || !parts_.back().ready) parts_.push_back({"", true});
    parts_.back().text += text;
    FlushLocked();
  }
  // A place for text that comes later.
  std::size_t Reserve() {
    const std::lock_guard<std::mutex> lock(mutex_);
    parts_.push_back({"", false});
    return first_ + parts_.size() - 1;
  }
  void Fill(std::size_t place, const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    Part& part = parts_[place - first_];
    part.text = text, part.ready = true;
    FlushLocked();
    filled_.notify_all();
  }
  // Waits for every place to be filled and prints what is left.
  void Finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    filled_.wait(lock, [&] { return parts_.empty(); });
    std::fflush(stdout);
  }

 private:
  struct Part {
    std::string text;
    bool ready;
  };
  void FlushLocked() {
    while (!parts_.empty() && parts_.front().ready) {
      std::fputs(parts_.front().text.c_str(), stdout);
      parts_.pop_front();
      ++first_;
    }
    std::fflush(stdout);
  }
  std::mutex mutex_;
  std::condition_variable filled_;
  std::deque<Part> parts_;
  std::size_t first_ = 0;  // the place of parts_.front()
};

Output g_output;

// The problems of one file: the first 20 are printed as they come, the others are counted and
// summed up in one line when the file's check is over (when the report goes out of scope).
class FileReport {
 public:
  explicit FileReport(std::string file) : file_(std::move(file)) {}
  ~FileReport() {
    if (count_ > kShownPerFile)
      g_output.Emit(file_ + ": ... and " + std::to_string(count_ - kShownPerFile) + " more\n");
  }
  FileReport(const FileReport&) = delete;
  FileReport& operator=(const FileReport&) = delete;

  // `line` 0: the problem has no one place in the file.
  void Add(int line, const std::string& what) {
    ++g_problems;
    if (++count_ > kShownPerFile) return;
    g_output.Emit(Line(line, what));
  }
  // The report's line for a problem.
  std::string Line(int line, const std::string& what) const {
    return file_ + (line > 0 ? ":" + std::to_string(line) : "") + ": " + what + "\n";
  }
  int count() const { return count_; }
  const std::string& file() const { return file_; }

 private:
  std::string file_;
  int count_ = 0;
};

// What is wrong with a file that cannot be read, in the game's own words for the same fault (its
// line before the runtime error report), so that the checker and the game never disagree.
std::string FaultText(const con::RuntimeError& error) {
  switch (error.fault) {
    case con::FileFault::kMissing:
      return "the file is missing";
    case con::FileFault::kNoFolder:
      return "the folder is missing";
    case con::FileFault::kDenied:
      return "it may not be read (no permission)";
    case con::FileFault::kFolder:
      return "it is a folder, not a file";
    case con::FileFault::kNotPlain:
      return "it is not a plain file (a pipe, a device or a link to one)";
    case con::FileFault::kTooManyOpen:
      return "it cannot be opened: too many files are open";
    default:
      return std::string("it cannot be read") +
             (error.os_error != 0 ? " (" + std::string(std::strerror(error.os_error)) + ")" : "");
  }
}

// A problem's text with the runtime error the game would stop with: in brackets, or after a
// semicolon when the text ends in brackets of its own.
std::string GameStops(const std::string& what, int code) {
  const std::string stop = "the game would stop with runtime error " + std::to_string(code);
  return what + (!what.empty() && what.back() == ')' ? "; " + stop : " (" + stop + ")");
}

// "labirint/1.txt" as the games name it ("labirint\1.txt").
std::string DataPath(const std::string& file) {
  std::string path = file;
  for (char& ch : path)
    if (ch == '/') ch = '\\';
  return path;
}

// A game folder reported missing once stands for all of its files.
std::set<std::string> g_missing_folders;

// Up to 64 KiB and one byte of an open file's text, as the games read it (up to a code 26): a
// file that gives more is too large to check.
void ReadBounded(con::TextFile& in, std::string& text) {
  text.clear();
  while (!in.Eof() && text.size() <= kMaxFileBytes) text += in.ReadChar();
  in.Close();
}

const char* const kTooLarge = "larger than 64 KiB";

// The file's text as the games read it (up to a code 26); false, with a problem, when it cannot
// be opened or read. A missing folder is one problem for all the files in it. A pipe or a device
// in the file's place is refused before it is opened, as the game refuses it.
bool ReadFile(FileReport& report, std::string& text) {
  const std::string& file = report.file();
  const std::string folder = file.substr(0, file.find('/'));
  if (g_missing_folders.count(folder) != 0) return false;
  try {
    con::TextFile in(DataPath(file));
    ReadBounded(in, text);
  } catch (const con::RuntimeError& error) {
    struct stat folder_st;
    const bool folder_there = stat(folder.c_str(), &folder_st) == 0;
    if (error.code == con::kPathNotFound && !(folder_there && S_ISDIR(folder_st.st_mode))) {
      g_missing_folders.insert(folder);
      FileReport folder_report(folder);
      folder_report.Add(
          0, GameStops(folder_there ? "not a folder" : "the folder is missing", error.code));
    } else if (error.code == con::kPathNotFound) {
      // The folder is there: a link that leads nowhere (a loop) or a name too long.
      report.Add(0, GameStops("its path cannot be followed", error.code));
    } else {
      report.Add(0, GameStops(FaultText(error), error.code));
    }
    return false;
  }
  if (text.size() > kMaxFileBytes) {
    report.Add(0, std::string(kTooLarge) + ": not checked");
    return false;
  }
  return true;
}

// A UTF-8 byte order mark, which an editor may put before the text: the games read its three
// bytes as characters. `effect` says what they do in this file. One problem, and the rest of the
// file is checked without them.
void StripByteOrderMark(FileReport& report, std::string& text, const std::string& effect) {
  static const std::string kMark = "\xEF\xBB\xBF";
  if (text.compare(0, kMark.size(), kMark) != 0) return;
  report.Add(1, "the file starts with a UTF-8 byte order mark (bytes 239 187 191), which " +
                    effect + "; save it without one");
  text.erase(0, kMark.size());
}

const char* const kMarkShown = "shows as \"\u2229\u2557\u2510\" at the start of the first line";

bool ReadRows(FileReport& report, std::vector<std::string>& rows,
              const std::string& mark_effect = kMarkShown) {
  std::string text;
  if (!ReadFile(report, text)) return false;
  StripByteOrderMark(report, text, mark_effect);
  rows = grid::SplitRows(text);
  return true;
}

// When only the last row is out of line with all the others (empty, or shorter or longer), one
// problem for it rather than one for every other row; the rest is then checked as if it were as
// wide as they are.
void CheckLastRow(FileReport& report, std::vector<std::string>& rows) {
  if (rows.size() < 2) return;
  const std::size_t width = rows.front().size();
  for (std::size_t r = 0; r + 1 < rows.size(); ++r)
    if (rows[r].size() != width) return;
  std::string& last = rows.back();
  if (last.size() == width) return;
  const int line = static_cast<int>(rows.size());
  if (last.empty()) {
    report.Add(line,
               "the last line is empty: the game takes the map's width from the last line, "
               "so it would show nothing; remove the line");
    rows.pop_back();
    return;
  }
  report.Add(line, "the last row has " + Count(last.size(), "character", "characters") +
                       ", the others " + std::to_string(width) +
                       ": the game takes the map's width from the last row; make it as long");
  last.resize(width, ' ');
}

// Lines longer than the games keep are cut when read.
void CheckLineLimit(FileReport& report, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].size() > kLineLimit)
      report.Add(static_cast<int>(i + 1), "line of " + std::to_string(rows[i].size()) +
                                              " characters; only the first 255 show");
}

// Text shown line by line from row 1: each line is written and ended, so a line of 80 characters
// or more wraps, and only lines above `stop_row` may be used (for a screen, a 25th line's end
// scrolls the first away). `cuts`: the game keeps only the first 255 characters of a line.
// Problems come in the order of their lines.
void CheckFits(FileReport& report, const std::vector<std::string>& rows, std::size_t stop_row,
               const std::string& too_many, bool cuts) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i + 1 == stop_row)
      report.Add(static_cast<int>(i + 1), std::to_string(rows.size()) + " lines; " + too_many);
    if (rows[i].size() < kScreenCols) continue;
    std::string what =
        "line of " + std::to_string(rows[i].size()) + " characters wraps; at most 79";
    if (cuts && rows[i].size() > kLineLimit) what += ", and only the first 255 show";
    report.Add(static_cast<int>(i + 1), what);
  }
}

// A help or rules screen fits 80 x 25 without scrolling.
void CheckScreen(const std::string& file, bool cuts) {
  FileReport report(file);
  std::vector<std::string> rows;
  if (ReadRows(report, rows))
    CheckFits(report, rows, kScreenRows, "the screen shows 24 before it scrolls", cuts);
}

// Why a character of a word cannot be typed as a guess, or empty when it can. A guess is one key,
// a character of code page 437: a control code cannot be typed, nor a letter written in UTF-8,
// whose two or more bytes no key gives (an author's "\u010d", "\u0107", "\u0161", "\u017e" or
// "\u0111").
std::string Untypable(const std::string& word) {
  for (std::size_t at = 0; at < word.size(); ++at) {
    const auto ch = static_cast<unsigned char>(word[at]);
    if (ch < 32 || ch == 127)
      return "character code " + std::to_string(ch) + " cannot be typed as a guess";
    const std::size_t length = ch >= 0xF0 ? 4 : ch >= 0xE0 ? 3 : ch >= 0xC2 ? 2 : 1;
    if (ch < 0x80 || length == 1 || at + length > word.size()) continue;
    bool utf8 = true;
    for (std::size_t i = 1; i < length; ++i)
      utf8 = utf8 && (static_cast<unsigned char>(word[at + i]) & 0xC0) == 0x80;
    if (!utf8) continue;
    std::string bytes;
    for (std::size_t i = 0; i < length; ++i)
      bytes += (i > 0 ? " " : "") + std::to_string(static_cast<unsigned char>(word[at + i]));
    return "\"" + word.substr(at, length) + "\" is written in UTF-8 (bytes " + bytes +
           "), which no key types as a guess";
  }
  return "";
}

// `max_words` lines are words, each of at most `max_length` characters.
void CheckWords(const std::string& file, int max_words, std::size_t max_length) {
  FileReport report(file);
  std::vector<std::string> rows;
  if (!ReadRows(report, rows, "puts three letters into the first word that nobody can type"))
    return;
  int words = 0;
  for (std::size_t i = 0; i < rows.size() && i < static_cast<std::size_t>(max_words); ++i) {
    const std::string& word = rows[i];
    int line = static_cast<int>(i + 1);
    // The game leaves such a line out of the words it picks from.
    if (hangman::IsBlankWord(word.substr(0, max_length))) {
      report.Add(line, word.empty() ? "an empty line is no word: the game never picks it"
                       : !hangman::IsBlankWord(word)
                           ? "the first " + std::to_string(max_length) +
                                 " characters, which the game keeps, are "
                                 "blanks: it never picks the word"
                           : "a line of blanks is no word: the game never "
                             "picks it");
      continue;
    }
    ++words;
    if (word.size() > max_length)
      report.Add(line, "word of " + std::to_string(word.size()) + " characters; at most " +
                           std::to_string(max_length));
    if (word.find('*') != std::string::npos)
      report.Add(line, "a \"*\" stays hidden for ever: the word cannot be guessed");
    const std::string why = Untypable(word.substr(0, max_length));
    if (!why.empty()) report.Add(line, why + ": the word cannot be guessed");
  }
  if (words == 0) report.Add(0, "no words: there is nothing to guess");
  if (static_cast<int>(rows.size()) > max_words)
    report.Add(max_words + 1, std::to_string(rows.size()) + " lines; only the first " +
                                  std::to_string(max_words) + " are words");
}

// A character of a file as a report line may show it: in quotes when it is printable ASCII,
// else by its code, so that no byte of a file reaches the terminal as a control.
std::string Shown(char ch) {
  const auto code = static_cast<unsigned char>(ch);
  if (code >= 32 && code < 127) return "\"" + std::string(1, ch) + "\"";
  return "character code " + std::to_string(code);
}

const char* const kMarkInLevel = "the game reads as three unknown characters in row 1";

// The status line " Level: N   Health: 100" is written over the first row: the map keeps the
// cells under it blank (the first such cell is named).
void CheckLabyrinthStatusLine(FileReport& report, const std::vector<std::string>& rows, int level) {
  if (rows.empty()) return;
  const std::string line = " Level: " + std::to_string(level) + "   Health: 100";
  for (std::size_t c = 0; c < rows.front().size() && c < line.size(); ++c) {
    if (rows.front()[c] == ' ') continue;
    report.Add(1, grid::Place(1, static_cast<int>(c + 1)) + ": " + Shown(rows.front()[c]) +
                      " under the status line, which covers columns 1 to " +
                      std::to_string(line.size()) + "; keep the first row blank");
    return;
  }
}

void CheckLabyrinthLevel(const std::string& file, int level) {
  FileReport report(file);
  std::vector<std::string> rows;
  if (!ReadRows(report, rows, kMarkInLevel)) return;
  CheckLastRow(report, rows);
  for (const grid::LevelProblem& problem : labyrinth::CheckLevel(rows))
    report.Add(problem.row, problem.what);
  CheckLabyrinthStatusLine(report, rows, level);
}

// A picture of at most `max_lines` lines: the game writes below them.
void CheckPicture(const std::string& file, int max_lines) {
  FileReport report(file);
  std::vector<std::string> rows;
  const std::size_t below = static_cast<std::size_t>(max_lines) + 1;
  if (ReadRows(report, rows))
    CheckFits(report, rows, below,
              "a picture must end above row " + std::to_string(below) + ", where the battle writes",
              /*cuts=*/false);
}

// A list of names of which the game keeps the first `max_names`.
void CheckAttacks(const std::string& file, int max_names) {
  FileReport report(file);
  std::vector<std::string> rows;
  if (!ReadRows(report, rows)) return;
  if (rows.empty()) report.Add(0, "no attack names");
  CheckLineLimit(report, rows);
  if (static_cast<int>(rows.size()) > max_names)
    report.Add(max_names + 1, std::to_string(rows.size()) + " lines; only the first " +
                                  std::to_string(max_names) + " are used");
}

// Why a level the solver found hopeless is so, when the cause has a place: boxes that can never
// reach a goal, or a player shut away from every box.
std::string HopelessBecause(const sokoban::Board& board) {
  const sokoban::Hopeless hopeless = sokoban::FindHopeless(board);
  const std::size_t stuck = hopeless.stuck_boxes.size();
  if (stuck > 0)
    return std::string(stuck == 1 ? ": the box at " : ": the boxes at ") +
           grid::Places(hopeless.stuck_boxes) + " can never reach a goal";
  if (hopeless.player_shut_in)
    return ": the player at " + grid::Place(hopeless.player.row, hopeless.player.col) +
           " cannot reach any box";
  return "";
}

// The Sokoban proofs, once every file is read: side by side on the machine's cores, each with its
// own time bound and an equal share of the memory given to them all.
class Proofs {
 public:
  ~Proofs() { Finish(); }

  void Add(const std::string& file, const sokoban::Board& board, double seconds) {
    jobs_.push_back({file, board, seconds, g_output.Reserve()});
  }

  // All the proofs' positions together take at most `bytes`.
  void Finish(std::size_t bytes = std::size_t{1} << 30) {
    // Each proof runs its searches side by side.
    const std::size_t cores =
        std::max(1u, std::thread::hardware_concurrency() / sokoban::prover::kSearches);
    const std::size_t count = std::min(cores, jobs_.size());
    for (std::size_t k = 0; k < count; ++k)
      workers_.emplace_back([this, share = bytes / count] { Work(share); });
    for (std::thread& worker : workers_) worker.join();
    workers_.clear();
    jobs_.clear();
    taken_ = 0;
  }

 private:
  struct Job {
    std::string file;
    sokoban::Board board;
    double seconds;
    std::size_t place;
  };

  void Work(std::size_t bytes) {
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (taken_ == jobs_.size()) return;
      Job& job = jobs_[taken_++];
      lock.unlock();
      const std::string what = Prove(job.board, job.seconds, bytes);
      if (!what.empty()) ++g_problems;
      g_output.Fill(job.place, what.empty() ? "" : job.file + ": " + what + "\n");
    }
  }

  // Any solution proves the level; the prover heads for the goals, so a large open room is
  // proven at once. Empty when proven.
  static std::string Prove(const sokoban::Board& board, double seconds, std::size_t bytes) {
    sokoban::SolveLimits limits;
    limits.max_nodes = 50'000'000;
    limits.max_seconds = seconds;
    limits.max_bytes = bytes;
    limits.fewest = false;
    const sokoban::SolveResult result = sokoban::Solve(board, limits);
    if (result.status == sokoban::SolveStatus::kNoSolution)
      return "cannot be solved" + HopelessBecause(board);
    if (result.status == sokoban::SolveStatus::kSolved) return "";
    if (result.limit == sokoban::SolveLimit::kSeconds)
      return "not proven solvable: the limit of " + SecondsText(seconds) + " was reached (" +
             Count(result.nodes, "position", "positions") + ")";
    return "not proven solvable: the limit of " + Count(result.nodes, "position", "positions") +
           " was reached";
  }

  static std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return std::string(text) + (seconds == 1 ? " second" : " seconds");
  }

  std::mutex mutex_;
  std::vector<Job> jobs_;
  std::size_t taken_ = 0;
  std::vector<std::thread> workers_;
};

Proofs g_proofs;

// `solve_seconds` 0: the level's form is checked, the solver is not asked.
void CheckSokobanLevel(int level, double solve_seconds) {
  FileReport report(sokoban::kLevelFiles.Name(level));
  std::vector<std::string> rows;
  if (!ReadRows(report, rows, kMarkInLevel)) return;
  if (sokoban::xsb::LooksLikeXsb(rows)) {
    report.Add(0,
               "written in the XSB format (\"@\" the player, \"$\" a box, \".\" a goal), not in "
               "the game's characters: convert it with lumano-check --from-xsb");
    return;
  }
  CheckLastRow(report, rows);
  for (const grid::LevelProblem& problem : sokoban::CheckLevel(rows))
    report.Add(problem.row, problem.what);
  for (const grid::LevelProblem& problem : sokoban::CheckLevelLine(rows, level))
    report.Add(problem.row, problem.what);
  // Cells left to an earlier level matter once the level is sound: a padding is then what it
  // needs.
  if (report.count() == 0)
    for (const grid::LevelProblem& problem : sokoban::CheckShownCells(rows))
      report.Add(problem.row, problem.what);
  if (report.count() > 0 || solve_seconds == 0) return;

  // Solved with the game's own loader and move rules.
  sokoban::Board board;
  try {
    sokoban::ReadLevel(board, sokoban::LevelPath(level));
  } catch (const con::RuntimeError& error) {
    report.Add(0, GameStops(FaultText(error), error.code));
    return;
  }
  g_proofs.Add(report.file(), board, solve_seconds);
}

// File `number` of `files` (0 for a file without a number).
void CheckFile(const games::DataFiles& files, int number, double solve_seconds) {
  const std::string name = files.Name(number);
  switch (files.kind) {
    case games::FileKind::kRules:
      CheckScreen(name, /*cuts=*/true);
      break;
    case games::FileKind::kHelp:
      CheckScreen(name, /*cuts=*/false);
      break;
    case games::FileKind::kWordList:
      CheckWords(name, files.max_lines, static_cast<std::size_t>(files.max_length));
      break;
    case games::FileKind::kLabyrinthLevel:
      CheckLabyrinthLevel(name, number);
      break;
    case games::FileKind::kSokobanLevel:
      CheckSokobanLevel(number, solve_seconds);
      break;
    case games::FileKind::kPicture:
      CheckPicture(name, files.max_lines);
      break;
    case games::FileKind::kAttackList:
      CheckAttacks(name, files.max_lines);
      break;
  }
}

const char* const kUsage =
    "usage: lumano-check [--solve-seconds N | --no-solve] [--memory MIB] [DIR]";

int Usage(const std::string& why) {
  std::fprintf(stderr, "lumano-check: %s\n%s\n", why.c_str(), kUsage);
  return 2;
}

int Help() {
  std::printf(
      "%s\n       lumano-check --from-xsb FILE DIR\n       lumano-check --to-xsb LEVEL...\n"
      "       lumano-check --help | --version\n\n"
      "Checks a LuMaNo data folder the way the games read it and prints one line for each\n"
      "problem. DIR is the folder to check: by default the data of the program's own tree\n"
      "(installed, moved or not, or the checkout's data/ beside the build folder), else the\n"
      "installed game's, %s, when it is there, else the working directory.\n\n"
      "  --solve-seconds N  give the Sokoban solver up to N seconds a level (20 by default)\n"
      "  --no-solve         check every file but do not ask the solver\n"
      "  --memory MIB       the memory the Sokoban proofs may take together (three quarters\n"
      "                     of the memory free by default)\n"
      "  --from-xsb FILE DIR  write each level of an XSB or SOK file as DIR/lvlN.txt\n"
      "  --to-xsb LEVEL...  print level files in XSB\n"
      "  --help             show this and exit\n"
      "  --version          show the version and exit\n\n"
      "Exit status: 0 all well, 1 problems found, 2 a wrong command line, or a file or\n"
      "folder that --from-xsb or --to-xsb cannot use (one line on standard error says why).\n",
      kUsage, LUMANO_INSTALLED_DATA);
  return 0;
}

// A wrong file or folder named for the XSB tools: one line on standard error, status 2.
int ToolError(const std::string& line) {
  std::fprintf(stderr, "lumano-check: %s\n", line.c_str());
  return 2;
}

// A file named on the command line, read as a data file is read: a plain file (a pipe or a
// device is refused before it is opened, and it is opened without blocking) of at most 64 KiB, up
// to a code 26. Empty when read; else what is wrong, after the file's name.
std::string ReadNamedFile(const std::string& path, std::string& text) {
  try {
    con::TextFile in(con::kNativePath, path);
    ReadBounded(in, text);
  } catch (const con::RuntimeError& error) {
    return path + ": " + FaultText(error);
  }
  if (text.size() > kMaxFileBytes) return path + ": " + kTooLarge + ": not read";
  return "";
}

// A title as a line of ours shows it: a control byte of a hostile file never reaches the
// terminal.
std::string Printable(std::string text) {
  for (char& ch : text)
    if (static_cast<unsigned char>(ch) < 32 || ch == 127) ch = '?';
  return text;
}

// --from-xsb: each level of an XSB or SOK file becomes DIR/lvlN.txt in the game's characters,
// numbered from 1, all of them or none: nothing is written when the file holds more levels than
// the game has, when one of those files (or a link of that name) is there already, or when a
// write fails.
int FromXsb(const std::string& file, const std::string& dir) {
  std::string text;
  if (std::string error = ReadNamedFile(file, text); !error.empty()) return ToolError(error);
  const std::vector<sokoban::xsb::XsbLevel> levels = sokoban::xsb::Read(text);
  if (levels.empty())
    return ToolError(file +
                     ": no level in the XSB format (rows of \"#\", \"$\", \".\", \"@\" ...)");
  const std::size_t room = static_cast<std::size_t>(sokoban::kLevelFiles.last);
  if (levels.size() > room)
    return ToolError(file + ": " + Count(levels.size(), "level", "levels") + "; the game has " +
                     std::to_string(room) + ": nothing written");
  std::vector<tools::NewFile> files;
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const std::vector<std::string> rows = sokoban::xsb::ToLumano(levels[k].rows);
    tools::NewFile out{"lvl" + std::to_string(k + 1) + ".txt", ""};
    for (const std::string& row : rows) out.text += row + "\n";
    const std::size_t cols = rows.front().size(), height = rows.size();
    std::string note = std::to_string(cols) + " x " + std::to_string(height);
    if (cols > static_cast<std::size_t>(grid::kMaxLevelCols) ||
        height > static_cast<std::size_t>(grid::kMaxLevelRows))
      note += ", larger than the game's 79 x 23";
    const std::string title = Printable(levels[k].title);
    lines.push_back(dir + "/" + out.name + ": " + (title.empty() ? "" : title + " ") + "(" + note +
                    ")");
    files.push_back(std::move(out));
  }
  if (std::string error = tools::WriteAllOrNothing(dir, files); !error.empty())
    return ToolError(error);
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  std::printf("%s written in %s\n", Count(levels.size(), "level", "levels").c_str(), dir.c_str());
  return 0;
}

// --to-xsb: level files in the game's characters, written in XSB to standard output, each with
// its file's name as its title. A file that cannot be read is one line on standard error, and
// the others are still written.
int ToXsb(const std::vector<std::string>& files) {
  int status = 0;
  for (const std::string& file : files) {
    std::string text;
    if (std::string error = ReadNamedFile(file, text); !error.empty()) {
      status = ToolError(error);
      continue;
    }
    for (const std::string& row : sokoban::xsb::ToXsb(grid::SplitRows(text)))
      std::printf("%s\n", row.c_str());
    std::printf("Title: %s\n\n", Printable(file).c_str());
  }
  return status;
}

bool IsFolder(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder to check when none is given: the data of the program's own tree (an installed one,
// moved or not, or the checkout of a build folder, whose data/ is beside it), else the installed
// game's, else the working directory.
std::string DefaultFolder() {
  char self[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length > 0) {
    std::string bin(self, static_cast<std::size_t>(length));
    bin.erase(bin.rfind('/') + 1);
    for (const char* beside : {LUMANO_DATA_FROM_BIN, "../data"}) {
      char* real = realpath((bin + beside).c_str(), nullptr);
      std::string folder = real ? real : "";
      std::free(real);
      if (!folder.empty() && IsFolder(folder)) return folder;
    }
  }
  if (IsFolder(LUMANO_INSTALLED_DATA)) return LUMANO_INSTALLED_DATA;
  return ".";
}

// A positive, finite number of seconds, written whole; false for anything else.
bool ParseSeconds(const char* text, double& seconds) {
  char* end = nullptr;
  errno = 0;
  double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || errno != 0 || !std::isfinite(value) || !(value > 0))
    return false;
  seconds = value;
  return true;
}

// A whole number of MiB from 16 to 1 TiB, as bytes; false for anything else.
bool ParseMebibytes(const char* text, std::size_t& bytes) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0 || text[0] == '-' || value < 16 ||
      value > (1ull << 20))
    return false;
  bytes = static_cast<std::size_t>(value) << 20;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  tools::WatchOutput("lumano-check");
  double solve_seconds = 20;
  bool solve = true, seconds_given = false;
  std::size_t memory = sokoban::AvailableMemory() / 4 * 3;
  bool memory_given = false;
  if (memory == 0) memory = std::size_t{1} << 30;  // a machine that does not say
  const char* dir = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") return Help();
    if (arg == "--version") {
      std::printf("lumano-check %s\n", LUMANO_VERSION);
      return 0;
    }
    if (arg == "--from-xsb") {
      if (argc != 4 || i != 1) return Usage("--from-xsb takes an XSB file and a folder, alone");
      return FromXsb(argv[2], argv[3]);
    }
    if (arg == "--to-xsb") {
      if (argc < 3 || i != 1) return Usage("--to-xsb takes level files, alone");
      return ToXsb(std::vector<std::string>(argv + 2, argv + argc));
    }
    if (arg == "--solve-seconds") {
      seconds_given = true;
      if (i + 1 >= argc) return Usage("--solve-seconds needs a number of seconds");
      if (!ParseSeconds(argv[++i], solve_seconds))
        return Usage("--solve-seconds takes a positive number of seconds, not \"" +
                     std::string(argv[i]) + "\"");
    } else if (arg == "--no-solve") {
      solve = false;
    } else if (arg == "--memory") {
      memory_given = true;
      if (i + 1 >= argc) return Usage("--memory needs a number of MiB");
      if (!ParseMebibytes(argv[++i], memory))
        return Usage("--memory takes a whole number of MiB from 16 to 1048576, not \"" +
                     std::string(argv[i]) + "\"");
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage("unknown option \"" + arg + "\"");
    } else if (dir != nullptr) {
      return Usage("one folder only, not \"" + std::string(dir) + "\" and \"" + arg + "\"");
    } else {
      dir = argv[i];
    }
  }
  if (seconds_given && !solve)
    return Usage("--no-solve and --solve-seconds: the one asks no solver, the other times it");
  if (memory_given && !solve)
    return Usage("--no-solve and --memory: the one asks no solver, the other gives it memory");
  const std::string default_folder = dir == nullptr ? DefaultFolder() : "";
  if (dir == nullptr) dir = default_folder.c_str();
  if (chdir(dir) != 0) {
    std::printf("%s: not a folder that can be opened\n", dir);
    return 1;
  }

  games::ForEachChecked(games::kGames, [&](const games::Manifest& game) {
    games::ForEachFile(game, [&](const games::DataFiles& files, int number) {
      CheckFile(files, number, solve ? solve_seconds : 0);
    });
  });

  g_proofs.Finish(memory);
  g_output.Finish();
  if (g_problems == 0) {
    std::printf("%s: all well\n", dir);
    return 0;
  }
  std::printf("%s\n",
              Count(static_cast<std::size_t>(g_problems.load()), "problem", "problems").c_str());
  return 1;
}
