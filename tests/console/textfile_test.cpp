// Text files: end of file and of line, line ends of every kind, long lines, and open failures.
#include "console/textfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/support/bytes_read.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

// Runs each test inside a scratch folder of its own that has a subfolder sub, so the short data
// paths given to con::TextFile resolve there.
class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes that run at the same time out of each other's
    // folder.
    dir = fs::temp_directory_path() / ("lumano_textfile_" + std::to_string(getpid()));
    fs::create_directories(dir / "sub");
    old = fs::current_path();
    fs::current_path(dir);
  }
  void TearDown() override {
    // The working directory goes back first, so that the process is not standing in the folder
    // being removed.
    fs::current_path(old);
    fs::remove_all(dir);
  }
  // Binary mode writes 13, 10 and 26 exactly as given. The temporary stream closes at the end of
  // the statement, so the content is in the file before a test opens it.
  void Make(const std::string& name, const std::string& content) {
    std::ofstream(dir / name, std::ios::binary) << content;
  }
  // Eof is asked before each read, so an empty file gives no lines rather than one empty line.
  std::vector<std::string> Lines(const std::string& data_path) {
    con::TextFile file(data_path);
    std::vector<std::string> lines;
    while (!file.Eof()) lines.push_back(file.ReadLine());
    file.Close();
    return lines;
  }
  fs::path dir, old;
};

TEST_F(TextFileTest, EveryKindOfLineEnd) {
  // The pair 13 10 counts as one line end, and the last line counts without any. The backslash in
  // the data path below has to find the file written under sub/.
  Make("sub/a.txt", "one\r\ntwo\nthree\rfour");
  EXPECT_EQ(Lines("sub\\a.txt"), (std::vector<std::string>{"one", "two", "three", "four"}));
}

TEST_F(TextFileTest, ALineEndAfterTheLastLineAddsNoLine) {
  Make("a.txt", "ab\ncd\n");
  EXPECT_EQ(Lines("a.txt").size(), 2u);
  // The second line end closes an empty line of its own, so there are two lines, not one or three.
  Make("b.txt", "ab\n\n");
  EXPECT_EQ(Lines("b.txt"), (std::vector<std::string>{"ab", ""}));
  Make("c.txt", "");
  EXPECT_TRUE(Lines("c.txt").empty());
}

TEST_F(TextFileTest, Code26EndsTheFile) {
  // The literal is split because e and f are hex digits and would otherwise be read as part of
  // \x1a. The line cut off by code 26 still counts.
  Make("a.txt",
       "ab\ncd\x1a"
       "ef\n");
  EXPECT_EQ(Lines("a.txt"), (std::vector<std::string>{"ab", "cd"}));
}

TEST_F(TextFileTest, LongLinesAreCutAt255AndTheRestSkipped) {
  // The 45 characters past the limit are dropped up to the line end; they must not come back as a
  // second line.
  Make("a.txt", std::string(300, 'x') + "\nnext\n");
  auto lines = Lines("a.txt");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(255, 'x'));
  EXPECT_EQ(lines[1], "next");
}

TEST_F(TextFileTest, CharacterReadsSeeTheLineEnds) {
  Make("a.txt", "a\r\nb");
  con::TextFile file("a.txt");
  EXPECT_FALSE(file.Eoln());
  EXPECT_EQ(file.ReadChar(), 'a');
  // Eoln only looks ahead: the 13 is still there for the next ReadChar. Read by character, 13 and
  // 10 come out one by one, unlike in ReadLine.
  EXPECT_TRUE(file.Eoln());
  EXPECT_EQ(file.ReadChar(), '\r');
  EXPECT_EQ(file.ReadChar(), '\n');
  EXPECT_EQ(file.ReadChar(), 'b');
  EXPECT_TRUE(file.Eof());
  EXPECT_TRUE(file.Eoln());
}

TEST_F(TextFileTest, BigFilesReadAcrossBufferBoundaries) {
  std::string content;
  // A line end lost or counted twice anywhere would change the count of 3,000.
  for (int i = 0; i < 3000; ++i) content += std::to_string(i) + "\r\n";
  Make("big.txt", content);
  auto lines = Lines("big.txt");
  ASSERT_EQ(lines.size(), 3000u);
  EXPECT_EQ(lines[2999], "2999");
}

TEST_F(TextFileTest, LineEndsAndCode26AcrossTheBuffersOfALongLine) {
  // The reader takes 64 KiB at a time: a 13 10 split between two reads is one line end.
  const std::string a(255, 'a');
  // 65,535 letters and the 13 fill the first 65,536 bytes exactly, so the next read starts with
  // the 10, which must be swallowed, or with b, which must be kept.
  struct Case {
    const char* name;
    std::string content;
    std::vector<std::string> lines;
  } cases[] = {
      {"13 10 split between reads", std::string(65535, 'a') + "\r\nb", {a, "b"}},
      {"13 at the end of a read", std::string(65535, 'a') + "\rb", {a, "b"}},
      {"line of 200,000", std::string(200000, 'a') + "\nnext\n", {a, "next"}},
      {"code 26 after a long line", std::string(70000, 'a') + "\x1a" + "zzz\n", {a}},
  };
  for (const Case& c : cases) {
    Make("a.txt", c.content);
    EXPECT_EQ(Lines("a.txt"), c.lines) << c.name;
  }
}

TEST_F(TextFileTest, NoFileIsReadPastItsBound) {
  // The bound in whole lines of ten bytes: the last line read is cut where the bound falls.
  constexpr std::size_t kBound = con::kMaxTextFileBytes;
  std::string tens;
  // About twice the bound, so the file surely goes on after the reader has to stop.
  for (std::size_t i = 0; i < 2 * kBound / 10; ++i) tens += "123456789\n";
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing and get the prepared text as an
    // argument.
    void (*make)(const fs::path& path, const std::string& tens);
    std::size_t lines;
    std::string last;
  } cases[] = {
      {"one line of 3 MiB",
       [](const fs::path& path, const std::string&) {
         std::ofstream(path, std::ios::binary) << std::string(3 * kBound, 'x');
       },
       1, std::string(255, 'x')},
      {"2 MiB of short lines",
       [](const fs::path& path, const std::string& tens) {
         std::ofstream(path, std::ios::binary) << tens;
       },
       kBound / 10 + 1, std::string("123456789").substr(0, kBound % 10)},
      {"4 GB of NUL, sparse",
       [](const fs::path& path, const std::string&) {
         std::ofstream(path, std::ios::binary).close();
         // Growing the empty file leaves a hole that reads as NUL and takes hardly any disk space.
         // The wide type is needed because 4 << 30 does not fit in an int.
         fs::resize_file(path, std::uintmax_t{4} << 30);
       },
       1, std::string(255, '\0')},
  };
  for (const Case& c : cases) {
    c.make(dir / "big.txt", tens);
    std::vector<std::string> lines;
    // Counts what is read while Lines runs, since the lines alone would not show a reader that
    // goes on past the bound and throws the rest away.
    const std::uint64_t read = test::BytesReadBy([&] { lines = Lines("big.txt"); });
    EXPECT_EQ(lines.size(), c.lines) << c.name;
    EXPECT_EQ(lines.empty() ? "" : lines.back(), c.last) << c.name;
    // The 4,096 bytes on top leave a little room for reads other than the file's own content.
    EXPECT_LE(read, kBound + 4096) << c.name << ": bytes read";
    fs::remove(dir / "big.txt");
  }
}

TEST_F(TextFileTest, OpenFailuresGiveTheirNumbers) {
  Make("locked.txt", "x");
  // Mode 0 stops the file from being opened, but not from being deleted, which depends on the
  // folder, so TearDown still works.
  chmod((dir / "locked.txt").c_str(), 0);
  struct Case {
    const char* path;
    int code;
  };
  // A missing file in a folder that exists and a missing folder give different numbers; opening a
  // folder as a file counts as access denied.
  std::vector<Case> cases = {
      {"missing.txt", con::kFileNotFound},
      {"sub\\missing.txt", con::kFileNotFound},
      {"nodir\\a.txt", con::kPathNotFound},
      {"sub", con::kAccessDenied},
  };
  // root reads everything whatever the mode says
  if (geteuid() != 0) cases.push_back({"locked.txt", con::kAccessDenied});
  // The constructor itself opens the file, so making the object is enough to fail, and test::Run
  // gives back the number to compare.
  for (const Case& c : cases)
    EXPECT_EQ(test::Run([&] { con::TextFile file(c.path); }), c.code) << c.path;
}

}  // namespace
