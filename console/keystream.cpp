// The terminal's input as it comes: bytes in whatever pieces the reads give, keys and background
// answers out, each sequence decided as soon as it can be.
#include "console/keystream.h"

#include <cstdlib>

#include "console/keys.h"

namespace con {

void KeyStream::Decode(bool more_may_follow, Heard& heard) {
  std::size_t at = 0;
  while (at < pending_.size()) {
    std::string_view rest(pending_.data() + at, pending_.size() - at);
    Decoded d = DecodeKey(rest, more_may_follow);
    // The decoder never takes more than it was given and decides everything once nothing more
    // can come; a decoder that broke either would lose keys or hang the game.
    if (d.consumed > rest.size() || (d.consumed == 0 && !more_may_follow)) std::abort();
    if (d.consumed == 0) break;
    heard.keys.insert(heard.keys.end(), d.keys.begin(), d.keys.end());
    if (!d.background.empty()) heard.backgrounds.push_back(std::move(d.background));
    if (!d.report.empty()) heard.reports.push_back(std::move(d.report));
    at += d.consumed;
  }
  pending_.erase(0, at);
}

std::ostream& operator<<(std::ostream& out, const Heard& heard) {
  out << heard.keys.size() << " keys, backgrounds";
  for (const std::string& b : heard.backgrounds) out << " '" << b << "'";
  return out;
}

}  // namespace con
