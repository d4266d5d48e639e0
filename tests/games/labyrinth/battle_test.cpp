// Monster battles: the clock-seeded roll, the picture in the monster's colour, the rows and
// waits of both exchanges, the attack list, health loss and losing the game.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/script.h"
#include "games/labyrinth/labyrinth.h"
#include "tests/games/labyrinth/fixture.h"
#include "tests/support/harness.h"

namespace {

using labtest::BattleSeed;
using labtest::DataDir;
using labtest::Player;

struct Screen {
  std::vector<std::string> rows;  // rows 1 .. 16
  std::vector<int> colours;       // the colour of column 2 on rows 1 .. 16
  int x, y;
};

Screen Take(const con::Window& w) {
  Screen screen{{}, {}, w.X(), w.Y()};
  for (int y = 1; y <= 16; ++y) {
    screen.rows.push_back(w.Row(y));
    screen.colours.push_back(w.At(2, y).colour);
  }
  return screen;
}

class Battle : public ::testing::Test {
 protected:
  Battle() : s(con::InstallScript(80, 25)), player(s) {
    data.Standard();
    player.watch = [this](const con::Window& w) { at_key.push_back(Take(w)); };
    s.on_wait = [this](int, const con::Window& w) { at_wait.push_back(Take(w)); };
  }
  int Play() {
    return test::Run([] { LABIRINT(); });
  }

  DataDir data;
  con::ScriptBackend& s;
  Player player;
  std::vector<Screen> at_key, at_wait;
};

TEST_F(Battle, TheClockSeedsTheRollsAndABattleRunsItsRowsAndWaits) {
  // A clock whose draws give: a quiet first turn, then a battle with monster 6 (light magenta),
  // its attack 2 and a damage of 7, then a quiet turn.
  std::uint32_t clock = labtest::FindSeed([] {
    return con::Random(1000) > 10 && con::Random(1000) <= 10 && con::Random(8) + 1 == 6 &&
           con::Random(3) + 1 == 2 && con::Random(10) == 7 && con::Random(1000) > 10;
  });
  con::ScriptBackend& script = con::InstallScript(80, 25);
  script.clock_ms = clock;
  std::vector<Screen> keys, waits;
  script.on_key = [&](const con::Window& w) { keys.push_back(Take(w)); };
  script.on_wait = [&](int, const con::Window& w) { waits.push_back(Take(w)); };
  script.Keys("x").Keys("z").Keys("z").Keys("x5").Extended(72).Keys("3").Keys("4").Keys("x");
  EXPECT_EQ(test::Run([] { LABIRINT(); }), con::kReadFault);

  // Keys: 0 help, 1 and 2 turns, 3 "x", 4 "5", 5 the arrow, 6 "3", 7 "4", 8 the next turn.
  ASSERT_EQ(keys.size(), 10u);
  const Screen& first = keys[3];
  EXPECT_EQ(first.rows[0], "MONSTER 6");
  EXPECT_EQ(first.rows[1], std::string(40, '2'));
  EXPECT_EQ(first.rows[2], std::string(30, '3'));
  EXPECT_EQ(first.rows[3], "");
  EXPECT_EQ(first.colours[0], 13);
  EXPECT_EQ(first.x, 2);
  EXPECT_EQ(first.y, 11);
  // Keys other than 1 to 4 write nothing and keep the wait going.
  for (int k : {4, 5, 6}) {
    EXPECT_EQ(keys[k].rows[10], "") << k;
    EXPECT_EQ(keys[k].x, 2) << k;
    EXPECT_EQ(keys[k].y, 11) << k;
  }

  EXPECT_EQ(script.waits, (std::vector<int>{1000, 1000, 1000, 1000, 1000, 2000}));
  ASSERT_EQ(waits.size(), 6u);
  EXPECT_EQ(waits[0].rows[10], " You used Pound...");
  EXPECT_EQ(waits[0].rows[11], "");
  EXPECT_EQ(waits[1].rows[11], " It weakened the pokemon...");
  EXPECT_EQ(waits[1].rows[13], "");
  EXPECT_EQ(waits[2].rows[13], " The pokemon used attack 6.2");
  EXPECT_EQ(waits[2].rows[14], "");
  const Screen& exchange = waits[3];
  EXPECT_EQ(exchange.rows[10], " You used Pound...");
  EXPECT_EQ(exchange.rows[11], " It weakened the pokemon...");
  EXPECT_EQ(exchange.rows[12], "");
  EXPECT_EQ(exchange.rows[13], " The pokemon used attack 6.2");
  EXPECT_EQ(exchange.rows[14], " It reduced your health by 7.");
  EXPECT_EQ(exchange.rows[15], "");
  for (int y : {11, 12, 14, 15}) EXPECT_EQ(exchange.colours[y - 1], 13) << y;

  // The second showing: row 2 blanked over 34 columns, row 3 the fixed health text.
  const Screen& second = keys[7];
  EXPECT_EQ(second.rows[0], "MONSTER 6");
  EXPECT_EQ(second.rows[1], std::string(34, ' ') + std::string(6, '2'));
  EXPECT_EQ(second.rows[2], "    Health: 10        " + std::string(8, '3'));
  EXPECT_EQ(second.colours[2], 13);
  EXPECT_EQ(second.rows[10], "");
  EXPECT_EQ(second.x, 2);
  EXPECT_EQ(second.y, 11);
  EXPECT_EQ(waits[5].rows[10], " You used Scratch...");
  EXPECT_EQ(waits[5].rows[11], " It defeated the pokemon...");
  EXPECT_EQ(waits[5].rows[12], "");

  // Back on the map, in white, with the health lowered.
  EXPECT_EQ(keys[8].rows[0], " Level: 1   Health: 93");
  EXPECT_EQ(keys[8].rows[1], "\xDB\x01\x04 \xDB");
  EXPECT_EQ(keys[8].colours[1], 15);
  EXPECT_EQ(keys[8].y, 4);
  EXPECT_EQ(con::TextAttr(), 15);
}

TEST_F(Battle, EachMonsterHasItsColour) {
  const int colour[] = {0, 14, 9, 2, 14, 6, 13, 5, 6};
  for (int monster = 1; monster <= 8; ++monster) {
    SCOPED_TRACE(monster);
    con::ScriptBackend& script = con::InstallScript(80, 25);
    Player p(script);
    std::vector<Screen> keys, waits;
    p.watch = [&](const con::Window& w) { keys.push_back(Take(w)); };
    script.on_wait = [&](int, const con::Window& w) { waits.push_back(Take(w)); };
    p.Keys("x").Battle('z', monster, 1, "12");
    test::Run([] { LABIRINT(); });
    ASSERT_EQ(keys.size(), 5u);
    ASSERT_EQ(waits.size(), 6u);
    EXPECT_EQ(keys[2].rows[0], "MONSTER " + std::to_string(monster));
    EXPECT_EQ(keys[2].colours[0], colour[monster]);
    EXPECT_EQ(waits[3].rows[10], " You used tackle...");
    EXPECT_EQ(waits[3].colours[10], colour[monster]);
    EXPECT_EQ(waits[3].colours[14], colour[monster]);
    EXPECT_EQ(keys[3].colours[2], colour[monster]);  // the second showing's health row
    EXPECT_EQ(waits[5].rows[10], " You used Double hit...");
    EXPECT_EQ(keys[4].colours[1], 15);
    EXPECT_EQ(keys[4].rows[0], " Level: 1   Health: 99");
  }
}

TEST_F(Battle, AttackKeysWriteTheirLines) {
  const char* lines[] = {"You used tackle...", "You used Double hit...", "You used Pound...",
                         "You used Scratch..."};
  for (char key = '1'; key <= '4'; ++key) {
    SCOPED_TRACE(key);
    con::ScriptBackend& script = con::InstallScript(80, 25);
    Player p(script);
    std::vector<std::string> first_rows;
    script.on_wait = [&](int, const con::Window& w) { first_rows.push_back(w.Row(11)); };
    p.Keys("x").Battle('z', 1, 0, std::string(2, key));
    test::Run([] { LABIRINT(); });
    ASSERT_EQ(first_rows.size(), 6u);
    EXPECT_EQ(first_rows[0], std::string(" ") + lines[key - '1']);
    EXPECT_EQ(first_rows[5], std::string(" ") + lines[key - '1']);
  }
}

TEST_F(Battle, ZeroDamageLeavesTheHealth) {
  player.Keys("x").Battle('z', 4, 0).Keys("x");
  Play();
  EXPECT_EQ(at_wait.at(3).rows[14], " It reduced your health by 0.");
  EXPECT_EQ(at_key.back().rows[0], " Level: 1   Health: 100");
}

TEST_F(Battle, AttackListEdges) {
  std::string sixty;
  for (int i = 1; i <= 60; ++i) sixty += "name " + std::to_string(i) + "\n";
  data.Write("3attack.txt", sixty);
  data.Write("5attack.txt", "the only one\n");
  data.Write("7attack.txt", "");
  // Monster 3 reads its first 50 names and draws the last of them; monster 5 always uses its
  // one name; monster 7's empty list shows no name, not the one of the battle before.
  player.Keys("x");
  player.Seed(BattleSeed(3, 1, 50, 50)).Keys("z11");
  player.Seed(BattleSeed(5, 1, 1)).Keys("z11");
  player.Seed(BattleSeed(7, 1, 0)).Keys("z11");
  Play();
  ASSERT_EQ(at_wait.size(), 18u);
  EXPECT_EQ(at_wait[3].rows[13], " The pokemon used name 50");
  EXPECT_EQ(at_wait[9].rows[13], " The pokemon used the only one");
  EXPECT_EQ(at_wait[15].rows[13], " The pokemon used");
  EXPECT_EQ(at_key.back().rows[0], " Level: 1   Health: 97");
}

TEST_F(Battle, TheRollFollowsEveryKindOfTurn) {
  struct Case {
    const char* what;
    std::function<void(Player&)> turn;  // a turn whose roll starts a battle with monster 2
    const char* status;                 // the status line of the turn after
  } cases[] = {
      {"a key that does nothing", [](Player& p) { p.Battle('z', 2, 5); }, " Level: 1   Health: 95"},
      {"a blocked move", [](Player& p) { p.Battle('a', 2, 5); }, " Level: 1   Health: 95"},
      {"help", [](Player& p) { p.Battle('h', 2, 5, "x11"); }, " Level: 1   Health: 95"},
      {"restart", [](Player& p) { p.Battle('r', 2, 5); }, " Level: 1   Health: 95"},
      {"a cheat", [](Player& p) { p.Keys("c").Line("nope", BattleSeed(2, 5)).Keys("11"); },
       " Level: 1   Health: 95"},
      // The battle's loss is made good by the next level's full health.
      {"the last diamond", [](Player& p) { p.Battle('d', 2, 5); }, " Level: 2   Health: 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    con::ScriptBackend& script = con::InstallScript(80, 25);
    Player p(script);
    bool fought = false;
    p.watch = [&](const con::Window& w) { fought = fought || w.Row(1) == "MONSTER 2"; };
    p.Keys("x");
    c.turn(p);
    test::Run([] { LABIRINT(); });
    EXPECT_TRUE(fought);
    EXPECT_EQ(test::Row(1), c.status);
  }
}

TEST_F(Battle, HealthAtZeroOrBelowLosesButOneDoesNot) {
  struct Case {
    std::vector<int> damages;
    bool lost;
  } cases[] = {
      {std::vector<int>(11, 9), false},
      {[] {
         std::vector<int> d(11, 9);
         d.push_back(1);
         return d;
       }(),
       true},
      {[] {
         std::vector<int> d(5, 9);
         d.insert(d.end(), 6, 8);
         d.push_back(9);  // 100 - 45 - 48 - 9 = -2
         return d;
       }(),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damages.size());
    con::ScriptBackend& script = con::InstallScript(80, 25);
    Player p(script);
    std::vector<Screen> keys;
    p.watch = [&](const con::Window& w) { keys.push_back(Take(w)); };
    p.Keys("x");
    // A restart between the battles keeps the health.
    for (std::size_t i = 0; i < c.damages.size(); ++i)
      p.Battle(i == 4 ? 'r' : 'z', 1 + static_cast<int>(i % 8), c.damages[i]);
    p.Keys("x");
    int code = test::Run([] { LABIRINT(); });
    if (c.lost) {
      EXPECT_EQ(code, 0);
      // The loss line stands where the battle's map drawing left the cursor.
      const Screen& end = keys.back();
      EXPECT_EQ(end.rows[0], "\xDB\xDB\xDB\xDB\xDB");
      EXPECT_EQ(end.rows[3], "IZGUBIO SI!!!");
      EXPECT_EQ(end.y, 5);
      EXPECT_EQ(test::ScreenText(), "");
    } else {
      EXPECT_EQ(code, con::kReadFault);
      EXPECT_EQ(keys.back().rows[0], " Level: 1   Health: 1");
      EXPECT_EQ(keys.back().rows[3], "");
    }
  }
}

}  // namespace
