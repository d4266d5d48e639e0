// Every place a game opens a data file: the file missing, its folder missing, a folder, a pipe or
// a link to a device in its place ends the program with 2, 3 or 5 and a line that names the file,
// played from the launcher as a player would.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "console/console.h"
#include "games/games.h"
#include "games/manifest.h"
#include "graphics/graph.h"
#include "launcher/launcher.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

// A clock value from which the labyrinth's first turn rolls a battle with `monster`: the game
// seeds the console's generator from the clock, rolls 0-999 (a battle at 10 or less), then draws
// the monster.
std::uint64_t BattleClock(int monster) {
  for (std::uint32_t clock = 0;; ++clock) {
    con::RandSeed(clock);
    if (con::Random(1000) <= 10 &&
        con::Random(labyrinth::kMonsters) + 1 == static_cast<std::uint32_t>(monster))
      return clock;
  }
}

// A clock value from which the labyrinth's first few turns roll no battle.
std::uint64_t QuietClock() {
  for (std::uint32_t clock = 1000;; ++clock) {
    con::RandSeed(clock);
    bool quiet = true;
    for (int turn = 0; turn < 6; ++turn) quiet &= con::Random(1000) > 10;
    if (quiet) return clock;
  }
}

struct Place {
  const games::DataFiles* files;
  int number;          // of the file among `files`, 0 for a file without a number
  const char* keys;    // typed from the launcher's first prompt to the moment the file is opened
  int monster;         // a battle on the labyrinth's first turn, or 0
  const char* opener;  // the step of the game that opens it: one place in the code
};

const Place kPlaces[] = {
    {&tictactoe::kRulesFile, 0, "2\r", 0, "rules"},
    {&hangman::kRulesFile, 0, "3\r1\r", 0, "hangman rules"},
    {&hangman::kWordFile, 0, "3\r2\r", 0, "word list"},
    {&labyrinth::kHelpFile, 0, "4\r", 0, "labyrinth help"},
    {&labyrinth::kLevelFiles, 1, "4\rx", 0, "labyrinth level"},
    {&labyrinth::kLevelFiles, 2, "4\rxczup\r", 0, "labyrinth level"},
    {&labyrinth::kPictureFiles, 3, "4\rxx", 3, "monster picture"},
    {&labyrinth::kAttackFiles, 3, "4\rxx1", 3, "attack list"},
    {&labyrinth::kPictureFiles, 8, "4\rxx", 8, "monster picture"},
    {&sokoban::kHelpFile, 0, "1\r", 0, "sokoban help"},
    {&sokoban::kLevelFiles, 1, "1\rx", 0, "sokoban level"},
    {&sokoban::kLevelFiles, 2, "1\rxczup\r", 0, "sokoban level"},
};

// Every kind of file in every game's manifest has a place above, so a game added, or a file
// added to a game, cannot be left out.
TEST(MissingData, EveryFileOfEveryManifestHasAPlace) {
  for (const games::Game& game : games::kGames) {
    for (const games::DataFiles& files : game.manifest.files) {
      bool placed = false;
      for (const Place& place : kPlaces)
        placed |= place.files->folder == files.folder && place.files->prefix == files.prefix &&
                  place.files->suffix == files.suffix;
      EXPECT_TRUE(placed) << files.Name(files.first)
                          << ": no place; add one (the keys that reach the step opening it) to "
                             "kPlaces in tests/launcher/missing_data_test.cpp";
    }
  }
}

class MissingDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    graph::UseWindow(false);
    char dir[] = "/tmp/lumano-missing-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    root = dir;
    old = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(old);
    fs::remove_all(root);
  }
  // A fresh copy of the shipped data with `file` broken as `how` says; returns the failure (code
  // 0 when there was none).
  con::RuntimeError Play(const Place& place, const std::string& how) {
    fs::path data = root / how;
    fs::remove_all(data);
    fs::copy(LUMANO_DATA_DIR, data, fs::copy_options::recursive);
    fs::path file = data / place.files->Name(place.number);
    if (how == "file") fs::remove(file);
    if (how == "folder") fs::remove_all(file.parent_path());
    if (how == "a folder") {
      fs::remove(file);
      fs::create_directory(file);
    }
    if (how == "a pipe") {
      fs::remove(file);
      EXPECT_EQ(mkfifo(file.c_str(), 0644), 0);
    }
    if (how == "a device") {
      fs::remove(file);
      fs::create_symlink("/dev/zero", file);
    }
    fs::current_path(data);
    con::ScriptBackend& script = con::InstallScript(80, 25);
    script.clock_ms = place.monster ? BattleClock(place.monster) : QuietClock();
    script.Keys(place.keys);
    con::RuntimeError failure{0, 0, {}};
    try {
      LUMANO();
    } catch (const con::RuntimeError& error) {
      failure = error;
    }
    note = FileNote(failure);  // in the folder the program was started from
    fs::current_path(old);
    return failure;
  }
  fs::path root, old;
  std::string note;  // the line before the last failure's report
};

// The report's place tells the steps that open files apart: one value per step, whichever of its
// files is missing or unreadable, and a different one for every other step. The line before the
// report names the file and what is wrong with it.
TEST_F(MissingDataTest, EveryPlaceAFileIsOpened) {
  std::map<std::string, std::uint32_t> step_place;
  std::map<std::uint32_t, std::string> place_step;
  struct Case {
    const char* how;
    int code;
    const char* says;
  };
  for (const Place& place : kPlaces) {
    const std::string name = place.files->Name(place.number);
    for (auto [how, code, says] : {Case{"file", con::kFileNotFound, " is missing"},
                                   Case{"folder", con::kPathNotFound, " is missing, so "},
                                   Case{"a folder", con::kAccessDenied, " is a folder"},
                                   Case{"a pipe", con::kAccessDenied, " is not a plain file"},
                                   Case{"a device", con::kAccessDenied, " is not a plain file"}}) {
      con::RuntimeError failure = Play(place, how);
      EXPECT_EQ(failure.code, code) << name << " " << how;
      // Without its folder a game fails at the first file it opens there, maybe an earlier step.
      const std::string named = code == con::kPathNotFound
                                    ? "data folder " + std::string(place.files->folder)
                                    : "data file " + name;
      EXPECT_NE(note.find(named + says), std::string::npos) << name << " " << how << ": " << note;
      EXPECT_NE(note.find("lumano-check"), std::string::npos) << note;
      if (code == con::kPathNotFound) continue;
      // The first case of a step, or of a place, stands for the rest.
      EXPECT_EQ(step_place.emplace(place.opener, failure.place).first->second, failure.place)
          << place.files->Name(place.number) << " " << how
          << ": another place than the step's first";
      EXPECT_EQ(place_step.emplace(failure.place, place.opener).first->second, place.opener)
          << place.files->Name(place.number) << " " << how << ": the place of another step";
    }
  }
}

TEST_F(MissingDataTest, TheReportNamesTheGameAndTheLauncher) {
  fs::current_path(root);
  con::ScriptBackend& script = con::InstallScript(80, 25);
  script.Keys("4\r");
  try {
    LUMANO();
    FAIL() << "no failure";
  } catch (const con::RuntimeError& error) {
    EXPECT_EQ(error.code, con::kPathNotFound);
    ASSERT_EQ(error.routines.size(), 2u);
    EXPECT_EQ(error.routines[0], con::Location("LABIRINT"));
    EXPECT_EQ(error.routines[1], con::Location("LUMANO"));
    // Started from a folder that has no game's data: the line says so.
    const std::string note = FileNote(error);
    EXPECT_NE(note.find(root.string() + " is not LuMaNo's data folder"), std::string::npos) << note;
    EXPECT_NE(note.find("labirint/help.txt cannot be read"), std::string::npos) << note;
  }
}

}  // namespace
