// The terminal's input as it comes: bytes in whatever pieces the reads give, keys and background
// answers out, each sequence decided as soon as it can be.
#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"

namespace con {

// What the decided bytes meant, in order.
struct Heard {
  std::vector<KeyEvent> keys;
  std::vector<std::string> backgrounds;   // every background answer's colour
  std::vector<std::string> reports = {};  // every report of what the terminal can do
  bool operator==(const Heard&) const = default;
};

class KeyStream {
 public:
  void Add(std::string_view bytes) { pending_.append(bytes); }
  // Decodes every sequence that can be decided now onto `heard`. With `more_may_follow` false
  // (the escape delay has passed) the rest is decided too, so nothing stays pending.
  void Decode(bool more_may_follow, Heard& heard);
  // Bytes that start a sequence still waiting for its end.
  bool Undecided() const { return !pending_.empty(); }

 private:
  std::string pending_;
};

// For a test's failure message.
std::ostream& operator<<(std::ostream& out, const Heard& heard);

}  // namespace con
