// A scripted console for tests: keys fed in advance, waits recorded instead of slept, a fixed
// clock.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/window.h"

namespace con {

class ScriptBackend final : public Backend {
 public:
  explicit ScriptBackend(int cols = 80, int rows = 25) : cols_(cols), rows_(rows) {}

  // Each byte is one character key.
  ScriptBackend& Keys(std::string_view keys);
  // A typed line: its characters, then Enter.
  ScriptBackend& Line(std::string_view text);
  // An extended key (arrow, function key): read as 0, then `code`.
  ScriptBackend& Extended(int code);
  std::size_t KeysLeft() const { return keys_.size(); }

  int Cols() const override { return cols_; }
  int Rows() const override { return rows_; }
  void Present(const Window&) override { ++presents; }
  // With no key left the input has ended, which ends the program by the failure rule.
  KeyEvent NextKey() override;
  // Before the keys fed in advance, which are still to come.
  void PushKey(KeyEvent key) override { keys_.push_front(key); }
  void Sleep(int ms) override;
  std::uint64_t TickMs() override { return clock_ms; }

  std::vector<int> waits;         // every wait, in milliseconds, in order
  std::uint64_t clock_ms = 1000;  // the clock Randomize reads; waits move it on
  int presents = 0;
  int keys_read = 0;
  // Called before each key is taken and at each wait: a test's window on the screen at that moment.
  std::function<void(const Window&)> on_key;
  std::function<void(int ms, const Window&)> on_wait;

 private:
  int cols_, rows_;
  std::deque<KeyEvent> keys_;
};

// Installs a fresh scripted console of the given size and returns it (owned by the console).
ScriptBackend& InstallScript(int cols = 80, int rows = 25);

}  // namespace con
