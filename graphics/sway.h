// sway's command socket, as the window process uses it on sway's Wayland: where the terminal is,
// and the window moved beside it with the keyboard focus left on the terminal. Each question
// waits for sway's answer, never longer than a few seconds.
#pragma once

#include <optional>

#include "graphics/layout.h"
#include "graphics/sway_tree.h"

namespace graph::sway {

// Whether sway's socket is named (SWAYSOCK) and answers; asked once, kept.
bool Reachable();

// The terminal's place as sway has it now (see sway_tree.h for which window is the terminal;
// `known`: the id an earlier window process found). Nothing where sway does not answer or no
// window is the terminal.
std::optional<Node> FindTerminal(long long known);

// This process's window, once sway has mapped it; nothing before.
std::optional<Node> FindOwn();

// Runs one of sway's commands; false where sway refused it or did not answer.
bool Run(const std::string& command);

}  // namespace graph::sway
