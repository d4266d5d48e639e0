// The XSB format in and out: levels found among titles and comments, converted to the game's
// characters with its margin, and back.
#include "games/sokoban/lab/xsb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::string>;

TEST(SokobanXsbTest, ReadsEveryLevelOfAFileWithItsTitle) {
  const std::string text =
      "; A set\r\n\r\n;  1\r\n\r\n####\r\n# .#\r\n#  ###\r\n#*@  #\r\n#  $ #\r\n#  ###\r\n####\r\n"
      "\r\n  #####\n  #@$.#\n  #####\nTitle: Second\nAuthor: Someone\nComment:\nnice\n"
      "Comment-End:\n\n-#####\n_#+$*#\n-#####\n";
  const std::vector<sokoban::xsb::XsbLevel> levels = sokoban::xsb::Read(text);
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].title, "1");
  EXPECT_EQ(levels[0].rows, (Rows{"####", "# .#", "#  ###", "#*@  #", "#  $ #", "#  ###", "####"}));
  EXPECT_EQ(levels[1].title, "Second");
  EXPECT_EQ(levels[1].rows, (Rows{"  #####", "  #@$.#", "  #####"}));
  EXPECT_EQ(levels[2].rows, (Rows{"-#####", "_#+$*#", "-#####"}));
}

TEST(SokobanXsbTest, ConvertsToTheGamesCharactersAndBack) {
  const Rows xsb{"    #####", "    #   #", "  ###$  #", "###  $ .#", "#@ . $ .#", "#########"};
  const Rows lumano = sokoban::xsb::ToLumano(xsb);
  // A blank first row, two blank columns, and a blank column and row beyond the walls, which
  // the redraw around the player reaches; floor inside the walls, void outside them.
  EXPECT_EQ(lumano, (Rows{"            ", "      ##### ", "      #...# ", "    ###*..# ",
                          "  ###..*.+# ", "  #o.+.*.+# ", "  ######### ", "            "}));
  EXPECT_EQ(sokoban::xsb::ToXsb(lumano), xsb);
  // Floor written as "-" or "_" is floor too; a player or a box on a goal keeps its goal.
  EXPECT_EQ(sokoban::xsb::ToLumano({"#####", "#+-*#", "#_$.#", "#####"}),
            (Rows{"        ", "  ##### ", "  #O.x# ", "  #.*+# ", "  ##### ", "        "}));
}

TEST(SokobanXsbTest, TellsXsbFromTheGamesCharacters) {
  EXPECT_TRUE(sokoban::xsb::LooksLikeXsb({";  1", "", "#####", "#@$.#", "#####"}));
  EXPECT_TRUE(sokoban::xsb::LooksLikeXsb({"#####", "#+ *#", "# $ #", "#####"}));
  EXPECT_FALSE(sokoban::xsb::LooksLikeXsb({"       ", "  #####", "  #o*+#", "  #####"}));
  // "+" and "*" alone mean a goal and a box in the game's own characters.
  EXPECT_FALSE(sokoban::xsb::LooksLikeXsb({"#####", "#o*+#", "#####"}));
}

}  // namespace
