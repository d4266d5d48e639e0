// sway's answers as the window process reads them: JSON of every kind and every fault, and a
// tree of windows (as sway 1.7 gives it, cut down) read for the terminal, its frame and area,
// and the command that moves the window there.
#include "graphics/sway_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "graphics/json.h"

namespace {

using graph::json::Parse;
using graph::json::Value;
using graph::layout::Box;

TEST(Json, ValuesOfEveryKind) {
  const auto v = Parse(
      R"( {"n": -12.5e1, "i": 42, "s": "a\"b\\c\/\n\u00e9\ud83d\ude00", "t": true, "f": false,
           "z": null, "a": [1, [2, {}], []], "o": {"k": "v"}} )");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Get("n")->number, -125);
  EXPECT_EQ(v->Int("i"), 42);
  EXPECT_EQ(v->Str("s"), "a\"b\\c/\n\xc3\xa9\xf0\x9f\x98\x80");
  EXPECT_TRUE(v->Bool("t"));
  EXPECT_FALSE(v->Bool("f"));
  EXPECT_EQ(v->Get("z")->kind, Value::Kind::kNull);
  ASSERT_EQ(v->Get("a")->items.size(), 3u);
  EXPECT_EQ(v->Get("a")->items[1].items[1].kind, Value::Kind::kObject);
  EXPECT_EQ(v->Get("o")->Str("k"), "v");
  // Missing members, or members of another kind, give the fallback.
  EXPECT_EQ(v->Int("s", -1), -1);
  EXPECT_EQ(v->Int("missing", 7), 7);
  EXPECT_EQ(v->Str("i"), "");
  EXPECT_EQ(v->Get("a")->Get("k"), nullptr);
}

TEST(Json, WhatIsNoJsonIsNothing) {
  for (const char* text : {"",       "{",       "[1,]",        "{\"a\" 1}",   "{\"a\":1,}",
                           "\"open", "\"\\x\"", "\"\\ud83d\"", "\"\\ude00\"", "\"tab\there\"",
                           "01x",    "-",       "1.",          "1e",          "tru",
                           "nul",    "{} {}",   "[1] x",       "{1: 2}",      "1e999"}) {
    EXPECT_FALSE(Parse(text)) << text;
  }
  // Deep nesting is refused, not followed down the stack.
  EXPECT_FALSE(Parse(std::string(100000, '[') + std::string(100000, ']')));
  EXPECT_TRUE(Parse(std::string(100, '[') + std::string(100, ']')));
}

// A tiled foot over a 1024 x 600 output with a title bar of 25, a floating LuMaNo window, and a
// second output with an xterm (focused) beside it.
constexpr char kTree[] = R"({
  "id": 1, "type": "root", "rect": {"x": 0, "y": 0, "width": 1824, "height": 600},
  "nodes": [
    {"id": 2147483647, "type": "output", "name": "__i3", "nodes": []},
    {"id": 3, "type": "output", "name": "X11-1",
     "rect": {"x": 0, "y": 0, "width": 1024, "height": 600},
     "nodes": [{"id": 4, "type": "workspace", "name": "1",
       "rect": {"x": 0, "y": 20, "width": 1024, "height": 580},
       "nodes": [{"id": 5, "type": "con", "pid": 700, "app_id": "foot", "focused": false,
         "rect": {"x": 0, "y": 45, "width": 1024, "height": 555},
         "window_rect": {"x": 2, "y": 0, "width": 1020, "height": 553},
         "deco_rect": {"x": 0, "y": 0, "width": 1024, "height": 25}, "nodes": []}],
       "floating_nodes": [{"id": 6, "type": "floating_con", "pid": 900, "app_id": "lumano",
         "rect": {"x": 605, "y": 45, "width": 417, "height": 202},
         "window_rect": {"x": 2, "y": 0, "width": 413, "height": 200},
         "deco_rect": {"x": 605, "y": 20, "width": 417, "height": 25}, "nodes": []}]}]},
    {"id": 7, "type": "output", "name": "X11-2",
     "rect": {"x": 1024, "y": 0, "width": 800, "height": 600},
     "nodes": [{"id": 8, "type": "workspace", "name": "2",
       "rect": {"x": 1024, "y": 0, "width": 800, "height": 600},
       "nodes": [{"id": 9, "type": "con", "pid": 800, "app_id": null, "focused": true,
         "rect": {"x": 1024, "y": 0, "width": 800, "height": 600},
         "window_rect": {"x": 0, "y": 0, "width": 800, "height": 600},
         "deco_rect": {"x": 0, "y": 0, "width": 0, "height": 0}, "nodes": []}]}]}]})";

TEST(SwayTree, WindowsWithTheirClientFrameAndArea) {
  const auto tree = Parse(kTree);
  ASSERT_TRUE(tree);
  const auto windows = graph::sway::Windows(*tree);
  ASSERT_EQ(windows.size(), 3u);
  const auto& foot = windows[0];
  EXPECT_EQ(foot.id, 5);
  EXPECT_EQ(foot.pid, 700);
  EXPECT_EQ(foot.client, (Box{2, 45, 1020, 553}));
  EXPECT_EQ(foot.frame.left, 2);
  EXPECT_EQ(foot.frame.right, 2);
  EXPECT_EQ(foot.frame.top, 25);
  EXPECT_EQ(foot.frame.bottom, 2);
  EXPECT_EQ(foot.workspace, (Box{0, 20, 1024, 580}));
  EXPECT_EQ(foot.output, (Box{0, 0, 1024, 600}));
  EXPECT_EQ(windows[1].client, (Box{607, 45, 413, 200}));
  EXPECT_EQ(windows[2].output, (Box{1024, 0, 800, 600}));
  EXPECT_TRUE(windows[2].focused);

  const auto desk = graph::sway::DeskOf(foot);
  EXPECT_EQ(*desk.inner, (Box{2, 45, 1020, 553}));
  EXPECT_EQ(*desk.terminal, (Box{0, 20, 1024, 580}));
  EXPECT_EQ(*desk.work, (Box{0, 20, 1024, 580}));
  EXPECT_EQ(*desk.monitor, (Box{0, 0, 1024, 600}));
  // A floating window's title bar is guessed on the large side.
  EXPECT_GE(desk.frame.top, 25);
}

TEST(SwayTree, TheTerminalIsAnAncestorTheOneFoundBeforeOrTheFocusedOne) {
  const auto windows = graph::sway::Windows(*Parse(kTree));
  struct Case {
    std::vector<int> ancestors;
    long long known;
    int own;
    long long want;  // 0: none
  };
  const Case cases[] = {
      {{650, 700, 1}, 9, 900, 5},  // the game's terminal is foot: its process is an ancestor
      {{650, 1}, 5, 900, 5},       // under tmux's server: the one an earlier window found
      {{650, 1}, 0, 900, 9},       // else the focused one
      {{650, 1}, 42, 900, 9},      // one found before and gone since: the focused one
      {{900, 1}, 6, 900, 9},       // never the window process's own window
      {{650, 1}, 0, 800, 0},       // the focused one is ours: none
  };
  for (const Case& c : cases) {
    const auto found = graph::sway::Terminal(windows, c.ancestors, c.known, c.own);
    EXPECT_EQ(found ? found->id : 0, c.want) << "known " << c.known << ", own " << c.own;
  }
}

TEST(SwayTree, TheMoveKeepsTheFrameInTheAreaAndGivesTheFocusBack) {
  graph::sway::Node window;
  window.id = 6;
  window.client = {0, 0, 413, 200};
  window.frame = {2, 2, 25, 2};
  const Box area{0, 20, 1024, 580};
  EXPECT_EQ(graph::sway::MoveCommand(window, 607, 45, area, 5),
            "[con_id=6] floating enable, move absolute position 605 20; [con_id=5] focus");
  // Pushed back inside where the client's place would put the frame over an edge.
  EXPECT_EQ(graph::sway::MoveCommand(window, 900, 10, area, 0),
            "[con_id=6] floating enable, move absolute position 607 20");
  EXPECT_EQ(graph::sway::MoveCommand(window, -50, 590, area, 0),
            "[con_id=6] floating enable, move absolute position 0 373");
}

}  // namespace
