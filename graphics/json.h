// A small reader of JSON text, as far as a desktop's answers need it (sway's tree of windows):
// numbers, strings, arrays and objects into one plain tree. A plain function, no I/O.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace graph::json {

struct Member;

struct Value {
  enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0;
  std::string text;             // a string's characters, as UTF-8
  std::vector<Value> items;     // an array's
  std::vector<Member> members;  // an object's, in their order

  // The member named `key` of an object; nullptr where there is none (or this is no object).
  const Value* Get(std::string_view key) const;
  // A member's number, string or truth; `fallback` where it is missing or of another kind.
  long long Int(std::string_view key, long long fallback = 0) const;
  std::string_view Str(std::string_view key) const;
  bool Bool(std::string_view key) const;
};

// One member of an object: its name and its value.
struct Member {
  std::string key;
  Value value;
};

// The value `text` holds, with nothing but blanks after it; nothing where it is no JSON, or
// nests deeper than 128 arrays and objects.
std::optional<Value> Parse(std::string_view text);

}  // namespace graph::json
