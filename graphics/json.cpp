// A small reader of JSON text into one plain tree.
#include "graphics/json.h"

#include <cmath>
#include <cstdlib>

namespace graph::json {
namespace {

// Read calls itself once per level of nesting, so this bounds the stack that a long run of
// brackets can use. The outermost value has depth 0: a value inside 128 arrays is still read, one
// inside 129 is refused.
constexpr int kDeepest = 128;

// Recursive descent over text_ with one cursor, at_, that only moves forward. A method that
// succeeds leaves at_ just past what it read. After a failure the output may be half filled, so
// failure is passed straight up and ends the whole read.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool Whole(Value& out) {
    if (!Read(out, 0)) return false;
    Blanks();
    return at_ == text_.size();
  }

 private:
  void Blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) {
      ++at_;
    }
  }

  // A mismatch leaves at_ where it was, so a caller can try one word and then another, as Array
  // does with "]" and ",".
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // Chooses by the first character after blanks. `out` must be a fresh Value, because Array and
  // Object append to its lists without clearing them.
  bool Read(Value& out, int depth) {
    if (depth > kDeepest) return false;
    Blanks();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return Object(out, depth);
    if (c == '[') return Array(out, depth);
    if (c == '"') {
      out.kind = Value::Kind::kString;
      return String(out.text);
    }
    if (c == 't' || c == 'f') {
      out.kind = Value::Kind::kBool;
      out.boolean = c == 't';
      return Word(c == 't' ? "true" : "false");
    }
    if (c == 'n') {
      out.kind = Value::Kind::kNull;
      return Word("null");
    }
    // Whatever is left must be a number; a stray character fails there for want of a digit.
    return Number(out);
  }

  // The shape is checked by hand first because strtod alone would also take forms such as "inf" or
  // hexadecimal.
  bool Number(Value& out) {
    const std::size_t start = at_;
    if (at_ < text_.size() && text_[at_] == '-') ++at_;
    const std::size_t digits = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    if (at_ == digits) return false;
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      const std::size_t fraction = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      if (at_ == fraction) return false;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      const std::size_t exponent = at_;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
      if (at_ == exponent) return false;
    }
    // strtod needs a terminating zero, which a view into the middle of the text does not have.
    const std::string number(text_.substr(start, at_ - start));
    out.kind = Value::Kind::kNumber;
    out.number = std::strtod(number.c_str(), nullptr);
    // A number too large for a double, such as 1e999, becomes infinity and is refused.
    return std::isfinite(out.number);
  }

  // Expects a code that is no surrogate, which String sees to. Example: 0x20AC takes the
  // three-byte branch and gives E2 82 AC.
  static void Utf8(unsigned code, std::string& out) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  bool Hex4(unsigned& code) {
    if (at_ + 4 > text_.size()) return false;
    code = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text_[at_++];
      code <<= 4;
      if (h >= '0' && h <= '9') {
        code |= static_cast<unsigned>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        code |= static_cast<unsigned>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        code |= static_cast<unsigned>(h - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  // Called with at_ on the opening quote. Bytes outside escapes are copied as they are, without
  // checking that they form valid UTF-8.
  bool String(std::string& out) {
    ++at_;  // the opening quote
    out.clear();
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, and
      // refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) return false;
      const char e = text_[at_++];
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          unsigned code = 0;
          if (!Hex4(code)) return false;
          if (code >= 0xD800 && code < 0xDC00) {
            // A pair of surrogates gives one character beyond the first 65536.
            unsigned low = 0;
            if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
            // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
          } else if (code >= 0xDC00 && code < 0xE000) {
            return false;
          }
          Utf8(code, out);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  bool Array(Value& out, int depth) {
    ++at_;
    out.kind = Value::Kind::kArray;
    Blanks();
    if (Word("]")) return true;
    for (;;) {
      out.items.emplace_back();
      // A comma must be followed by a value, so "[1,]" fails here.
      if (!Read(out.items.back(), depth + 1)) return false;
      Blanks();
      if (Word("]")) return true;
      if (!Word(",")) return false;
    }
  }

  bool Object(Value& out, int depth) {
    ++at_;
    out.kind = Value::Kind::kObject;
    Blanks();
    if (Word("}")) return true;
    for (;;) {
      Blanks();
      if (at_ >= text_.size() || text_[at_] != '"') return false;
      std::string key;
      if (!String(key)) return false;
      Blanks();
      if (!Word(":")) return false;
      // A repeated key is kept as a further member; Get then finds the first one.
      out.members.push_back(Member{std::move(key), Value{}});
      if (!Read(out.members.back().value, depth + 1)) return false;
      Blanks();
      if (Word("}")) return true;
      if (!Word(",")) return false;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

// The pointer leads into this value's own members, so it lasts only while they are neither changed
// nor destroyed.
const Value* Value::Get(std::string_view key) const {
  if (kind != Kind::kObject) return nullptr;
  for (const auto& [name, value] : members) {
    if (name == key) return &value;
  }
  return nullptr;
}

long long Value::Int(std::string_view key, long long fallback) const {
  const Value* v = Get(key);
  // The bound lies below 2^63, so the cast cannot overflow, and the negated test turns away NaN
  // too. Fractions are cut towards zero: 2.9 gives 2.
  if (!v || v->kind != Kind::kNumber || !(std::fabs(v->number) < 9e18)) return fallback;
  return static_cast<long long>(v->number);
}

// The view refers to the member's own text and must not outlive it. A missing member and an empty
// string look the same.
std::string_view Value::Str(std::string_view key) const {
  const Value* v = Get(key);
  return v && v->kind == Kind::kString ? std::string_view(v->text) : std::string_view();
}

bool Value::Bool(std::string_view key) const {
  const Value* v = Get(key);
  return v && v->kind == Kind::kBool && v->boolean;
}

// The tree holds copies of its strings, so `text` is needed only during the call.
std::optional<Value> Parse(std::string_view text) {
  Value value;
  Reader reader(text);
  if (!reader.Whole(value)) return std::nullopt;
  return value;
}

}  // namespace graph::json
