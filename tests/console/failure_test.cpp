// The failure report: its exact form, and the routines active when the failure happened.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <set>

#include "console/textfile.h"
#include "tests/support/harness.h"

namespace {

TEST(Failure, ReportNamesThePlaceAndEveryActiveRoutineInnermostFirst) {
  con::RuntimeError error{0, 0, {}};
  try {
    con::Routine outer("LUMANO");
    con::Routine inner("LABIRINT");
    con::Fail(2, "Reset");
  } catch (const con::RuntimeError& e) {
    error = e;
  }
  EXPECT_EQ(error.code, 2);
  ASSERT_EQ(error.routines.size(), 2u);
  EXPECT_EQ(error.routines[0], con::Location("LABIRINT"));
  EXPECT_EQ(error.routines[1], con::Location("LUMANO"));
  std::string report = con::FormatRuntimeError(error);
  // Every X stands for an upper-case hexadecimal digit.
  const std::string form = "Runtime error 2 at $XXXXXXXX\n  $XXXXXXXX\n  $XXXXXXXX\n\n";
  ASSERT_EQ(report.size(), form.size()) << report;
  for (std::size_t i = 0; i < form.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(report[i]);
    if (form[i] == 'X')
      EXPECT_TRUE(std::isdigit(ch) || (ch >= 'A' && ch <= 'F')) << report;
    else
      EXPECT_EQ(report[i], form[i]) << report;
  }
}

TEST(Failure, RoutinesLeaveTheChainWhenTheyEnd) {
  { con::Routine gone("SOKOBAN"); }
  try {
    con::Fail(106, "ReadInt");
  } catch (const con::RuntimeError& e) {
    EXPECT_TRUE(e.routines.empty());
    EXPECT_EQ(con::FormatRuntimeError(e).substr(0, 21), "Runtime error 106 at ");
  }
}

// The place of the failure `body` ends with.
std::uint32_t PlaceOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const con::RuntimeError& error) {
    return error.place;
  }
  ADD_FAILURE() << "no failure";
  return 0;
}

// Each line below calls operations that fail (the scripted console has no keys left, the file does
// not exist); the place is the line and column of the call, not where inside the console the fault
// was found, so calls of one operation on two lines differ, and so do two calls on one line.
TEST(Failure, EveryCallThatFailsHasItsOwnPlaceAndKeepsIt) {
  con::ScriptBackend& script = con::InstallScript();
  // clang-format off
  auto two_on_a_line = [] { if (con::ReadKey() == 0) con::ReadKey(); };
  // clang-format on
  const std::function<void()> calls[] = {
      [] { con::ReadKey(); },
      [] { con::ReadKey(); },
      [] { con::ReadAnswer(); },
      [] { con::ReadAnswer(); },
      [] { con::ReadInt(); },
      [] { con::ReadLn(); },
      [] { con::TextFile file("no-such-folder\\file.txt"); },
      [] { con::TextFile file("no-such-file.txt"); },
      two_on_a_line,
      [&] {
        script.Keys(std::string(1, '\0'));  // the first read gives 0, the second finds no key
        two_on_a_line();
      },
      [] { con::Fail(con::kReadFault, "Read"); },
      [] { con::Fail(con::kWriteFault, "Write"); },
  };
  std::vector<std::uint32_t> first;
  for (const auto& call : calls) first.push_back(PlaceOf(call));
  EXPECT_EQ(std::set<std::uint32_t>(first.begin(), first.end()).size(), first.size())
      << "two calls share a place";
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(PlaceOf(calls[i]), first[i]) << "call " << i << " again";
}

}  // namespace
