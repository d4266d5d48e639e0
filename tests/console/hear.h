// The terminal's key stream fed the way reads would feed it, for the key tests and the key-stream
// fuzz target: `chunk` bytes per read, each read decided as far as it can be, and the rest once
// nothing more comes (the escape delay has passed).
#pragma once

#include <cstddef>
#include <string_view>

#include "console/keystream.h"

namespace hear {

using con::Heard;

inline Heard Hear(std::string_view stream, std::size_t chunk) {
  con::KeyStream keys;
  Heard heard;
  for (std::size_t at = 0; at < stream.size(); at += chunk) {
    keys.Add(stream.substr(at, chunk));
    keys.Decode(true, heard);
  }
  keys.Decode(false, heard);
  return heard;
}

}  // namespace hear
