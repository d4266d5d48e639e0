// Turns the bytes a terminal sends into keys: characters, and extended keys such as the arrows.
#include "console/keys.h"

#include "console/cp437.h"

namespace con {
namespace {

KeyEvent Ext(int code) {
  return KeyEvent{code, true};
}
KeyEvent Chr(int code) {
  return KeyEvent{code, false};
}

Decoded One(std::size_t consumed, KeyEvent key) {
  return Decoded{consumed, {key}, {}};
}
Decoded None(std::size_t consumed) {
  return Decoded{consumed, {}, {}};
}

// The key of a cursor-style final byte (CSI x or SS3 x), or nothing.
bool CursorKey(char final, KeyEvent& key) {
  switch (final) {
    case 'A':
      key = Ext(kKeyUp);
      return true;
    case 'B':
      key = Ext(kKeyDown);
      return true;
    case 'C':
      key = Ext(kKeyRight);
      return true;
    case 'D':
      key = Ext(kKeyLeft);
      return true;
    case 'H':
      key = Ext(kKeyHome);
      return true;
    case 'F':
      key = Ext(kKeyEnd);
      return true;
    case 'E':
      key = Ext(kKeyCenter);
      return true;
    case 'P':
      key = Ext(kKeyF1);
      return true;
    case 'Q':
      key = Ext(kKeyF1 + 1);
      return true;
    case 'R':
      key = Ext(kKeyF1 + 2);
      return true;
    case 'S':
      key = Ext(kKeyF1 + 3);
      return true;
    case 'Z':
      key = Ext(kKeyShiftTab);
      return true;
    default:
      return false;
  }
}

bool TildeKey(int number, KeyEvent& key) {
  switch (number) {
    case 1:
    case 7:
      key = Ext(kKeyHome);
      return true;
    case 2:
      key = Ext(kKeyInsert);
      return true;
    case 3:
      key = Ext(kKeyDelete);
      return true;
    case 4:
    case 8:
      key = Ext(kKeyEnd);
      return true;
    case 5:
      key = Ext(kKeyPageUp);
      return true;
    case 6:
      key = Ext(kKeyPageDown);
      return true;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      key = Ext(kKeyF1 + number - 11);
      return true;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      key = Ext(kKeyF1 + 5 + number - 17);
      return true;
    case 23:
      key = Ext(kKeyF11);
      return true;
    case 24:
      key = Ext(kKeyF12);
      return true;
    default:
      return false;
  }
}

// ESC [ ... : parameters, intermediates, one final byte.
Decoded Csi(std::string_view b, bool more) {
  if (b.size() >= 3 && b[2] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
    if (b.size() < 4) return more ? None(0) : One(1, Chr(27));
    if (b[3] >= 'A' && b[3] <= 'E') return One(4, Ext(kKeyF1 + (b[3] - 'A')));
    return None(4);
  }
  std::size_t i = 2;
  int first = 0;
  bool in_first = true;
  while (i < b.size() && b[i] >= 0x30 && b[i] <= 0x3F) {
    if (b[i] >= '0' && b[i] <= '9' && in_first) {
      if (first < 10000) first = first * 10 + (b[i] - '0');
    } else {
      in_first = false;
    }
    ++i;
  }
  while (i < b.size() && b[i] >= 0x20 && b[i] <= 0x2F) ++i;
  if (i >= b.size()) return more ? None(0) : One(1, Chr(27));
  char final = b[i];
  if (final < 0x40 || final > 0x7E) return One(1, Chr(27));  // not a sequence after all
  KeyEvent key;
  if (final == 'c' && b[2] == '?') {  // the device attributes the terminal reports
    Decoded d = None(i + 1);
    d.report = std::string(b.substr(2, i - 1));
    return d;
  }
  if (final == '~') return TildeKey(first, key) ? One(i + 1, key) : None(i + 1);
  if (final == 'M' && i == 2) {
    // An old-style mouse report carries three more bytes.
    if (b.size() < 6) return more ? None(0) : None(b.size());
    return None(6);
  }
  return CursorKey(final, key) ? One(i + 1, key) : None(i + 1);
}

// ESC O x: cursor and keypad keys in application mode.
Decoded Ss3(std::string_view b, bool more) {
  if (b.size() < 3) return more ? None(0) : One(1, Chr(27));
  char x = b[2];
  KeyEvent key;
  if (x == 'M') return One(3, Chr(13));  // keypad Enter
  if (x >= 'p' && x <= 'y') return One(3, Chr('0' + (x - 'p')));
  switch (x) {
    case 'j':
      return One(3, Chr('*'));
    case 'k':
      return One(3, Chr('+'));
    case 'l':
      return One(3, Chr(','));
    case 'm':
      return One(3, Chr('-'));
    case 'n':
      return One(3, Chr('.'));
    case 'o':
      return One(3, Chr('/'));
    case 'X':
      return One(3, Chr('='));
    default:
      break;
  }
  return CursorKey(x, key) ? One(3, key) : None(3);
}

// ESC ] ... (BEL | ESC \\): an operating-system command; only a background answer "11;colour"
// means something. ESC _ ... ESC \\, an application command, ends the same way: a graphics
// answer. The longest sound answer is far below the bound, so a longer one is taken as
// never ending and dropped.
Decoded Osc(std::string_view b, bool more) {
  constexpr std::size_t kLongest = 64;
  auto report = [&](std::size_t end, std::size_t consumed) {
    Decoded d = None(consumed);
    std::string_view body = b.substr(2, end - 2);
    if (b[1] == '_') {
      d.report = "_" + std::string(body);
    } else if (body.substr(0, 3) == "11;" && body.size() > 3) {
      d.background = std::string(body.substr(3));
    }
    return d;
  };
  std::size_t i = 2;
  for (; i < b.size() && i < 2 + kLongest; ++i) {
    unsigned char c = static_cast<unsigned char>(b[i]);
    if (c == 0x07) return report(i, i + 1);
    if (c == 0x1B) {
      if (i + 1 >= b.size()) return more ? None(0) : None(b.size());
      if (b[i + 1] == '\\') return report(i, i + 2);
      return None(i);  // cut short: the ESC starts what comes next
    }
    if (c < 0x20 || c > 0x7E) return None(i);  // malformed: the byte is a key again
  }
  if (i >= 2 + kLongest) return None(i);
  return more ? None(0) : None(b.size());
}

// The range the second byte of a UTF-8 sequence must fall in after `lead`, so that only the
// shortest form of a character and no surrogate is taken: an overlong form (C0 AF for "/", E0 81
// 8D for "M") would let a byte that is no typed character through as one.
struct SecondByte {
  unsigned char low, high;
};
SecondByte SecondRange(unsigned char lead) {
  switch (lead) {
    case 0xE0:
      return {0xA0, 0xBF};
    case 0xED:
      return {0x80, 0x9F};  // above it, the surrogates D800-DFFF
    case 0xF0:
      return {0x90, 0xBF};
    case 0xF4:
      return {0x80, 0x8F};  // above it, past U+10FFFF
    default:
      return {0x80, 0xBF};
  }
}

Decoded Utf8(std::string_view b, bool more) {
  unsigned char lead = static_cast<unsigned char>(b[0]);
  // C0 and C1 start only overlong forms, F5 and above only what lies past U+10FFFF.
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4) return None(1);
  // A byte that cannot continue the sequence ends it there: the lead alone is no key, and that
  // byte decodes again.
  const SecondByte second = SecondRange(lead);
  auto continues = [&](std::size_t i) {
    const unsigned char c = static_cast<unsigned char>(b[i]);
    return i == 1 ? c >= second.low && c <= second.high : (c & 0xC0) == 0x80;
  };
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= b.size()) return more ? None(0) : None(b.size());
    if (!continues(i)) return None(i);
  }
  char32_t cp = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (b[i] & 0x3F);
  // A typed character counts when code page 437 has a printable glyph for it; the glyphs of the
  // control bytes (a typed U+266A would be 13, Enter) must never act as keys.
  int byte = UnicodeToCp437(cp);
  return byte >= 32 ? One(length, Chr(byte)) : None(length);
}

}  // namespace

Decoded DecodeKey(std::string_view b, bool more) {
  if (b.empty()) return None(0);
  unsigned char first = static_cast<unsigned char>(b[0]);
  if (first == 0x1B) {
    if (b.size() == 1) return more ? None(0) : One(1, Chr(27));
    if (b[1] == '[') return Csi(b, more);
    if (b[1] == 'O') return Ss3(b, more);
    if (b[1] == ']' || b[1] == '_') return Osc(b, more);
    return One(1, Chr(27));  // Esc, or Alt with a key: the key follows on its own
  }
  if (first == 0x7F || first == 0x08) return One(1, Chr(8));
  if (first == 0x0A) return One(1, Chr(13));
  if (first == 0x00) return One(1, Ext(3));
  if (first >= 0x80) return Utf8(b, more);
  return One(1, Chr(first));
}

}  // namespace con
