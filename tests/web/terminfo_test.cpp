// The web edition's built-in terminfo entry against the system's terminfo database: the same
// capabilities as xterm-256color, and the same expansions of them for every parameter the
// presenter can pass.
#include <gtest/gtest.h>
#include <term.h>

#include <string>

// The built-in entry, compiled under these names beside the real library.
extern "C" {
int web_setupterm(const char* term, int filedes, int* errret);
char* web_tigetstr(const char* name);
int web_tigetflag(const char* name);
int web_tigetnum(const char* name);
char* web_tiparm(const char* cap, ...);
int web_del_curterm(struct web_term* terminal);
extern struct web_term* web_cur_term;
}

namespace {

// Names with no value are kept too: enacs yields null in the built-in entry, which must match the
// database's answer.
const char* const kStrings[] = {
    "acsc",  "bold",  "civis", "clear", "cnorm", "cr",    "cub",   "cub1", "cud",   "cud1",
    "cuf",   "cuf1",  "cup",   "cuu",   "cuu1",  "el",    "home",  "hpa",  "kmous", "rev",
    "rmacs", "rmcup", "setab", "setaf", "sgr0",  "smacs", "smcup", "vpa",  "enacs", "Ms"};
// The capabilities above that take whole numbers; Ms takes strings, so it stays out.
const char* const kParametrised[] = {"cub", "cud",   "cuf",   "cup", "cuu",
                                     "hpa", "setab", "setaf", "vpa"};

// Tells tigetstr's two failures apart, null for an absent capability and -1 for a name that is no
// string capability. Neither pointer may reach the std::string constructor.
std::string Text(const char* value) {
  if (!value) return "(absent)";
  if (value == reinterpret_cast<const char*>(-1)) return "(not a string)";
  return value;
}

class BuiltInEntry : public ::testing::Test {
 protected:
  // Each library looks names up in its own current terminal, so both must be set up before any
  // comparison.
  void SetUp() override {
    int err = 0;
    ASSERT_EQ(setupterm(const_cast<char*>("xterm-256color"), 1, &err), 0)
        << "the system's terminfo database has no xterm-256color";
    ASSERT_EQ(web_setupterm("xterm-256color", 1, &err), 0);
  }
};

TEST_F(BuiltInEntry, HasTheDatabasesCapabilities) {
  for (const char* name : kStrings)
    EXPECT_EQ(Text(web_tigetstr(name)), Text(tigetstr(const_cast<char*>(name)))) << name;
  for (const char* name : {"am", "bce", "xenl", "XT"})
    EXPECT_EQ(web_tigetflag(name), tigetflag(const_cast<char*>(name))) << name;
  EXPECT_EQ(web_tigetflag("hc"), 0);
  for (const char* name : {"colors", "cols", "lines"})
    EXPECT_EQ(web_tigetnum(name), tigetnum(const_cast<char*>(name))) << name;
}

TEST_F(BuiltInEntry, ExpandsAsTheLibraryDoes) {
  for (const char* name : kParametrised) {
    std::string cap = tigetstr(const_cast<char*>(name));
    // Steps of 1 up to 20 cross the colour branches at 8 and 16: setaf gives 37 for 7, 90 for 8
    // and 38;5;16 for 16. Steps of 7 then end exactly on 300.
    for (int a = 0; a <= 300; a += (a < 20 ? 1 : 7)) {
      for (int b : {0, 1, 9, 79, 80, 200}) {
        std::string real = tiparm(cap.c_str(), a, b);
        EXPECT_EQ(std::string(web_tiparm(cap.c_str(), a, b)), real) << name << " " << a << " " << b;
      }
    }
  }
}

TEST(BuiltInEntryOnly, KnowsNoOtherTerminal) {
  // Starts at 1 so that the 0 checked below must have been written by the call.
  int err = 1;
  EXPECT_EQ(web_setupterm("vt100", 1, &err), -1);
  EXPECT_EQ(err, 0);
}

// The presenter copies what it needs and leaves the entry; expanding still works then.
TEST(BuiltInEntryOnly, LeftAfterUse) {
  int err = 0;
  ASSERT_EQ(web_setupterm("xterm-256color", 1, &err), 0);
  ASSERT_NE(web_cur_term, nullptr);
  EXPECT_EQ(web_del_curterm(web_cur_term), 0);
  EXPECT_EQ(web_cur_term, nullptr);
  // Null, not -1: the name is still known, but no entry is in use.
  EXPECT_EQ(web_tigetstr("cup"), nullptr);
  EXPECT_EQ(web_tigetnum("colors"), -1);
  // Needs no current entry; %i raises both parameters by one, so 4 and 9 print as 5 and 10.
  EXPECT_EQ(std::string(web_tiparm("\033[%i%p1%d;%p2%dH", 4, 9)), "\033[5;10H");
}

}  // namespace
