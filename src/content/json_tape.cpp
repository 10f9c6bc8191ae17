/*
 * Reads JSON text into nodes_, a flat list in the order of the text, and answers lookups by
 * walking that list. parse() loops over values without recursion, keeping the indexes of unclosed
 * arrays and objects in `open`, and hands strings and numbers to string() and number(), which
 * advance the shared position p. A node's `next` skips the value and all inside it: [1,[2]] gives
 * four nodes whose `next` are 4, 2, 4 and 4. Values and the views they return point into the tape
 * and its text, and are meant for use only after parse() has returned true.
 */
#include "content/json_tape.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "runtime/utf8.h"

namespace content {

namespace {

bool space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The length of the UTF-8 sequence at s[p] (its first byte at or above 0x80), 0 when it is not
// one: no overlong forms, no surrogates, nothing past U+10FFFF.
size_t utf8Length(const unsigned char* s, size_t p, size_t n) {
  // The bound on i makes a sequence cut off by the end of the text fail, and lo and hi narrow the
  // second byte: after E0 it starts at A0, since E0 80..9F would be overlong.
  auto cont = [&](size_t i, unsigned lo = 0x80, unsigned hi = 0xBF) { return i < n && s[i] >= lo && s[i] <= hi; };
  unsigned c = s[p];
  if (c >= 0xC2 && c <= 0xDF) return cont(p + 1) ? 2 : 0;
  if (c == 0xE0) return cont(p + 1, 0xA0) && cont(p + 2) ? 3 : 0;
  if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(p + 1) && cont(p + 2) ? 3 : 0;
  if (c == 0xED) return cont(p + 1, 0x80, 0x9F) && cont(p + 2) ? 3 : 0;
  if (c == 0xF0) return cont(p + 1, 0x90) && cont(p + 2) && cont(p + 3) ? 4 : 0;
  if (c >= 0xF1 && c <= 0xF3) return cont(p + 1) && cont(p + 2) && cont(p + 3) ? 4 : 0;
  if (c == 0xF4) return cont(p + 1, 0x80, 0x8F) && cont(p + 2) && cont(p + 3) ? 4 : 0;
  // Left over are stray continuation bytes, C0 and C1, and F5 upwards, none of which can start a
  // sequence.
  return 0;
}

// Powers of ten that a double holds exactly.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

// At s[p] == '"'. Leaves p after the closing quote.
bool JsonTape::string(size_t& p, Node& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(src_.data());
  const size_t n = src_.size();
  out.kind = Kind::String;
  out.begin = static_cast<uint32_t>(p);
  const size_t from = ++p;
  // Most strings have no escapes: they stay in the text.
  while (p < n) {
    unsigned c = s[p];
    if (c == '"') {
      out.end = static_cast<uint32_t>(++p);
      return true;
    }
    if (c == '\\') break;
    // JSON wants control characters escaped, so a raw newline or tab in a string fails the whole
    // text.
    if (c < 0x20) return false;
    if (c < 0x80) {
      ++p;
    } else {
      size_t len = utf8Length(s, p, n);
      if (!len) return false;
      p += len;
    }
  }
  if (p >= n) return false;
  // Escapes: the string is decoded into decoded_.
  out.flag = true;
  // An offset, not a view, because decoded_ may move as later strings are added.
  out.decoded.at = static_cast<uint32_t>(decoded_.size());
  // The part before the first backslash was checked above and is copied as it is; the loop below
  // goes on from the backslash.
  decoded_.append(src_.data() + from, p - from);
  while (p < n) {
    unsigned c = s[p];
    if (c == '"') {
      out.decoded.size = static_cast<uint32_t>(decoded_.size() - out.decoded.at);
      out.end = static_cast<uint32_t>(++p);
      return true;
    }
    if (c < 0x20) return false;
    if (c >= 0x80) {
      size_t len = utf8Length(s, p, n);
      if (!len) return false;
      decoded_.append(src_.data() + p, len);
      p += len;
      continue;
    }
    if (c != '\\') {
      decoded_ += static_cast<char>(c);
      ++p;
      continue;
    }
    if (++p >= n) return false;
    switch (s[p++]) {
      case '"': decoded_ += '"'; break;
      case '\\': decoded_ += '\\'; break;
      case '/': decoded_ += '/'; break;
      case 'b': decoded_ += '\b'; break;
      case 'f': decoded_ += '\f'; break;
      case 'n': decoded_ += '\n'; break;
      case 'r': decoded_ += '\r'; break;
      case 't': decoded_ += '\t'; break;
      case 'u': {
        auto four = [&](uint32_t& v) {
          if (p + 4 > n) return false;
          v = 0;
          for (int i = 0; i < 4; ++i) {
            int h = hex(static_cast<char>(s[p + i]));
            if (h < 0) return false;
            v = v * 16 + static_cast<uint32_t>(h);
          }
          p += 4;
          return true;
        };
        uint32_t cp = 0;
        if (!four(cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;  // a second half alone
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          uint32_t lo = 0;
          if (p + 2 > n || s[p] != '\\' || s[p + 1] != 'u') return false;
          p += 2;
          if (!four(lo) || lo < 0xDC00 || lo > 0xDFFF) return false;
          // Each half gives ten bits: D83D followed by DE00 is 0x10000 + (0x3D << 10) + 0x200 =
          // 0x1F600.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        }
        rt::appendUtf8(cp, decoded_);
        break;
      }
      default: return false;
    }
  }
  return false;
}

// At the number's first character. Leaves p after it.
bool JsonTape::number(size_t& p, Node& out) {
  const char* s = src_.data();
  const size_t n = src_.size();
  out.kind = Kind::Number;
  out.begin = static_cast<uint32_t>(p);
  bool neg = false;
  if (s[p] == '-') {
    neg = true;
    ++p;
  }
  if (p >= n || !digit(s[p])) return false;
  uint64_t m = 0;  // the significant digits, while there are at most 19
  int digits = 0;
  int exp10 = 0;
  auto take = [&](char c) {
    // Only digits from the first nonzero one on count, so 0.05 gives m = 5, digits = 1 and exp10 =
    // -2.
    if (digits == 0 && c == '0') return;  // leading zeros
    if (digits < 19) m = m * 10 + static_cast<uint64_t>(c - '0');
    ++digits;
  };
  // A leading 0 stands alone: in 012 the 1 is left unread, and parse() then refuses the text.
  if (s[p] == '0') {
    ++p;
  } else {
    while (p < n && digit(s[p])) take(s[p++]);
  }
  bool whole = true;
  if (p < n && s[p] == '.') {
    whole = false;
    if (++p >= n || !digit(s[p])) return false;
    while (p < n && digit(s[p])) {
      take(s[p++]);
      --exp10;
    }
  }
  if (p < n && (s[p] == 'e' || s[p] == 'E')) {
    whole = false;
    ++p;
    bool eneg = false;
    if (p < n && (s[p] == '+' || s[p] == '-')) eneg = s[p++] == '-';
    if (p >= n || !digit(s[p])) return false;
    int e = 0;
    while (p < n && digit(s[p])) {
      // Keeps e from overflowing on a long exponent; it ends at 999999 at most.
      if (e < 100000) e = e * 10 + (s[p] - '0');
      ++p;
    }
    exp10 += eneg ? -e : e;
  }
  out.end = static_cast<uint32_t>(p);
  // The negative side reaches one further: -9223372036854775808 fits, while the same digits
  // without the sign go on to become a double.
  if (whole && digits <= 19 && m <= (neg ? uint64_t{1} << 63 : uint64_t{std::numeric_limits<int64_t>::max()})) {
    out.flag = true;
    out.whole = neg ? static_cast<int64_t>(0 - m) : static_cast<int64_t>(m);
    return true;
  }
  // 1.5 comes here as m = 15 and exp10 = -1 and is worked out as 15 / 10.
  if (digits <= 19 && m < (uint64_t{1} << 53) && exp10 >= -22 && exp10 <= 22) {
    // Both operands exact: one rounding, the correctly rounded value.
    double v = static_cast<double>(m);
    v = exp10 < 0 ? v / kPow10[-exp10] : v * kPow10[exp10];
    out.number = neg ? -v : v;
    return true;
  }
  const std::string text(s + out.begin, p - out.begin);
  out.number = std::strtod(text.c_str(), nullptr);
  return std::isfinite(out.number);  // past the largest double is no number
}

bool JsonTape::parse(std::string_view text, size_t maxDepth) {
  src_ = text;
  nodes_.clear();
  decoded_.clear();
  tooDeep_ = false;
  // Nodes keep their offsets and indexes in 32 bits.
  if (text.size() >= std::numeric_limits<uint32_t>::max()) return false;
  nodes_.reserve(text.size() / 6 + 4);  // about one value in six bytes of a scene
  const char* s = text.data();
  const size_t n = text.size();
  size_t p = 0;
  if (n >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") p = 3;
  std::vector<uint32_t> open;  // the arrays and objects not yet closed
  auto ws = [&] {
    while (p < n && space(s[p])) ++p;
  };
  // An object's key and its colon, at the key's quote.
  auto key = [&] {
    ws();
    if (p >= n || s[p] != '"') return false;
    nodes_.emplace_back();
    Node k;
    if (!string(p, k)) return false;
    // The key's own `next` is the value right after it, at the key's index + 1; find() and Range
    // rely on that pairing.
    k.next = static_cast<uint32_t>(nodes_.size());
    nodes_.back() = k;
    ws();
    if (p >= n || s[p] != ':') return false;
    ++p;
    return true;
  };
  for (;;) {
    // A value.
    ws();
    if (p >= n) return false;
    // Held as an index, as nodes_ may move when it grows.
    const auto me = static_cast<uint32_t>(nodes_.size());
    nodes_.emplace_back();
    Node v;
    const char c = s[p];
    bool opened = false;
    if (c == '{' || c == '[') {
      v.kind = c == '{' ? Kind::Object : Kind::Array;
      v.begin = static_cast<uint32_t>(p++);
      // Stored before the members are read, which append nodes after it; `end`, `next` and the
      // count are filled in later.
      nodes_[me] = v;
      // Checked before looking for the closing bracket, so an empty array counts as a level too:
      // with maxDepth 2, [[[]]] fails at the third.
      if (open.size() + 1 > maxDepth) {
        tooDeep_ = true;
        return false;
      }
      ws();
      if (p < n && s[p] == (c == '{' ? '}' : ']')) {
        ++p;
        nodes_[me].end = static_cast<uint32_t>(p);
        nodes_[me].next = me + 1;
      } else {
        open.push_back(me);
        opened = true;
        if (c == '{' && !key()) return false;
      }
    } else {
      if (c == '"') {
        if (!string(p, v)) return false;
      } else if (c == '-' || digit(c)) {
        if (!number(p, v)) return false;
      } else {
        auto word = [&](std::string_view w) {
          if (text.substr(p, w.size()) != w) return false;
          v.begin = static_cast<uint32_t>(p);
          p += w.size();
          v.end = static_cast<uint32_t>(p);
          return true;
        };
        if (word("true")) {
          v.kind = Kind::Bool;
          v.flag = true;
        } else if (word("false")) {
          v.kind = Kind::Bool;
        } else if (!word("null")) {
          return false;
        }
      }
      v.next = me + 1;
      nodes_[me] = v;
    }
    // The first member comes next, so there is nothing to count or close yet.
    if (opened) continue;
    // After a value: the next one in its array or object, or the end of those that close.
    for (;;) {
      if (open.empty()) {
        ws();
        return p == n;
      }
      // A reference into nodes_: not to be used after key(), which may make the list grow.
      Node& o = nodes_[open.back()];
      // A container that closes below is itself a value of the one around it, so the next turn
      // counts it there.
      ++o.count;
      ws();
      if (p >= n) return false;
      if (s[p] == ',') {
        ++p;
        if (o.kind == Kind::Object && !key()) return false;
        break;
      }
      if (s[p] != (o.kind == Kind::Object ? '}' : ']')) return false;
      ++p;
      o.end = static_cast<uint32_t>(p);
      o.next = static_cast<uint32_t>(nodes_.size());
      open.pop_back();
    }
  }
}

JsonTape::Value JsonTape::root() const { return nodes_.empty() ? Value() : Value(this, 0); }

std::string_view JsonTape::Value::string() const {
  // Works for keys as well, which are String nodes. The Value must be one that was found: an empty
  // one has no tape to look in.
  const Node& n = node();
  if (n.kind != Kind::String) return {};
  if (n.flag) return std::string_view(t_->decoded_).substr(n.decoded.at, n.decoded.size);
  return t_->src_.substr(n.begin + 1, n.end - n.begin - 2);  // inside the quotes
}

std::string_view JsonTape::Value::text() const { return t_->src_.substr(node().begin, node().end - node().begin); }

JsonTape::Value JsonTape::Value::find(std::string_view key) const {
  Value found;
  if (!isObject()) return found;
  const auto& nodes = t_->nodes_;
  // Steps from key to key past whatever the values hold, and goes on after a match so that a later
  // duplicate replaces it.
  for (uint32_t i = i_ + 1, end = node().next; i < end; i = nodes[i + 1].next)
    if (Value(t_, i).string() == key) found = Value(t_, i + 1);
  return found;
}

JsonTape::Members JsonTape::Value::members() const {
  // Anything but an object gives an empty range, so a loop over it runs zero times.
  return isObject() ? Members(t_, i_ + 1, node().next) : Members(t_, 0, 0);
}

JsonTape::Elements JsonTape::Value::elements() const {
  return isArray() ? Elements(t_, i_ + 1, node().next) : Elements(t_, 0, 0);
}

}  // namespace content
