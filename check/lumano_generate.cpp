// lumano-generate: makes a Sokoban level from a seed and a few shape parameters, proves it with
// the solver and prints it in the level file format, with its figures on standard error; or
// measures a level file.
//
//   lumano-generate [--template NAME] [--width W] [--height H] [--rooms R] [--boxes B]
//                   [--min-pushes P] [--min-positions N] [--max-run N] [--pulls N] [--tries T]
//                   [--max-nodes N] [--trap-nodes N] [--trim PERCENT] [--refine N]
//                   [--seconds S] SEED > lvl.txt
//   lumano-generate [--max-nodes N] [--trap-nodes N] [--seconds S] --measure lvl.txt
//
// Status 0 with a level (or a solved level measured), 1 when no try gave one (or the time ran
// out, or the file measured is no level or is not solved), 2 for a wrong command line or a
// file that cannot be read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check/output.h"
#include "games/grid/level_check.h"
#include "games/sokoban/lab/generator.h"
#include "games/sokoban/lab/solver.h"
#include "games/sokoban/level_check.h"

namespace {

std::string Describe(const sokoban::LevelFigures& f) {
  return std::to_string(f.pushes) + " pushes, lower bound " + std::to_string(f.lower_bound) +
         ", excess " + std::to_string(f.Excess()) + ", " + std::to_string(f.traps) +
         " distinct trap moves, " + std::to_string(f.positions) + " positions (plain A*), " +
         sokoban::Tenths(f.FloorPerBoxTenths()) + " floor squares per box, longest straight push " +
         std::to_string(f.longest_run) + ", " + std::to_string(f.switches) + " box switches" +
         (f.boxes_moved < f.boxes
              ? ", " + grid::Count(static_cast<std::size_t>(f.boxes - f.boxes_moved),
                                   "box never moves", "boxes never move")
              : "") +
         (f.undecided > 0 ? " (" + std::to_string(f.undecided) + " pushes left undecided)" : "");
}

// What a try must have to count: the bounds given, and every box moved.
std::string Bounds(const generator::Options& o) {
  std::string text;
  auto add = [&](bool given, const std::string& what) {
    if (given) text += what + ", ";
  };
  add(o.min_pushes > 0, "at least " + std::to_string(o.min_pushes) + " pushes");
  add(o.min_switches > 0, "at least " + std::to_string(o.min_switches) + " box switches");
  add(o.min_excess > 0, "an excess of at least " + std::to_string(o.min_excess));
  add(o.min_traps > 0, "at least " + std::to_string(o.min_traps) + " trap moves");
  add(o.min_positions > 0, "at least " + std::to_string(o.min_positions) + " positions");
  add(o.max_floor < 99, "at most " + std::to_string(o.max_floor) + " floor squares a box");
  text += "no straight push longer than " + std::to_string(o.max_run) +
          " and every box moved within " + std::to_string(o.max_nodes) + " positions";
  return text;
}

// A level file is at most 23 rows of 79 characters: anything much larger is no level, and is not
// read whole.
constexpr std::size_t kMostLevelBytes = 64 * 1024;

// Reads a level file into `text`; on a failure says why on standard error and returns false. Only
// a plain file is opened, and without blocking, so a pipe or a device never holds it up.
bool ReadLevelFile(const std::string& path, std::string& text) {
  auto refuse = [&](const std::string& why) {
    std::fprintf(stderr, "lumano-generate: %s %s\n", path.c_str(), why.c_str());
    return false;
  };
  struct stat st;
  if (stat(path.c_str(), &st) != 0)
    return refuse(std::string("cannot be read: ") + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return refuse("is a folder, not a level file");
  if (!S_ISREG(st.st_mode)) return refuse("is not a plain file (a pipe or a device)");
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return refuse(std::string("cannot be read: ") + std::strerror(errno));
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int err = errno;
      close(fd);
      return refuse(std::string("cannot be read: ") + std::strerror(err));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > kMostLevelBytes) break;
  }
  close(fd);
  return true;
}

// Status 0 with the figures, 1 when the file is no level or it is not solved, 2 when it cannot be
// read.
int MeasureFile(const generator::Options& options) {
  const std::string& path = options.measure;
  std::string text;
  if (!ReadLevelFile(path, text)) return 2;
  if (text.size() > kMostLevelBytes) {
    std::fprintf(stderr, "lumano-generate: %s is no Sokoban level: larger than %zu KiB\n",
                 path.c_str(), kMostLevelBytes / 1024);
    return 1;
  }
  const std::vector<std::string> rows = grid::SplitRows(text);
  const std::vector<grid::LevelProblem> problems = sokoban::CheckLevel(rows);
  if (!problems.empty()) {
    const grid::LevelProblem& first = problems.front();
    std::string more;
    if (problems.size() > 1)
      more = " (and " + grid::Count(problems.size() - 1, "more problem", "more problems") +
             ": lumano-check names them all)";
    std::fprintf(stderr, "lumano-generate: %s is no Sokoban level: %s%s%s\n", path.c_str(),
                 first.row > 0 ? ("line " + std::to_string(first.row) + ": ").c_str() : "",
                 first.what.c_str(), more.c_str());
    return 1;
  }
  sokoban::LevelLimits limits;
  limits.solve.max_nodes = static_cast<std::size_t>(options.max_nodes);
  limits.solve.max_seconds = options.seconds;
  limits.trap_nodes = static_cast<std::size_t>(options.trap_nodes);
  const sokoban::LevelFigures figures = sokoban::MeasureLevel(sokoban::BoardFromRows(rows), limits);
  switch (figures.status) {
    case sokoban::SolveStatus::kSolved:
      std::printf("%s: %s\n", path.c_str(), Describe(figures).c_str());
      return 0;
    case sokoban::SolveStatus::kNoSolution:
      std::printf("%s: cannot be solved: every one of its %zu positions was searched\n",
                  path.c_str(), figures.positions);
      return 1;
    case sokoban::SolveStatus::kNotProven:
      break;
  }
  if (figures.limit == sokoban::SolveLimit::kPositions)
    std::printf("%s: not proven: the limit of %zu positions was reached\n", path.c_str(),
                limits.solve.max_nodes);
  else
    std::printf("%s: not proven: the limit of %d seconds was reached (%zu positions)\n",
                path.c_str(), options.seconds, figures.positions);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  tools::WatchOutput("lumano-generate");
  generator::Options options;
  std::string error;
  switch (generator::ParseArguments(argc, argv, options, error)) {
    case generator::Command::kHelp:
      std::printf("%s\n", generator::Usage().c_str());
      return 0;
    case generator::Command::kMeasure:
      return MeasureFile(options);
    case generator::Command::kWrong:
      std::fprintf(stderr, "lumano-generate: %s\n%s\n", error.c_str(), generator::Usage().c_str());
      return 2;
    case generator::Command::kGenerate:
      break;
  }
  const generator::Level level = generator::Generate(options);
  if (level.out_of_time) {
    std::fprintf(stderr, "lumano-generate: no level within %d seconds\n", options.seconds);
    return 1;
  }
  if (level.no_room) {
    std::fprintf(stderr,
                 "lumano-generate: no try's rooms had floor for %d boxes: give a larger map, "
                 "more rooms or fewer boxes\n",
                 options.boxes);
    return 1;
  }
  if (level.pushes < 0) {
    std::fprintf(stderr, "lumano-generate: no level in %d tries: none was proven with %s\n",
                 options.tries, Bounds(options).c_str());
    return 1;
  }
  for (const std::string& row : level.rows) std::printf("%s\n", row.c_str());
  std::fprintf(stderr, "%s (try %d, %d edits, %d pieces of outline taken away, score %d)\n",
               Describe(level.figures).c_str(), level.try_number, level.edits, level.cleaned,
               level.score);
  return 0;
}
