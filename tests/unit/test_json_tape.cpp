// The scene's JSON reader: it reads what a strict JSON parser reads (nlohmann's here), the same
// values, and refuses what it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>

#include "content/json_tape.h"

namespace {

using content::JsonTape;
using nlohmann::ordered_json;

// The same value, member by member in the order of the text; numbers to the bit.
void expectSame(const JsonTape::Value& v, const ordered_json& j, const std::string& at) {
  switch (j.type()) {
    case ordered_json::value_t::object: {
      ASSERT_TRUE(v.isObject()) << at;
      auto it = j.begin();
      for (auto [k, m] : v.members()) {
        ASSERT_NE(it, j.end()) << at;
        EXPECT_EQ(k, it.key()) << at;
        expectSame(m, it.value(), at + "." + it.key());
        ++it;
      }
      EXPECT_EQ(it, j.end()) << at;
      break;
    }
    case ordered_json::value_t::array: {
      ASSERT_TRUE(v.isArray()) << at;
      size_t i = 0;
      for (auto e : v.elements()) {
        ASSERT_LT(i, j.size()) << at;
        expectSame(e, j[i], at + "[" + std::to_string(i) + "]");
        ++i;
      }
      EXPECT_EQ(i, j.size()) << at;
      break;
    }
    case ordered_json::value_t::string:
      ASSERT_TRUE(v.isString()) << at;
      EXPECT_EQ(v.string(), j.get<std::string>()) << at;
      break;
    case ordered_json::value_t::boolean:
      ASSERT_TRUE(v.isBool()) << at;
      EXPECT_EQ(v.boolean(), j.get<bool>()) << at;
      break;
    case ordered_json::value_t::null: EXPECT_TRUE(v.isNull()) << at; break;
    case ordered_json::value_t::number_float: {
      ASSERT_TRUE(v.isNumber()) << at;
      EXPECT_FALSE(v.isWhole()) << at;
      double a = v.number(), b = j.get<double>();
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << at << ": " << a << " against " << b;
      break;
    }
    default:
      ASSERT_TRUE(v.isWhole()) << at;
      EXPECT_EQ(v.whole(), j.get<int64_t>()) << at;
      EXPECT_EQ(v.number(), j.get<double>()) << at;
  }
}

TEST(JsonTape, ReadsWhatAStrictParserReads) {
  const char* texts[] = {
      R"({"a": 1, "b": [true, false, null, "x"], "c": {"d": {}, "e": []}})",
      " \t\r\n[1, -2, 0, -0, 3.25, -0.5, 1e3, 2E-2, 1.5e+2, 0.1, 123456789012345678]\n ",
      R"(["plain", "", "\"\\\/\b\f\n\r\t", "\u0041\u00e9\u0915\u0000z", "\ud83d\ude00", "ب\u0650سْ"])",
      "\"नमस्ते — بِسْمِ اللَّهِ\"",
      "\xEF\xBB\xBF{\"bom\": 1}",  // a byte order mark before the value
      "[[[[[[[[[[1]]]]]]]]]]",
      "[1234567890123456789, -9223372036854775808, 9223372036854775807]",
      R"({"numbers": [1.7976931348623157e308, 5e-324, 2.2250738585072014e-308, 9007199254740993.0,
                      0.30000000000000004, 123.456e-7, 1e22, 1e23, 4.35, 999999999999999999999]})",
      "42",
      "\"alone\"",
      "null",
  };
  for (const char* t : texts) {
    JsonTape tape;
    ASSERT_TRUE(tape.parse(t)) << t;
    expectSame(tape.root(), ordered_json::parse(t), t);
  }
}

TEST(JsonTape, RefusesWhatAStrictParserRefuses) {
  const char* texts[] = {
      "", " ", "{", "[1,]", "{\"a\":1,}", "{\"a\" 1}", "{1: 2}", "[1 2]", "01", "1.", ".5", "-", "1e", "+1",
      "[1]]", "[1] x", "tru", "nul", "NaN", "'a'", "\"open", "\"\\x\"", "\"\\u12\"", "\"\\ud800\"",
      "\"\\udc00\"", "\"\\ud800\\u0041\"",
      "\"tab\there\"",        // a raw control character
      "\"\xC0\xAF\"",         // an overlong form
      "\"\xED\xA0\x80\"",     // a surrogate written out
      "\"\xF4\x90\x80\x80\"",  // past U+10FFFF
      "\"\xE0\xA4\"",         // cut short
      "\xFF",
      "1e400", "[-2e308]",  // past the largest double
  };
  for (const char* t : texts) {
    JsonTape tape;
    EXPECT_FALSE(tape.parse(t)) << t;
    EXPECT_FALSE(ordered_json::accept(t)) << t << " (the reference reads it)";
  }
}

TEST(JsonTape, NumbersAreTheCorrectlyRoundedDoubles) {
  // Short decimals (the scene's coordinates) take the exact fast path, the others strtod: both
  // must give what strtod gives.
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::string t = (rng() & 1) ? "-" : "";
    t += std::to_string(rng() % (i % 3 == 0 ? 100000 : i % 3 == 1 ? 1000000000000ull : 10));
    if (rng() % 4) {
      t += ".";
      for (int d = 0, n = 1 + static_cast<int>(rng() % (i % 5 == 0 ? 25 : 8)); d < n; ++d) t += char('0' + rng() % 10);
    }
    if (rng() % 5 == 0) t += "e" + std::to_string(static_cast<int>(rng() % 60) - 30);
    JsonTape tape;
    ASSERT_TRUE(tape.parse(t)) << t;
    double want = std::strtod(t.c_str(), nullptr), got = tape.root().number();
    if (tape.root().isWhole())  // a whole number is an integer: -0 is 0, as the reference reads it
      ASSERT_EQ(got, want) << t;
    else
      ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << t << ": " << got << " against " << want;
  }
}

TEST(JsonTape, FindsTheLastOfATwiceGivenKeyAndStopsPastTheDepth) {
  JsonTape tape;
  ASSERT_TRUE(tape.parse(R"({"x": 1, "y": {"x": 5}, "x": 2})"));
  EXPECT_EQ(tape.root().find("x").whole(), 2);
  EXPECT_FALSE(tape.root().find("z"));
  EXPECT_FALSE(tape.root().find("y").find("y"));
  EXPECT_FALSE(tape.root().find("x").find("x"));  // not an object
  EXPECT_EQ(tape.root().find("y").text(), R"({"x": 5})");

  const std::string deep = std::string(64, '[') + std::string(64, ']');
  EXPECT_TRUE(tape.parse(deep, 64));
  EXPECT_FALSE(tape.tooDeep());
  EXPECT_FALSE(tape.parse("[" + deep + "]", 64));
  EXPECT_TRUE(tape.tooDeep());
}

}  // namespace
