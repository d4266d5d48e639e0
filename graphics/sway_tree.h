// What sway's tree of windows (its IPC's answer to GET_TREE) says about the terminal and the
// window: plain reading of a parsed tree, no I/O, so that it can be tried on any tree.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "graphics/json.h"
#include "graphics/layout.h"

namespace graph::sway {

// A window (a view's container) in the tree.
struct Node {
  long long id = 0;       // sway's container id, as its commands' [con_id=...] name it
  int pid = 0;            // the process of its client
  layout::Box client;     // the client's own area on the screen
  layout::Frame frame;    // border and title bar around it
  layout::Box workspace;  // its workspace's area (the output without bars)
  layout::Box output;     // its output's area
  bool focused = false;
  bool floating = false;  // a floating container, raised above the others when focused
};

// Every window of the tree that has a client, in the tree's order.
std::vector<Node> Windows(const json::Value& tree);

// The terminal among `windows`: the one whose client is one of `ancestors` (the processes the
// game runs under), else the one with the id `known` (found by an earlier window process), else
// the focused one. Never the process `own` (the window process itself).
std::optional<Node> Terminal(const std::vector<Node>& windows, const std::vector<int>& ancestors,
                             long long known, int own);

// What the terminal's node says for placing the window beside it.
layout::Desk DeskOf(const Node& terminal);

// The command that moves the container `window` so that its client lands at (x, y) with its
// frame inside `area`, and gives the focus back to the container `terminal` (0: none).
std::string MoveCommand(const Node& window, int x, int y, const layout::Box& area,
                        long long terminal);

}  // namespace graph::sway
