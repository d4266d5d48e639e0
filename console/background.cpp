// The terminal's background: light or dark, from the environment's word and from the terminal's
// own answer to a question, so that the games' colours, made for black, stay readable.
#include "console/background.h"

#include <charconv>

namespace con {
namespace {

// One channel of 1 to 4 hex digits, as a fraction of its largest value; -1 when malformed.
double Channel(std::string_view hex) {
  if (hex.empty() || hex.size() > 4) return -1;
  unsigned value = 0;
  auto [end, err] = std::from_chars(hex.data(), hex.data() + hex.size(), value, 16);
  if (err != std::errc() || end != hex.data() + hex.size()) return -1;
  return static_cast<double>(value) / static_cast<double>((1L << (4 * hex.size())) - 1);
}

Shade FromChannels(const double (&rgb)[3]) {
  for (double c : rgb)
    if (c < 0) return Shade::kUnknown;
  // Relative luminance with the sRGB weights: white text must read on a dark one.
  double luminance = 0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2];
  return luminance > 0.5 ? Shade::kLight : Shade::kDark;
}

}  // namespace

Shade ColourShade(std::string_view colour) {
  double rgb[3] = {-1, -1, -1};
  std::size_t channels = 0;
  bool rgba = colour.substr(0, 5) == "rgba:";
  if (colour.substr(0, 4) == "rgb:" || rgba) {
    colour.remove_prefix(rgba ? 5 : 4);
    std::size_t want = rgba ? 4 : 3;
    for (;;) {
      std::size_t slash = colour.find('/');
      double value = Channel(colour.substr(0, slash));
      if (channels < 3) rgb[channels] = value;
      if (value < 0 || ++channels > want) return Shade::kUnknown;
      if (slash == std::string_view::npos) break;
      colour.remove_prefix(slash + 1);
    }
    return channels == want ? FromChannels(rgb) : Shade::kUnknown;
  }
  if (colour.substr(0, 1) == "#" && colour.size() > 1 && (colour.size() - 1) % 3 == 0 &&
      colour.size() <= 13) {
    std::size_t width = (colour.size() - 1) / 3;
    for (std::size_t c = 0; c < 3; ++c) rgb[c] = Channel(colour.substr(1 + c * width, width));
    return FromChannels(rgb);
  }
  return Shade::kUnknown;
}

Shade ColorFgBgShade(const char* value) {
  if (!value) return Shade::kUnknown;
  std::string_view v(value);
  std::size_t semicolon = v.rfind(';');
  if (semicolon == std::string_view::npos) return Shade::kUnknown;
  std::string_view bg = v.substr(semicolon + 1);
  if (bg.size() > 2) return Shade::kUnknown;
  unsigned colour = 0;
  auto [end, err] = std::from_chars(bg.data(), bg.data() + bg.size(), colour);
  if (err != std::errc() || end != bg.data() + bg.size() || colour > 15) return Shade::kUnknown;
  return colour == 7 || colour >= 9 ? Shade::kLight : Shade::kDark;
}

bool MayAskBackground(std::string_view name, bool names_commands) {
  // The Linux console and the VT100 family would print it.
  for (std::string_view never : {"linux", "vt", "dumb", "cons", "ansi", "sun", "wsvt", "pcansi"})
    if (name.substr(0, never.size()) == never) return false;
  if (names_commands) return true;
  for (std::string_view family :
       {"xterm", "tmux", "screen", "rxvt", "vte", "gnome", "konsole", "kitty", "foot", "alacritty",
        "st-", "wezterm", "contour", "mlterm", "iterm"})
    if (name.substr(0, family.size()) == family) return true;
  return false;
}

}  // namespace con
