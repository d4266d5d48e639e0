// Every place a game opens a data file: the file missing, its folder missing, or a folder in its
// place (unreadable) ends the program with 2, 3 or 5, played from the launcher as a player would.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "graphics/graph.h"
#include "launcher/launcher.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

// A clock value from which the labyrinth's first turn rolls a battle with `monster`: the game
// seeds from the clock, rolls 0-999 (a battle at 10 or less), then draws the monster 1-8.
std::uint64_t BattleClock(int monster) {
  for (std::uint32_t clock = 0;; ++clock) {
    std::mt19937 random(clock);
    auto draw = [&](std::uint64_t n) { return (static_cast<std::uint64_t>(random()) * n) >> 32; };
    if (draw(1000) <= 10 && draw(8) + 1 == static_cast<std::uint64_t>(monster)) return clock;
  }
}

// A clock value from which the labyrinth's first few turns roll no battle.
std::uint64_t QuietClock() {
  for (std::uint32_t clock = 1000;; ++clock) {
    std::mt19937 random(clock);
    bool quiet = true;
    for (int turn = 0; turn < 6; ++turn) quiet &= ((std::uint64_t{random()} * 1000) >> 32) > 10;
    if (quiet) return clock;
  }
}

struct Place {
  const char* file;  // as below the data folder
  const char* keys;  // typed from the launcher's first prompt to the moment the file is opened
  int monster;       // a battle on the labyrinth's first turn, or 0
};

const Place kPlaces[] = {
    {"Krizickruzic/pravila.txt", "2\r", 0}, {"vjesalo/Pravila.txt", "3\r1\r", 0},
    {"vjesalo/rijeci.txt", "3\r2\r", 0},    {"labirint/help.txt", "4\r", 0},
    {"labirint/lvl1.txt", "4\rx", 0},       {"labirint/lvl2.txt", "4\rxczup\r", 0},
    {"labirint/3.txt", "4\rxx", 3},         {"labirint/3attack.txt", "4\rxx1", 3},
    {"labirint/8.txt", "4\rxx", 8},         {"sokoban/help.txt", "1\r", 0},
    {"sokoban/lvl1.txt", "1\rx", 0},        {"sokoban/lvl2.txt", "1\rxczup\r", 0},
};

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
  // A fresh copy of the shipped data with `file` broken as `how` says; returns the exit code.
  int Play(const Place& place, const std::string& how) {
    fs::path data = root / how;
    fs::remove_all(data);
    fs::copy(LUMANO_DATA_DIR, data, fs::copy_options::recursive);
    fs::path file = data / place.file;
    if (how == "file") fs::remove(file);
    if (how == "folder") fs::remove_all(file.parent_path());
    if (how == "unreadable") {
      fs::remove(file);
      fs::create_directory(file);
    }
    fs::current_path(data);
    con::ScriptBackend& script = con::InstallScript(80, 25);
    script.clock_ms = place.monster ? BattleClock(place.monster) : QuietClock();
    script.Keys(place.keys);
    int code = test::Run(LUMANO);
    fs::current_path(old);
    return code;
  }
  fs::path root, old;
};

TEST_F(MissingDataTest, EveryPlaceAFileIsOpened) {
  for (const Place& place : kPlaces) {
    EXPECT_EQ(Play(place, "file"), con::kFileNotFound) << place.file;
    EXPECT_EQ(Play(place, "folder"), con::kPathNotFound) << place.file;
    EXPECT_EQ(Play(place, "unreadable"), con::kAccessDenied) << place.file;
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
  }
}

}  // namespace
