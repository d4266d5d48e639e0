// The failure report: its exact form, and the routines active when the failure happened.
#include <gtest/gtest.h>

#include <cctype>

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

}  // namespace
