// What sway's tree of windows says about the terminal and the window.
#include "graphics/sway_tree.h"

#include <algorithm>

namespace graph::sway {
namespace {

layout::Box BoxOf(const json::Value* rect) {
  if (!rect) return {};
  return {static_cast<int>(rect->Int("x")), static_cast<int>(rect->Int("y")),
          static_cast<int>(rect->Int("width")), static_cast<int>(rect->Int("height"))};
}

// A container's "rect" leaves its title bar out (which "deco_rect" gives); "window_rect" is the
// client within "rect".
void Collect(const json::Value& node, const layout::Box& output, const layout::Box& workspace,
             int depth, std::vector<Node>& out) {
  if (depth > 64 || node.kind != json::Value::Kind::kObject) return;
  layout::Box here_output = output, here_workspace = workspace;
  const std::string_view type = node.Str("type");
  if (type == "output") here_output = BoxOf(node.Get("rect"));
  if (type == "workspace") here_workspace = BoxOf(node.Get("rect"));
  const int pid = static_cast<int>(node.Int("pid"));
  if ((type == "con" || type == "floating_con") && pid > 0) {
    const layout::Box rect = BoxOf(node.Get("rect"));
    const layout::Box window = BoxOf(node.Get("window_rect"));
    const layout::Box deco = BoxOf(node.Get("deco_rect"));
    Node n;
    n.id = node.Int("id");
    n.pid = pid;
    n.client = {rect.x + window.x, rect.y + window.y, window.w, window.h};
    n.frame = {window.x, std::max(rect.w - window.x - window.w, 0), deco.h + window.y,
               std::max(rect.h - window.y - window.h, 0)};
    n.workspace = here_workspace;
    n.output = here_output;
    n.focused = node.Bool("focused");
    n.floating = type == "floating_con";
    if (n.client.w > 0 && n.client.h > 0) out.push_back(n);
  }
  for (const char* children : {"nodes", "floating_nodes"}) {
    const json::Value* list = node.Get(children);
    if (!list || list->kind != json::Value::Kind::kArray) continue;
    for (const json::Value& child : list->items) {
      Collect(child, here_output, here_workspace, depth + 1, out);
    }
  }
}

}  // namespace

std::vector<Node> Windows(const json::Value& tree) {
  std::vector<Node> out;
  Collect(tree, {}, {}, 0, out);
  return out;
}

std::optional<Node> Terminal(const std::vector<Node>& windows, const std::vector<int>& ancestors,
                             long long known, int own) {
  // The nearest ancestor first: a terminal started from another one's shell is the game's.
  for (int pid : ancestors) {
    for (const Node& n : windows) {
      if (n.pid == pid && n.pid != own) return n;
    }
  }
  if (known != 0) {
    for (const Node& n : windows) {
      if (n.id == known && n.pid != own) return n;
    }
  }
  for (const Node& n : windows) {
    if (n.focused && n.pid != own) return n;
  }
  return std::nullopt;
}

layout::Desk DeskOf(const Node& terminal) {
  layout::Desk desk;
  desk.inner = terminal.client;
  desk.terminal = layout::Framed(terminal.client, terminal.frame);
  desk.frame = terminal.frame;
  // A tiled terminal may have no title bar where a floating window still gets one: the window's
  // is guessed on the large side, so that it never reaches over the screen's edge.
  desk.frame.top = std::max(desk.frame.top, 32);
  desk.frame.left = std::max(desk.frame.left, 2);
  desk.frame.right = std::max(desk.frame.right, 2);
  desk.frame.bottom = std::max(desk.frame.bottom, 2);
  if (terminal.workspace.w > 0 && terminal.workspace.h > 0) desk.work = terminal.workspace;
  if (terminal.output.w > 0 && terminal.output.h > 0) desk.monitor = terminal.output;
  return desk;
}

std::string MoveCommand(const Node& window, int x, int y, const layout::Box& area,
                        long long terminal) {
  // The position a command gives is the container's, its title bar and border included.
  const layout::Frame& f = window.frame;
  const int outer_w = window.client.w + f.left + f.right;
  const int outer_h = window.client.h + f.top + f.bottom;
  int left = x - f.left, top = y - f.top;
  left = std::clamp(left, area.x, std::max(area.x, area.x + area.w - outer_w));
  top = std::clamp(top, area.y, std::max(area.y, area.y + area.h - outer_h));
  std::string command = "[con_id=" + std::to_string(window.id) +
                        "] floating enable, move absolute position " + std::to_string(left) + " " +
                        std::to_string(top);
  if (terminal != 0) command += "; [con_id=" + std::to_string(terminal) + "] focus";
  return command;
}

}  // namespace graph::sway
