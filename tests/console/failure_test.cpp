// The failure report: its exact form, and the routines active when the failure happened.
#include <gtest/gtest.h>

#include <regex>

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
  EXPECT_TRUE(std::regex_match(
      report,
      std::regex("Runtime error 2 at \\$[0-9A-F]{8}\n  \\$[0-9A-F]{8}\n  \\$[0-9A-F]{8}\n\n")))
      << report;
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

}  // namespace
