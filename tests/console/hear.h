// Decoding a stream of terminal bytes the way the terminal does, for the key tests and the
// key-stream fuzz target: whatever is decidable after each read, and the rest once nothing more
// comes (the escape delay has passed).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "console/keys.h"

namespace hear {

struct Heard {
  std::vector<con::KeyEvent> keys;
  std::vector<std::string> backgrounds;  // every background answer's colour, in order
  bool operator==(const Heard&) const = default;
};

// For a test's failure message.
inline std::ostream& operator<<(std::ostream& out, const Heard& h) {
  out << h.keys.size() << " keys, backgrounds";
  for (const std::string& b : h.backgrounds) out << " '" << b << "'";
  return out;
}

// `stream` arriving `chunk` bytes per read. A decoder that takes more than it was given, or
// leaves a sequence undecided when nothing more can come, aborts.
inline Heard Hear(std::string_view stream, std::size_t chunk) {
  Heard heard;
  std::string pending;
  auto take = [&](bool more) {
    while (!pending.empty()) {
      con::Decoded d = con::DecodeKey(pending, more);
      if (d.consumed > pending.size()) std::abort();
      if (d.consumed == 0) {
        if (!more) std::abort();
        return;
      }
      heard.keys.insert(heard.keys.end(), d.keys.begin(), d.keys.end());
      if (!d.background.empty()) heard.backgrounds.push_back(d.background);
      pending.erase(0, d.consumed);
    }
  };
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    pending += stream.substr(at, chunk);
    take(true);
  }
  take(false);
  return heard;
}

}  // namespace hear
