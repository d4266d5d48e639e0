// Labyrinth test helpers: a temporary data folder, seeds for the random draws, a key script that
// plants monster battles at chosen turns.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>

#include "console/console.h"
#include "console/script.h"
#include "console/window.h"
#include "games/labyrinth/labyrinth.h"

namespace labtest {

namespace fs = std::filesystem;

// The working directory moved to `dir` for as long as the object lives.
class WorkingDir {
 public:
  explicit WorkingDir(const fs::path& dir) : old_(fs::current_path()) { fs::current_path(dir); }
  ~WorkingDir() { fs::current_path(old_); }
  WorkingDir(const WorkingDir&) = delete;
  WorkingDir& operator=(const WorkingDir&) = delete;

 private:
  fs::path old_;
};

// The attack list every fixture monster has (monster n: "attack n.1" .. "attack n.3").
constexpr int kFixtureAttacks = 3;

// A data folder of our own: <tmp>/labirint/..., the working directory set to <tmp>.
class DataDir {
 public:
  DataDir() : root_(MakeRoot()), cwd_(root_) { fs::create_directory(root_ / labyrinth::kFolder); }
  ~DataDir() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Writes labirint/<name>.
  void Write(const std::string& name, std::string_view text) {
    std::ofstream out(root_ / labyrinth::kFolder / name, std::ios::binary);
    out << text;
  }
  // Writes file `n` of `files` (its name below the data folder).
  void Write(const games::DataFiles& files, int n, std::string_view text) {
    std::ofstream out(root_ / files.Name(n), std::ios::binary);
    out << text;
  }
  void Level(int n, std::string_view text) { Write(labyrinth::kLevelFiles, n, text); }

  // A help file, ten copies of a one-step level, and eight small monsters: picture n is
  // "MONSTER n", a row of 40 "2" and a row of 30 "3".
  void Standard() {
    Write(labyrinth::kHelpFile, 0, "HELP SCREEN\nwall #\n");
    for (int n = 1; n <= labyrinth::kLevels; ++n) Level(n, "#####\n#o+.#\n#####\n");
    for (int n = 1; n <= labyrinth::kMonsters; ++n) {
      std::string id = std::to_string(n);
      Write(labyrinth::kPictureFiles, n,
            "MONSTER " + id + "\n" + std::string(40, '2') + "\n" + std::string(30, '3') + "\n");
      Write(labyrinth::kAttackFiles, n,
            "attack " + id + ".1\nattack " + id + ".2\nattack " + id + ".3\n");
    }
  }

 private:
  static fs::path MakeRoot() {
    std::string pattern = (fs::temp_directory_path() / "labyrinth-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
  }

  fs::path root_;
  WorkingDir cwd_;
};

// The first seed from `from` up for which `draws` (calling con::Random) returns true.
inline std::uint32_t FindSeed(const std::function<bool()>& draws, std::uint32_t from = 1) {
  for (std::uint32_t seed = from; seed < from + 5'000'000; ++seed) {
    con::RandSeed(seed);
    if (draws()) return seed;
  }
  throw std::runtime_error("no seed found");
}

// A seed whose first eight encounter rolls start no battle.
inline std::uint32_t QuietSeed() {
  static const std::uint32_t seed = FindSeed([] {
    for (int i = 0; i < 8; ++i)
      if (con::Random(1000) <= 10) return false;
    return true;
  });
  return seed;
}

// A seed whose draws are: a battle, monster `monster`, attack slot `slot` (1-based; 0 for any)
// of `attacks`, damage `damage`; then a quiet roll for the turn after.
inline std::uint32_t BattleSeed(int monster, int damage, int attacks = kFixtureAttacks,
                                int slot = 0) {
  static std::map<std::tuple<int, int, int, int>, std::uint32_t> found;
  auto [it, fresh] = found.try_emplace({monster, damage, attacks, slot}, 0);
  if (!fresh) return it->second;
  return it->second = FindSeed([=] {
           if (con::Random(1000) > 10) return false;
           if (static_cast<int>(con::Random(labyrinth::kMonsters)) + 1 != monster) return false;
           int drawn = static_cast<int>(con::Random(static_cast<std::uint32_t>(attacks))) + 1;
           if (slot != 0 && drawn != slot) return false;
           if (static_cast<int>(con::Random(10)) != damage) return false;
           return con::Random(1000) > 10;
         });
}

// Builds the keys of a game and decides the random draws of each turn: the generator is reseeded
// with a planned seed at its key, and quiet at every other turn key (the status line on row 1).
class Player {
 public:
  explicit Player(con::ScriptBackend& script) : s_(script) {
    s_.on_key = [this](const con::Window& w) {
      auto planned = seeds_.find(s_.keys_read);
      if (planned != seeds_.end()) {
        con::RandSeed(planned->second);
      } else if (w.Row(1).starts_with(" Level:")) {
        con::RandSeed(QuietSeed());
      }
      if (watch) watch(w);
    };
  }

  Player& Keys(std::string_view keys) {
    s_.Keys(keys);
    count_ += static_cast<int>(keys.size());
    return *this;
  }
  Player& Arrow(int code) {
    s_.Extended(code);
    ++count_;
    return *this;
  }
  // A typed line; `seed` (when not 0) decides the draws of the rest of its turn.
  Player& Line(std::string_view text, std::uint32_t seed = 0) {
    s_.Keys(text);
    count_ += static_cast<int>(text.size());
    if (seed != 0) seeds_[count_] = seed;
    s_.Keys("\r");
    ++count_;
    return *this;
  }
  // The turn key `key` followed by a battle against `monster` costing `damage`, fought with
  // the keys `attack_keys`.
  Player& Battle(char key, int monster, int damage, std::string_view attack_keys = "11") {
    seeds_[count_] = BattleSeed(monster, damage);
    Keys(std::string(1, key));
    return Keys(attack_keys);
  }
  // Plants `seed` for the turn whose key is the next one added.
  Player& Seed(std::uint32_t seed) {
    seeds_[count_] = seed;
    return *this;
  }

  // Called with the screen before every key is taken.
  std::function<void(const con::Window&)> watch;

 private:
  con::ScriptBackend& s_;
  std::map<int, std::uint32_t> seeds_;  // by the number of keys read before the turn key
  int count_ = 0;
};

}  // namespace labtest
