// lumano-generate: its command line, levels that repeat for a seed, proven by the solver, and the
// shipped levels that it made, made again from their recorded seeds.
#include "games/sokoban/lab/generator.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "games/sokoban/lab/solver.h"
#include "games/sokoban/level_check.h"
#include "tests/games/sokoban/fixture.h"

namespace {

bool Parse(const std::vector<const char*>& args, generator::Options& options, std::string& error) {
  std::vector<const char*> argv{"lumano-generate"};
  argv.insert(argv.end(), args.begin(), args.end());
  return generator::ParseArguments(static_cast<int>(argv.size()), argv.data(), options, error) ==
         generator::Command::kGenerate;
}

TEST(GeneratorArgumentsTest, EveryOptionWithinItsBoundsIsTaken) {
  generator::Options o;
  std::string error;
  ASSERT_TRUE(Parse({"--width",         "76",       "--height",     "5",    "--rooms",     "8",
                     "--boxes",         "1",        "--min-pushes", "999",  "--max-run",   "99",
                     "--min-switches",  "999",      "--pulls",      "30",   "--tries",     "1",
                     "--max-nodes",     "20000000", "--trap-nodes", "1",    "--trim",      "100",
                     "--seconds",       "36000",    "--min-excess", "999",  "--min-traps", "0",
                     "--max-floor",     "1",        "--refine",     "5000", "--template",  "hall",
                     "--min-positions", "20000000", "4294967295"},
                    o, error))
      << error;
  EXPECT_EQ(o.max_run, 99);
  EXPECT_EQ(o.min_switches, 999);
  EXPECT_EQ(o.pulls, 30);
  EXPECT_EQ(o.trap_nodes, 1);
  EXPECT_EQ(o.width, 76);
  EXPECT_EQ(o.shape, generator::Template::kHall);
  EXPECT_EQ(o.min_positions, 20'000'000);
  EXPECT_EQ(o.height, 5);
  EXPECT_EQ(o.rooms, 8);
  EXPECT_EQ(o.boxes, 1);
  EXPECT_EQ(o.min_pushes, 999);
  EXPECT_EQ(o.tries, 1);
  EXPECT_EQ(o.max_nodes, 20'000'000);
  EXPECT_EQ(o.trim, 100);
  EXPECT_EQ(o.seconds, 36000);
  EXPECT_EQ(o.min_excess, 999);
  EXPECT_EQ(o.min_traps, 0);
  EXPECT_EQ(o.max_floor, 1);
  EXPECT_EQ(o.refine, 5000);
  EXPECT_EQ(o.seed, 4294967295u);
}

TEST(GeneratorArgumentsTest, AnythingElseIsRefusedWithOneLine) {
  const struct {
    std::vector<const char*> args;
    const char* error;
  } cases[] = {
      // The file adds three blank columns and two blank rows to the map.
      {{"--width", "77", "1"}, "--width takes a whole number from 5 to 76, not \"77\""},
      {{"--height", "22", "1"}, "--height takes a whole number from 5 to 21, not \"22\""},
      {{"--height", "4", "1"}, "--height takes a whole number from 5 to 21, not \"4\""},
      {{"--template", "maze", "1"}, "--template takes rooms, store, trade or hall, not \"maze\""},
      {{"1", "--template"}, "--template takes rooms, store, trade or hall"},
      {{"--template", "rooms", "--template", "hall", "1"}, "--template given twice"},
      {{"--min-positions", "-1", "1"},
       "--min-positions takes a whole number from 0 to 20000000, not \"-1\""},
      {{"--trim", "101", "1"}, "--trim takes a whole number from 0 to 100, not \"101\""},
      {{"--max-floor", "0", "1"}, "--max-floor takes a whole number from 1 to 99, not \"0\""},
      {{"--seconds", "0", "1"}, "--seconds takes a whole number from 1 to 36000, not \"0\""},
      {{"--boxes", "-3", "1"}, "--boxes takes a whole number from 1 to 12, not \"-3\""},
      {{"--tries", "99999999999999999999", "1"},
       "--tries takes a whole number from 1 to 200, not \"99999999999999999999\""},
      {{"--rooms", "", "1"}, "--rooms takes a whole number from 1 to 8, not \"\""},
      {{"1", "--rooms"}, "--rooms needs a whole number from 1 to 8"},
      {{"--size", "9", "1"}, "unknown option --size"},
      {{"4294967296"}, "one seed, a whole number from 0 to 4294967295, not \"4294967296\""},
      {{"1", "2"}, "one seed, a whole number from 0 to 4294967295, not \"2\""},
      {{"--boxes", "2"}, "the seed is missing: a whole number from 0 to 4294967295"},
      {{"--boxes", "2", "--tries", "3", "--boxes", "3", "1"}, "--boxes given twice"},
      // A 5 x 5 map has 9 cells inside its frame: 4 boxes, their goals and one cell to spare
      // would still leave the player nowhere to stand after a push.
      {{"--width", "5", "--height", "5", "--boxes", "4", "1"},
       "a 5 x 5 map has room for 3 boxes, not 4"},
      {{"--width", "5", "--height", "6", "--boxes", "12", "1"},
       "a 5 x 6 map has room for 5 boxes, not 12"},
      {{"--measure", "a", "b"}, "--measure takes one level file and nothing else, not \"b\""},
      {{"--measure", "a", "--measure", "b"}, "--measure takes one level file"},
      {{"--boxes", "2", "--measure", "a"},
       "--measure takes --max-nodes, --trap-nodes and --seconds, not --boxes"},
      {{"--template", "hall", "--measure", "a"},
       "--measure takes --max-nodes, --trap-nodes and --seconds, not --template"},
  };
  for (const auto& c : cases) {
    generator::Options o;
    std::string error;
    EXPECT_FALSE(Parse(c.args, o, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(GeneratorArgumentsTest, HelpAndMeasureAreCommandsOfTheirOwn) {
  const char* help[] = {"lumano-generate", "--boxes", "3", "-h"};
  const char* long_help[] = {"lumano-generate", "--help", "--frobnicate"};
  const char* measure[] = {"lumano-generate", "--measure", "lvl1.txt"};
  generator::Options o;
  std::string error;
  EXPECT_EQ(generator::ParseArguments(4, help, o, error), generator::Command::kHelp);
  EXPECT_EQ(generator::ParseArguments(3, long_help, o, error), generator::Command::kHelp);
  EXPECT_EQ(generator::ParseArguments(3, measure, o, error), generator::Command::kMeasure);
  EXPECT_EQ(o.measure, "lvl1.txt");
  // Its limits may come before or after the file; no time bound unless one is given.
  const char* bounded[] = {"lumano-generate", "--measure", "lvl1.txt", "--seconds", "5",
                           "--max-nodes",     "300"};
  generator::Options b;
  EXPECT_EQ(generator::ParseArguments(3, measure, b, error), generator::Command::kMeasure);
  EXPECT_EQ(b.seconds, 0);
  generator::Options c;
  EXPECT_EQ(generator::ParseArguments(7, bounded, c, error), generator::Command::kMeasure);
  EXPECT_EQ(c.seconds, 5);
  EXPECT_EQ(c.max_nodes, 300);
  // The room for boxes is what a map of that size can hold, as the refusal says.
  EXPECT_EQ(generator::MostBoxes(5, 5), 3);
  EXPECT_EQ(generator::MostBoxes(76, 21), 702);
}

int Status(const std::string& args) {
  const int status =
      std::system((std::string(LUMANO_GENERATE) + " " + args + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GeneratorProgramTest, AWrongCommandLineIsAUsageError) {
  EXPECT_EQ(Status("--width 200 7"), 2);
  EXPECT_EQ(Status(""), 2);
  EXPECT_EQ(Status("--help"), 0);
  EXPECT_EQ(Status("-h"), 0);
  EXPECT_EQ(Status("--boxes 2 --boxes 2 7"), 2);
  EXPECT_EQ(Status("--width 5 --height 5 --boxes 4 7"), 2);
  EXPECT_EQ(Status("--measure " LUMANO_DATA_DIR "/sokoban/lvl3.txt"), 0);
  EXPECT_EQ(Status("--measure /nonexistent/lvl.txt"), 2);
  EXPECT_EQ(Status("--width 12 --height 8 --boxes 2 --tries 3 7"), 0);
  // A bound no level of that shape can reach: no level, and the tries still end.
  EXPECT_EQ(Status("--width 8 --height 6 --boxes 1 --tries 3 --min-pushes 999 7"), 1);
  // The largest of everything would search for hours: the time bound ends it with no level.
  EXPECT_EQ(Status("--width 76 --height 21 --rooms 8 --boxes 12 --tries 200 --max-nodes 20000000 "
                   "--seconds 1 5"),
            1);
}

// The file's shape: a blank first and last row, two blank columns on the left and one on the
// right, every line as long as the last, a sound level, and every cell the game redraws around
// the player written by the file.
void ExpectFileShape(const std::vector<std::string>& rows) {
  ASSERT_GE(rows.size(), 5u);
  const std::string blank(rows.back().size(), ' ');
  EXPECT_EQ(rows.front(), blank);
  EXPECT_EQ(rows.back(), blank);
  for (const std::string& row : rows) {
    EXPECT_EQ(row.size(), blank.size());
    EXPECT_EQ(row.substr(0, 2), "  ");
    EXPECT_EQ(row.back(), ' ');
  }
  EXPECT_TRUE(sokoban::CheckLevel(rows).empty());
  EXPECT_TRUE(sokoban::CheckShownCells(rows).empty());
}

TEST(GeneratorTest, TheSameOptionsGiveTheSameLevelAndItIsProven) {
  generator::Options o;
  o.seed = 2026, o.width = 24, o.height = 12, o.rooms = 3, o.boxes = 3, o.tries = 6, o.trim = 50;
  const generator::Level first = generator::Generate(o);
  ASSERT_GT(first.pushes, 0);
  const generator::Level again = generator::Generate(o);
  EXPECT_EQ(again.rows, first.rows);
  EXPECT_EQ(again.pushes, first.pushes);
  ExpectFileShape(first.rows);
  sokoban::Board board = sokoban_test::MakeBoard(first.rows);
  const sokoban::SolveResult solved = sokoban::Solve(board);
  ASSERT_EQ(solved.status, sokoban::SolveStatus::kSolved);
  EXPECT_EQ(solved.pushes, first.pushes);
  EXPECT_EQ(sokoban_test::ReplayKeys(board, solved.moves).pushes, first.pushes);

  o.seed = 2027;
  EXPECT_NE(generator::Generate(o).rows, first.rows);
}

// Every template gives a sound level, the same again for the same options, whose every box the
// fixed solution moves.
TEST(GeneratorTest, EveryTemplateMakesALevelWhoseEveryBoxMoves) {
  for (std::size_t t = 0; t < generator::TemplateNames().size(); ++t) {
    SCOPED_TRACE(generator::TemplateNames()[t]);
    generator::Options o;
    o.shape = static_cast<generator::Template>(t);
    o.seed = 3, o.width = 13, o.height = 11, o.rooms = 2, o.boxes = 4, o.pulls = 4, o.tries = 8;
    o.trim = 50, o.max_nodes = 100'000, o.trap_nodes = 2'000;
    const generator::Level level = generator::Generate(o);
    ASSERT_GT(level.pushes, 0);
    EXPECT_EQ(generator::Generate(o).rows, level.rows);
    ExpectFileShape(level.rows);
    EXPECT_EQ(level.figures.boxes, 4);
    EXPECT_EQ(level.figures.boxes_moved, 4);
  }
}

// Stubs (walls with open squares on three or four sides), notches (floor with walls on three)
// and pillars (walls that touch the outline nowhere, not even at a corner).
TEST(GeneratorOutlineTest, FindsStubsNotchesAndPillarsAndTakesThemAway) {
  const std::vector<std::string> rows = {
      "           ",  //
      "  ######## ",  //
      "  #o.....# ",  //
      "  #.#..*.# ",  // a pillar of one wall, a stub as well
      "  #......# ",  //
      "  ##..#+.# ",  // a stub on the bottom wall
      "   ####.## ",  // a notch below the goal
      "      ###  ",  //
      "           ",
  };
  const generator::Outline outline = generator::FindOutline(rows);
  auto spots = [](const std::vector<generator::Outline::Spot>& list) {
    std::vector<std::pair<int, int>> out;
    for (const auto& s : list) out.emplace_back(s.row, s.col);
    return out;
  };
  using Spots = std::vector<std::pair<int, int>>;
  EXPECT_EQ(spots(outline.stubs), (Spots{{3, 4}, {5, 6}}));
  EXPECT_EQ(spots(outline.notches), (Spots{{6, 7}}));
  ASSERT_EQ(outline.pillars.size(), 1u);
  EXPECT_EQ(spots(outline.pillars[0]), (Spots{{3, 4}}));
  EXPECT_EQ(outline.Count(), 4u);
  // The stub made floor; the notch made wall, and the walls below it, which no open square
  // touches any more, become void and leave the file.
  std::vector<std::string> open_stub = rows;
  open_stub[3] = "  #....*.# ";
  EXPECT_EQ(generator::WithoutPiece(rows, outline, 0), open_stub);
  EXPECT_EQ(generator::WithoutPiece(rows, outline, 3), open_stub);
  EXPECT_EQ(generator::WithoutPiece(rows, outline, 2),
            (std::vector<std::string>{"           ", "  ######## ", "  #o.....# ", "  #.#..*.# ",
                                      "  #......# ", "  ##..#+.# ", "   ####### ", "           "}));
  EXPECT_EQ(
      generator::FindOutline({"         ", "  ##### ", "  #o*+# ", "  ##### ", "        "}).Count(),
      0u);
}

// Framing puts walls round the open squares, void outside them and the blank margins of a file
// round that, whatever stood there before; a block of wall no open square touches keeps its core.
TEST(GeneratorOutlineTest, FrameWallsTheOpenSquaresAndPadsTheFile) {
  EXPECT_EQ(generator::Frame({"o*+"}),
            (std::vector<std::string>{"        ", "  ##### ", "  #o*+# ", "  ##### ", "        "}));
  EXPECT_EQ(
      generator::Frame({"##########", "   #o*+.#", "## ######  #"}),
      (std::vector<std::string>{"         ", "  ###### ", "  #o*+.# ", "  ###### ", "         "}));
  EXPECT_EQ(generator::Frame({".....", ".###.", ".###.", ".###.", "o*+.."}),
            (std::vector<std::string>{"          ", "  ####### ", "  #.....# ", "  #.###.# ",
                                      "  #.###.# ", "  #.###.# ", "  #o*+..# ", "  ####### ",
                                      "          "}));
}

// Whether a piece of a level's outline plays a part: without it the level is easier (fewer
// pushes, or fewer positions for plain A*) or no longer counts.
bool PlaysAPart(const std::vector<std::string>& rows, std::size_t piece,
                const sokoban::LevelLimits& limits, const sokoban::LevelFigures& with) {
  const std::vector<std::string> without =
      generator::WithoutPiece(rows, generator::FindOutline(rows), piece);
  if (!sokoban::CheckLevel(without).empty()) return true;
  const sokoban::LevelFigures f = sokoban::MeasureLevel(sokoban::BoardFromRows(without), limits);
  return !generator::NoEasier(f, with) || f.boxes_moved < f.boxes;
}

// Edits of the kept level: repeatable, never scoring less, and the level still keeps the bounds
// and the level rules.
TEST(GeneratorTest, RefiningNeverScoresLessAndKeepsTheBounds) {
  generator::Options o;
  o.seed = 7, o.width = 12, o.height = 9, o.rooms = 2, o.boxes = 4, o.tries = 5, o.trim = 60;
  o.max_run = 6, o.max_floor = 10, o.trap_nodes = 2'000;
  const generator::Level plain = generator::Generate(o);
  ASSERT_GT(plain.pushes, 0);
  o.refine = 40;
  const generator::Level refined = generator::Generate(o);
  EXPECT_EQ(generator::Generate(o).rows, refined.rows);
  EXPECT_GE(refined.score, plain.score);
  EXPECT_GT(refined.edits, 0);
  EXPECT_TRUE(sokoban::CheckLevel(refined.rows).empty());
  sokoban::LevelLimits limits;
  limits.solve.max_nodes = static_cast<std::size_t>(o.max_nodes);
  limits.trap_nodes = static_cast<std::size_t>(o.trap_nodes);
  const sokoban::LevelFigures f =
      sokoban::MeasureLevel(sokoban::BoardFromRows(refined.rows), limits);
  EXPECT_EQ(generator::Score(f), refined.score);
  EXPECT_LE(f.longest_run, 6);
  EXPECT_LE(f.floor, 10 * f.boxes);
  EXPECT_EQ(f.boxes_moved, f.boxes);
  ExpectFileShape(refined.rows);
  // What is left of stubs, notches and pillars plays a part.
  const std::size_t pieces = generator::FindOutline(refined.rows).Count();
  for (std::size_t piece = 0; piece < pieces; ++piece)
    EXPECT_TRUE(PlaysAPart(refined.rows, piece, limits, f)) << piece;
}

// Shipped levels with the options that made them (the README lists every one); a generator
// that no longer makes them byte for byte would make that list wrong. Each runs only as many
// tries as it took to reach the level: the tries after it scored lower, so the level is the
// same with all 80 and with these.
generator::Options Made(generator::Template shape, std::uint32_t seed, int width, int height,
                        int boxes, int tries) {
  generator::Options o;
  o.shape = shape, o.seed = seed, o.width = width, o.height = height, o.boxes = boxes;
  o.pulls = 4, o.trim = 70, o.max_run = 6, o.max_floor = 10, o.min_positions = 1341;
  o.tries = tries, o.max_nodes = 300'000, o.trap_nodes = 20'000, o.seconds = 20'000;
  return o;
}

TEST(GeneratorTest, ShippedLevelsComeBackFromTheirSeeds) {
  const struct {
    int level;
    generator::Options options;
  } cases[] = {
      {11, Made(generator::Template::kRooms, 63, 13, 10, 6, 26)},
      {13, Made(generator::Template::kRooms, 61, 12, 10, 5, 45)},
      {16, Made(generator::Template::kTrade, 61, 13, 10, 5, 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.level);
    std::ifstream file(std::string(LUMANO_DATA_DIR) + "/sokoban/lvl" + std::to_string(c.level) +
                       ".txt");
    std::vector<std::string> rows;
    for (std::string line; std::getline(file, line);) rows.push_back(line);
    EXPECT_EQ(generator::Generate(c.options).rows, rows);
  }
}

}  // namespace
