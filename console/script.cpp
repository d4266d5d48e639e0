// A scripted console for tests: keys fed in advance, waits recorded instead of slept, a fixed
// clock.
#include "console/script.h"

#include "console/console.h"
#include "console/failure.h"

namespace con {

ScriptBackend& ScriptBackend::Keys(std::string_view keys) {
  // Read as unsigned, so byte 0xC4 becomes key 196 and not a negative code.
  for (unsigned char ch : keys) keys_.push_back(KeyEvent{ch, false});
  return *this;
}

ScriptBackend& ScriptBackend::Line(std::string_view text) {
  Keys(text);
  keys_.push_back(KeyEvent{13, false});
  return *this;
}

ScriptBackend& ScriptBackend::Extended(int code) {
  keys_.push_back(KeyEvent{code, true});
  return *this;
}

KeyEvent ScriptBackend::NextKey() {
  // Runs before the queue is checked, so the hook can still feed the key about to be taken.
  if (on_key) on_key(Screen());
  if (keys_.empty()) Fail(kReadFault, "ReadKey");
  KeyEvent key = keys_.front();
  keys_.pop_front();
  ++keys_read;
  return key;
}

void ScriptBackend::Sleep(int ms) {
  waits.push_back(ms);
  if (on_wait) on_wait(ms, Screen());
  // Moved on after the hook, which sees the time the wait began: 1000 during a first wait of 50,
  // 1050 afterwards.
  clock_ms += static_cast<std::uint64_t>(ms);
}

ScriptBackend& InstallScript(int cols, int rows) {
  auto backend = std::make_unique<ScriptBackend>(cols, rows);
  // Taken before the move, which leaves the pointer null.
  ScriptBackend& ref = *backend;
  Install(std::move(backend));
  return ref;
}

}  // namespace con
