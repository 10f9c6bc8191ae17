#pragma once
// JSON text read in one pass into a flat list of values (a tape): no node is allocated on its
// own, strings without escapes stay in the text, numbers are converted as they are read. The
// scene is the largest text the app reads at start-up, so this is the reader it goes through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace content {

class JsonTape {
 public:
  enum class Kind : uint8_t { Null, Bool, Number, String, Array, Object };

  // Reads `text` (one JSON value, whitespace around it, a UTF-8 byte order mark before it);
  // false when it is not valid JSON (strings must be valid UTF-8, as RFC 8259 asks). `text`
  // must outlive the tape. Arrays and objects may nest `maxDepth` deep; past that the reading
  // stops there and tooDeep() says so.
  bool parse(std::string_view text, size_t maxDepth = SIZE_MAX);
  bool tooDeep() const { return tooDeep_; }

  class Value;
  template <bool Keyed>
  class Range;
  using Members = Range<true>;    // an object's keys and values
  using Elements = Range<false>;  // an array's values
  Value root() const;

 private:
  struct Span {
    uint32_t at, size;
  };
  struct Node {
    Kind kind = Kind::Null;
    bool flag = false;  // Bool: its value; Number: a whole number; String: decoded into decoded_
    uint32_t next = 0;  // the node after this value and everything inside it
    uint32_t begin = 0, end = 0;  // the value in the text
    union {
      double number = 0;
      int64_t whole;                   // Number, when `flag`
      Span decoded;                    // String, when `flag`: its characters in decoded_
      uint32_t count;                  // Array, Object: its values or members
    };
  };
  bool string(size_t& p, Node& out);
  bool number(size_t& p, Node& out);
  std::string_view src_;
  std::vector<Node> nodes_;
  std::string decoded_;     // the strings that had escapes, one after another
  bool tooDeep_ = false;
  friend class Value;
};

// One value of a tape, or none (what `find` answers for a missing key). Cheap to copy.
class JsonTape::Value {
 public:
  Value() = default;
  explicit operator bool() const { return t_ != nullptr; }
  Kind kind() const { return node().kind; }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isNumber() const { return kind() == Kind::Number; }
  bool isWhole() const { return isNumber() && node().flag; }  // written without fraction or exponent
  bool isString() const { return kind() == Kind::String; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isObject() const { return kind() == Kind::Object; }

  bool boolean() const { return node().flag; }
  double number() const { return node().flag ? static_cast<double>(node().whole) : node().number; }
  int64_t whole() const { return node().whole; }  // isWhole() only
  std::string_view string() const;
  // The value as it stands in the text.
  std::string_view text() const;

  // An object's member by key (the last one when a key is there twice, as a parser that keeps
  // one value a key would have it); none when absent or when this is not an object.
  Value find(std::string_view key) const;
  bool contains(std::string_view key) const { return static_cast<bool>(find(key)); }
  Members members() const;    // an object's, in the order of the text
  Elements elements() const;  // an array's
  size_t size() const { return isArray() || isObject() ? node().count : 0; }  // values or members

 private:
  friend class JsonTape;
  template <bool>
  friend class Range;
  Value(const JsonTape* t, uint32_t i) : t_(t), i_(i) {}
  const Node& node() const { return t_->nodes_[i_]; }
  const JsonTape* t_ = nullptr;
  uint32_t i_ = 0;
};

// An object's members or an array's values, in the order of the text.
template <bool Keyed>
class JsonTape::Range {
 public:
  struct iterator {
    const JsonTape* t;
    uint32_t i;  // a member's key, or a value
    auto operator*() const {
      if constexpr (Keyed)
        return std::pair<std::string_view, Value>{Value(t, i).string(), Value(t, i + 1)};
      else
        return Value(t, i);
    }
    iterator& operator++() {
      i = t->nodes_[Keyed ? i + 1 : i].next;
      return *this;
    }
    bool operator!=(const iterator& o) const { return i != o.i; }
  };
  iterator begin() const { return {t_, from_}; }
  iterator end() const { return {t_, to_}; }

 private:
  friend class Value;
  Range(const JsonTape* t, uint32_t from, uint32_t to) : t_(t), from_(from), to_(to) {}
  const JsonTape* t_;
  uint32_t from_, to_;
};

}  // namespace content
