// The emulated window: field widths, wrap, scroll, line ends, cursor placing and colours.
#include <gtest/gtest.h>

#include "tests/support/harness.h"

namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { con::InstallScript(80, 25); }
};

TEST_F(WindowTest, FieldWidthRightAlignsAndNeverCuts) {
  struct Case {
    int start_x;
    std::string_view text;
    int width;
    int first_column;  // where the text's first character lands
  };
  const Case cases[] = {
      {1, " Dobrodosli u LuMaNo ", 49, 29},  // ends in column 49
      {1, "abc", 0, 1},                      // width 0: at the cursor
      {5, "abc", 0, 5},
      {1, "abcdef", 3, 1},  // longer than the field: written whole
      {10, "ab", 12, 11},   // the field counts from column 1, not from the cursor
      {10, "ab", 5, 10},    // cursor already past the field: no blanks
  };
  for (const Case& c : cases) {
    con::ClrScr();
    con::GotoXY(c.start_x, 1);
    con::Write(c.text, c.width);
    std::string row = con::Screen().Row(1, false);
    EXPECT_EQ(row.find(c.text), static_cast<std::size_t>(c.first_column - 1))
        << c.text << " in " << c.width;
    EXPECT_EQ(con::WhereX(), c.first_column + static_cast<int>(c.text.size()));
  }
}

TEST_F(WindowTest, NumbersAndCharactersTakeWidthsToo) {
  con::WriteInt(-42, 6);
  con::Write('\x01', 8);
  EXPECT_EQ(test::Row(1), "   -42 \x01");
}

TEST_F(WindowTest, WrapsPastLastColumnAndScrollsBelowLastRow) {
  con::GotoXY(79, 1);
  con::Write("xyz");
  EXPECT_EQ(test::ByteAt(79, 1), 'x');
  EXPECT_EQ(test::ByteAt(80, 1), 'y');
  EXPECT_EQ(test::ByteAt(1, 2), 'z');
  EXPECT_EQ(con::WhereX(), 2);

  con::ClrScr();
  con::WriteLn("top");
  con::TextColor(12);
  for (int i = 2; i <= 25; ++i) con::WriteLn("row " + std::to_string(i));
  // The 25th line end scrolled the window up by one row; the new last row is blank.
  EXPECT_EQ(test::Row(1), "row 2");
  EXPECT_EQ(test::Row(24), "row 25");
  EXPECT_EQ(test::Row(25), "");
  EXPECT_EQ(test::ColourAt(1, 25), 12);
  EXPECT_EQ(con::WhereY(), 25);
  EXPECT_EQ(con::WhereX(), 1);
}

TEST_F(WindowTest, CarriageReturnAndLineFeedMoveTheCursorOnly) {
  con::Write("abc\rX\nY");
  EXPECT_EQ(test::Row(1), "Xbc");
  EXPECT_EQ(test::Row(2), " Y");
}

TEST_F(WindowTest, EveryOtherByteIsAGlyph) {
  std::string all;
  for (int b = 0; b < 256; ++b)
    if (b != 10 && b != 13) all += static_cast<char>(b);
  con::Write(all);
  for (std::size_t i = 0; i < all.size(); ++i) {
    int x = static_cast<int>(i % 80) + 1, y = static_cast<int>(i / 80) + 1;
    EXPECT_EQ(test::ByteAt(x, y), static_cast<unsigned char>(all[i]));
  }
}

TEST_F(WindowTest, PositionsOutsideTheWindowAreIgnored) {
  con::GotoXY(10, 5);
  for (auto [x, y] : {std::pair{0, 5}, {81, 5}, {10, 0}, {10, 26}, {-3, -3}}) {
    con::GotoXY(x, y);
    EXPECT_EQ(con::WhereX(), 10);
    EXPECT_EQ(con::WhereY(), 5);
  }
  con::GotoXY(80, 25);
  EXPECT_EQ(con::WhereX(), 80);
}

TEST_F(WindowTest, ClearFillsWithBlanksInTheCurrentColour) {
  con::Write("junk");
  con::TextColor(14);
  con::ClrScr();
  EXPECT_EQ(test::ByteAt(1, 1), ' ');
  EXPECT_EQ(test::ColourAt(80, 25), 14);
  EXPECT_EQ(con::WhereX(), 1);
  EXPECT_EQ(con::WhereY(), 1);
}

TEST_F(WindowTest, SmallWindowKeepsItsSize) {
  con::InstallScript(40, 10);
  EXPECT_EQ(con::Cols(), 40);
  EXPECT_EQ(con::Rows(), 10);
  con::Write(std::string(45, 'a'));
  EXPECT_EQ(con::WhereY(), 2);
  EXPECT_EQ(con::WhereX(), 6);
}

}  // namespace
