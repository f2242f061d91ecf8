#include "game/data/bounded_json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace BoundedJson {

namespace {

// Thrown by Fail with the cursor's position and caught in Parse, so it does not leave this file.
struct SyntaxError {
  std::string what;
  size_t offset;
};

class Parser {
 public:
  Parser(std::string_view text, const Limits& limits) : s_(text), limits_(limits) {}

  Value Document() {
    SkipSpace();
    Value v = ParseValue(0);
    SkipSpace();
    if (at_ != s_.size()) Fail("unexpected bytes after the value");
    return v;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const { throw SyntaxError{what, at_}; }

  bool End() const { return at_ >= s_.size(); }
  // The end of the text and a real NUL byte both give '\0' here, so code that must tell them apart
  // asks End() as well.
  char Peek() const { return End() ? '\0' : s_[at_]; }
  void SkipSpace() {
    while (!End() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\n' || s_[at_] == '\r')) ++at_;
  }
  void Expect(char c, const char* what) {
    if (Peek() != c || End()) Fail(what);
    ++at_;
  }
  void Literal(std::string_view word) {
    // substr shortens itself near the end of the text, so a cut-off word such as "tru" just
    // compares unequal.
    if (s_.substr(at_, word.size()) != word) Fail("not a JSON value");
    at_ += word.size();
  }

  Value ParseValue(int depth) {
    const size_t start = at_;
    Value v;
    if (End()) Fail("the text ends where a value should be");
    const char c = s_[at_];
    if (c == '{' || c == '[') {
      // depth counts the containers around this value, which bounds the recursion. With maxDepth
      // 2, [[1]] is read in full, while in [[[1]]] the innermost list arrives with depth 2 and
      // becomes Bad.
      if (depth >= limits_.maxDepth) {
        SkipNested();
        v.kind = Value::Kind::Bad;
        v.text = "nested deeper than " + std::to_string(limits_.maxDepth) + " levels";
      } else if (c == '{') {
        ParseObject(v, depth + 1);
      } else {
        ParseList(v, depth + 1);
      }
    } else if (c == '"') {
      ParseText(v);
    } else if (c == 't') {
      Literal("true");
      v.kind = Value::Kind::Bool;
      v.boolean = true;
    } else if (c == 'f') {
      Literal("false");
      v.kind = Value::Kind::Bool;
    } else if (c == 'n') {
      // Nothing is set for null: the value keeps the kind a new Value starts with.
      Literal("null");
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      ParseNumber(v);
    } else {
      Fail("not a JSON value");
    }
    // Taken from the raw source between start and the cursor, so escapes show undecoded and Bad
    // values get an excerpt too.
    v.excerpt = Excerpt(s_.substr(start, at_ - start), limits_.excerptBytes);
    return v;
  }

  void ParseObject(Value& v, int depth) {
    v.kind = Value::Kind::Object;
    ++at_;
    SkipSpace();
    if (Peek() == '}') {
      ++at_;
      return;
    }
    for (;;) {
      SkipSpace();
      // Also reached after a comma, so a trailing comma as in {"a":1,} is a syntax error.
      if (Peek() != '"') Fail("a member name expected");
      Value key;
      ParseText(key);
      SkipSpace();
      Expect(':', "':' expected after a member name");
      SkipSpace();
      // Parsed even if the member is then dropped, since the cursor has to pass it and its syntax
      // still counts.
      Value member = ParseValue(depth);
      if (key.kind == Value::Kind::Bad) {
        // An unreadable name cannot be looked up; the member is dropped.
      } else if (v.members.size() < limits_.maxMembers) {
        // A repeated name is stored again and takes up a slot of its own; Find settles which one
        // counts.
        v.members.push_back(Value::Member{std::move(key.text), std::move(member)});
      } else {
        v.truncated = true;
      }
      SkipSpace();
      if (Peek() == ',') {
        ++at_;
        continue;
      }
      Expect('}', "',' or '}' expected in an object");
      return;
    }
  }

  void ParseList(Value& v, int depth) {
    v.kind = Value::Kind::List;
    ++at_;
    SkipSpace();
    if (Peek() == ']') {
      ++at_;
      return;
    }
    size_t count = 0;
    for (;;) {
      SkipSpace();
      Value item = ParseValue(depth);
      // Items past the limit are parsed and counted but not kept, so the message can give the true
      // length. With maxItems 3, a list of 5 ends up Bad with "a list of 5 items (at most 3)".
      if (++count <= limits_.maxItems) v.items.push_back(std::move(item));
      SkipSpace();
      if (Peek() == ',') {
        ++at_;
        continue;
      }
      Expect(']', "',' or ']' expected in a list");
      break;
    }
    if (count > limits_.maxItems) {
      v.kind = Value::Kind::Bad;
      v.items.clear();
      // clear() alone would keep the capacity, so this asks for the memory back.
      v.items.shrink_to_fit();
      v.text = "a list of " + std::to_string(count) + " items (at most " + std::to_string(limits_.maxItems) + ")";
    }
  }

  // Passes over a list or object nested too deep without recursing: brackets must pair up and
  // texts must be well formed; the values inside are not examined further.
  void SkipNested() {
    // The closing brackets still awaited, innermost last. Kept on the heap, so deep nesting does
    // not use up the call stack.
    std::vector<char> open;
    do {
      if (End()) Fail("the text ends inside a list or object");
      const char c = s_[at_];
      if (c == '"') {
        Value ignored;
        ParseText(ignored);
        // ParseText has already moved past the closing quote, so the step at the end of the loop
        // must be skipped. The loop goes on because at least the first bracket is still open.
        continue;
      }
      if (c == '{' || c == '[') {
        open.push_back(c == '{' ? '}' : ']');
      } else if (c == '}' || c == ']') {
        if (open.empty() || open.back() != c) Fail("brackets do not match");
        open.pop_back();
      } else if (static_cast<unsigned char>(c) >= 0x80 || (static_cast<unsigned char>(c) < 0x20 && c != ' ' &&
                                                           c != '\t' && c != '\n' && c != '\r')) {
        Fail("not a JSON value");
      }
      ++at_;
    } while (!open.empty());
  }

  void ParseNumber(Value& v) {
    const size_t start = at_;
    if (Peek() == '-') ++at_;
    auto digits = [&] {
      const size_t from = at_;
      while (!End() && s_[at_] >= '0' && s_[at_] <= '9') ++at_;
      return at_ - from;
    };
    // A leading zero stands alone: for "01" the number ends after the 0, and the caller then fails
    // on the 1.
    if (Peek() == '0') {
      ++at_;
    } else if (digits() == 0) {
      Fail("a digit expected");
    }
    if (Peek() == '.') {
      ++at_;
      if (digits() == 0) Fail("a digit expected after '.'");
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      if (digits() == 0) Fail("a digit expected in the exponent");
    }
    v.kind = Value::Kind::Number;
    // Kept as written, so that no digits are lost before the caller chooses an integer or a
    // double.
    v.text = std::string(s_.substr(start, at_ - start));
  }

  unsigned Hex4() {
    unsigned code = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = Peek();
      if (End()) Fail("the text ends inside an escape");
      code <<= 4;
      if (c >= '0' && c <= '9')
        code |= static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        code |= static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        code |= static_cast<unsigned>(c - 'A' + 10);
      else
        Fail("four hexadecimal digits expected after \\u");
      ++at_;
    }
    return code;
  }

  // Appends a code point as one to four bytes: 0x20AC becomes E2 82 AC. ParseText has sorted out
  // surrogates before calling this.
  static void PutUtf8(std::string& out, unsigned code) {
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

  // Length of the well-formed UTF-8 sequence at `at_` (no overlong forms, no surrogates, at most
  // U+10FFFF), or 0.
  size_t Utf8Length() const {
    // Gives 0 past the end, which is no continuation byte, so a sequence cut off by the end of the
    // text yields length 0.
    auto byte = [&](size_t i) { return at_ + i < s_.size() ? static_cast<unsigned char>(s_[at_ + i]) : 0u; };
    const unsigned b0 = byte(0);
    auto cont = [&](size_t i) { return (byte(i) & 0xC0) == 0x80; };
    // Starts at C2 because C0 and C1 could only begin overlong forms of ASCII characters.
    if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
    if (b0 >= 0xE0 && b0 <= 0xEF) {
      const unsigned b1 = byte(1);
      if (b0 == 0xE0 && b1 < 0xA0) return 0;
      if (b0 == 0xED && b1 >= 0xA0) return 0;  // an encoded surrogate
      return cont(1) && cont(2) ? 3 : 0;
    }
    if (b0 >= 0xF0 && b0 <= 0xF4) {
      const unsigned b1 = byte(1);
      if (b0 == 0xF0 && b1 < 0x90) return 0;
      // F4 90 and above would encode code points beyond U+10FFFF.
      if (b0 == 0xF4 && b1 >= 0x90) return 0;
      return cont(1) && cont(2) && cont(3) ? 4 : 0;
    }
    return 0;
  }

  // A text; one that is not UTF-8, holds a lone surrogate or is too long becomes Bad (the
  // document stays readable).
  void ParseText(Value& v) {
    ++at_;  // the opening quote
    std::string out;
    // Holds the first reason found. Scanning still runs to the closing quote, so the cursor ends
    // in the right place for whatever follows.
    std::string bad;
    for (;;) {
      if (End()) Fail("the text ends inside a quoted text");
      const auto c = static_cast<unsigned char>(s_[at_]);
      if (c == '"') {
        ++at_;
        break;
      }
      if (c < 0x20) Fail("a control character inside a quoted text");
      if (c == '\\') {
        ++at_;
        const char e = Peek();
        if (End()) Fail("the text ends inside an escape");
        ++at_;
        switch (e) {
          case '"': out += '"'; break;
          case '\\': out += '\\'; break;
          case '/': out += '/'; break;
          case 'b': out += '\b'; break;
          case 'f': out += '\f'; break;
          case 'n': out += '\n'; break;
          case 'r': out += '\r'; break;
          case 't': out += '\t'; break;
          case 'u': {
            unsigned code = Hex4();
            if (code >= 0xD800 && code <= 0xDBFF && s_.substr(at_, 2) == "\\u") {
              const size_t back = at_;
              at_ += 2;
              const unsigned low = Hex4();
              if (low >= 0xDC00 && low <= 0xDFFF) {
                // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
              } else {
                at_ = back;  // read the second escape on its own
              }
            }
            if (code >= 0xD800 && code <= 0xDFFF) {
              if (bad.empty()) bad = "a lone surrogate \\u escape in the text";
            } else {
              PutUtf8(out, code);
            }
            break;
          }
          default:
            Fail("an unknown escape in a quoted text");
        }
      } else if (c < 0x80) {
        out += static_cast<char>(c);
        ++at_;
      } else if (const size_t n = Utf8Length()) {
        out.append(s_.substr(at_, n));
        at_ += n;
      } else {
        if (bad.empty()) bad = "the text is not valid UTF-8";
        // Moves on a single byte, so a quote right after the broken byte is still seen as the end
        // of the text.
        ++at_;
      }
      if (out.size() > limits_.maxTextBytes && bad.empty())
        bad = "a text longer than " + std::to_string(limits_.maxTextBytes) + " bytes";
      // Once the text is Bad its content is dropped on every pass, so a very long one does not
      // pile up in memory.
      if (!bad.empty()) out.clear();
    }
    if (!bad.empty()) {
      v.kind = Value::Kind::Bad;
      v.text = std::move(bad);
    } else {
      v.kind = Value::Kind::Text;
      v.text = std::move(out);
    }
  }

  std::string_view s_;
  const Limits& limits_;
  size_t at_ = 0;
};

}  // namespace

const Value* Value::Find(std::string_view key) const {
  // Searches from the back, so the last of several stored members with the same name wins:
  // {"a":1,"a":2} gives 2. The pointer leads into members and holds only while that vector is
  // unchanged.
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->key == key) return &it->value;
  return nullptr;
}

Result Parse(std::string_view text, const Limits& limits) {
  Result r;
  try {
    Parser p(text, limits);
    r.value = p.Document();
  } catch (const SyntaxError& e) {
    // The assignment to r.value was never reached, so a failed parse carries no partial tree, only
    // the message with its byte offset.
    r.error = e.what + " at byte " + std::to_string(e.offset);
  }
  return r;
}

// The limit counts source bytes, not output characters: an unprintable byte grows to four, such as
// \x0A, and a cut excerpt gains "..." on top.
std::string Excerpt(std::string_view bytes, size_t limit) {
  std::string out;
  const size_t n = bytes.size() < limit ? bytes.size() : limit;
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    }
  }
  if (bytes.size() > limit) out += "...";
  return out;
}

std::optional<std::int64_t> ToInteger(const std::string& number) {
  // Refuses any fraction or exponent, even where the value is whole, as in 2.0 or 1e3.
  if (number.find_first_of(".eE") != std::string::npos) return std::nullopt;
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  // Also empty when the number overflows 64 bits, such as 9223372036854775808, or when characters
  // are left over.
  if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return v;
}

std::optional<double> ToDouble(const std::string& number) {
  double v = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
  // from_chars also accepts words such as "inf" and "nan", which isfinite turns away; 1e999
  // already fails as out of range.
  if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace BoundedJson
