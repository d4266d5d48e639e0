// The cheat prompt: which typed words match, and the messages, waits and blanks of each answer.
#include "games/labyrinth/cheat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "console/script.h"
#include "tests/support/harness.h"

namespace {

using labyrinth::Cheat;
using labyrinth::CheatPrompt;
using labyrinth::MatchCheat;

constexpr int kRow = 7;      // the message line the prompt works on
constexpr int kFilled = 40;  // row kRow starts out as 40 "X", so every blank written shows
constexpr char kLabyrinthAnswer[] = "You are in the wrong GAMe.";

TEST(MatchCheat, WordsInAnyCaseButUntrimmed) {
  struct Case {
    const char* typed;
    Cheat want;
  } cases[] = {
      {"zup", Cheat::kZup},
      {"ZUP", Cheat::kZup},
      {"Zup", Cheat::kZup},
      {"bluvotanek", Cheat::kBluvotanek},
      {"BluVotaNek", Cheat::kBluvotanek},
      {"tesd", Cheat::kTesd},
      {"vob", Cheat::kVob},
      {"fidrun", Cheat::kFidrun},
      {"wune", Cheat::kWune},
      {"y##", Cheat::kYHashHash},
      {"Y##", Cheat::kYHashHash},
      {"trimbel", Cheat::kTrimbel},
      {" zup", Cheat::kNoCheat},
      {"zup ", Cheat::kNoCheat},
      {"zu", Cheat::kNoCheat},
      {"zupp", Cheat::kNoCheat},
      {"", Cheat::kNoCheat},
      {"y#", Cheat::kNoCheat},
      {"\xDAup", Cheat::kNoCheat},  // only A to Z are capitals
  };
  for (const Case& c : cases) EXPECT_EQ(MatchCheat(c.typed), c.want) << '"' << c.typed << '"';
}

struct Answer {
  std::string typed;
  Cheat cheat;
  std::vector<int> waits;
  std::vector<std::string> shown;  // row kRow (trailing "X" dropped) at each wait
  std::string final_row;           // row kRow afterwards, with its "X" left over
  int final_x;                     // the cursor column afterwards (always on row kRow)
};

std::string Blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}
std::string Xs(int from_column) {
  return std::string(static_cast<std::size_t>(kFilled - from_column + 1), 'X');
}
std::string Ended(std::string row) {
  row.erase(row.find_last_not_of('X') + 1);
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

void ExpectAnswer(const Answer& a, const char* answer8 = kLabyrinthAnswer) {
  SCOPED_TRACE('"' + a.typed + '"');
  con::ScriptBackend& s = con::InstallScript(80, 25);
  con::GotoXY(1, kRow);
  con::Write(std::string(kFilled, 'X'));
  con::GotoXY(1, kRow);
  s.Line(a.typed);
  std::vector<std::string> shown;
  s.on_wait = [&](int, const con::Window& w) {
    shown.push_back(Ended(w.Row(kRow, false).substr(0, kFilled)));
  };

  Cheat got = Cheat::kNoCheat;
  EXPECT_EQ(test::Run([&] { got = CheatPrompt(kRow, 3, answer8); }), 0);
  EXPECT_EQ(got, a.cheat);
  EXPECT_EQ(s.waits, a.waits);
  EXPECT_EQ(shown, a.shown);
  EXPECT_EQ(con::Screen().Row(kRow, false).substr(0, kFilled), a.final_row);
  EXPECT_EQ(con::WhereX(), a.final_x);
  EXPECT_EQ(con::WhereY(), kRow);
  EXPECT_EQ(test::Row(kRow + 1), "");  // nothing spills onto the next row
}

TEST(CheatPrompt, EachWordsMessagesWaitsAndBlanks) {
  const std::string accepted = "Cheat accepted!";
  Answer answers[] = {
      {"zup", Cheat::kZup, {1000}, {accepted}, Blanks(16) + Xs(17), 1},
      {"Zup", Cheat::kZup, {1000}, {accepted}, Blanks(16) + Xs(17), 1},
      {"bluvotanek", Cheat::kBluvotanek, {1000}, {accepted}, Blanks(15) + Xs(16), 1},
      {"tesd", Cheat::kTesd, {1000}, {accepted}, Blanks(15) + Xs(16), 1},
      {"vob", Cheat::kVob, {1000}, {accepted}, Blanks(15) + Xs(16), 1},
      {"fidrun",
       Cheat::kFidrun,
       {1000, 2000},
       {accepted, "Oops, nothing to compile!"},
       Blanks(25) + Xs(26),
       1},
      {"y##", Cheat::kYHashHash, {1000}, {accepted}, Blanks(15) + Xs(16), 1},
      {"trimbel",
       Cheat::kTrimbel,
       {1000, 1000},
       {accepted, "You are in the wrong GAMe."},
       Blanks(26) + Xs(27),
       1},
      // Any other word: first wiped by as many blanks as it has characters.
      {"nope", Cheat::kNoCheat, {1000}, {"Wrong cheat!"}, Blanks(12) + Xs(13), 1},
      {"", Cheat::kNoCheat, {1000}, {"Wrong cheat!"}, Blanks(12) + Xs(13), 1},
      {" zup", Cheat::kNoCheat, {1000}, {"Wrong cheat!"}, Blanks(12) + Xs(13), 1},
      {"abcdefghijklmnopqrst", Cheat::kNoCheat, {1000}, {"Wrong cheat!"}, Blanks(20) + Xs(21), 1},
  };
  for (const Answer& a : answers) ExpectAnswer(a);
}

TEST(CheatPrompt, CountdownEndsWithTheRowDividedByZero) {
  // Each countdown text covers the one before; the result stays after "X / 0 = " with no blanks.
  ExpectAnswer(
      {"WUNE",
       Cheat::kWune,
       {1000, 1000, 2000, 1000, 1000, 1000},
       {"Cheat accepted!", "I will divide by zero now!", "I am serious!", "3...", "2...", "1..."},
       "X / 0 = +Inf" + Blanks(14) + Xs(27),
       13});
}

TEST(CheatPrompt, TheCallersOwnAnswerToTrimbelIsBlankedByItsLength) {
  ExpectAnswer({"trimbel",
                Cheat::kTrimbel,
                {1000, 1000},
                {"Cheat accepted!", "And nothing happens."},
                Blanks(20) + Xs(21),
                1},
               "And nothing happens.");
}

TEST(CheatPrompt, TheTypedWordIsEchoedOnTheMessageLine) {
  con::ScriptBackend& s = con::InstallScript(80, 25);
  con::GotoXY(1, kRow);
  s.Line("zup");
  std::string before_enter;
  s.on_key = [&](const con::Window& w) { before_enter = w.Row(kRow); };
  EXPECT_EQ(test::Run([] { CheatPrompt(kRow, 3, kLabyrinthAnswer); }), 0);
  EXPECT_EQ(before_enter, "zup");
}

}  // namespace
