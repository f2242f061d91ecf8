#pragma once
// A bounded JSON reader for files a player (or a fault) may have damaged. It never recurses
// beyond `maxDepth`, never keeps more than `maxItems` entries of a list or `maxMembers` members of
// an object, and reads a number as its text, so that a value that cannot be used (a number out of
// range, a text that is not UTF-8 or holds a lone surrogate, a list too long, nesting too deep)
// becomes one Bad value in a tree that is otherwise kept. Only a text that is not JSON at all
// (truncated, random bytes, trailing bytes) fails as a whole.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace BoundedJson {

struct Limits {
  int maxDepth = 16;           // lists and objects nested deeper are one Bad value
  size_t maxItems = 64;        // a longer list is one Bad value
  size_t maxMembers = 256;     // members of one object beyond this are dropped (`truncated`)
  size_t maxTextBytes = 1 << 16;  // a longer text is one Bad value
  size_t excerptBytes = 40;    // source bytes kept in `excerpt`
};

struct Value {
  struct Member;
  enum class Kind { Null, Bool, Number, Text, List, Object, Bad };
  Kind kind = Kind::Null;
  bool boolean = false;
  std::string text;     // Number: its source text; Text: the UTF-8 content; Bad: why it is unusable
  std::string excerpt;  // the value's first source bytes, printable ASCII, "..." when cut
  std::vector<Value> items;
  std::vector<Member> members;
  bool truncated = false;  // Object: members beyond maxMembers were dropped

  // The last member named `key` (a repeated key: the last one wins), or none.
  const Value* Find(std::string_view key) const;
};

struct Value::Member {
  std::string key;
  Value value;
};

struct Result {
  std::optional<Value> value;  // none when the text is not JSON
  std::string error;           // why, with the byte offset
};

Result Parse(std::string_view text, const Limits& limits = {});

// `bytes` cut to `limit` and made printable (other bytes as \xNN), with "..." when cut.
std::string Excerpt(std::string_view bytes, size_t limit = 40);

// The number text as a whole number: none for a fraction, an exponent or a value beyond 64 bits.
std::optional<std::int64_t> ToInteger(const std::string& number);
// The number text as a double: none when it is beyond the double range (1e400).
std::optional<double> ToDouble(const std::string& number);

}  // namespace BoundedJson
