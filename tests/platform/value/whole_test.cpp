// The whole-number reader's rules, one row a case.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.h"
#include "platform/value/whole.h"

namespace lumora::whole {
namespace {

struct Case {
  const char* name;
  std::string text;
  Rules rules;
  std::optional<long long> expected;
};

constexpr Rules kPlain{};
constexpr Rules kTrimmed{.trimmed = true};
constexpr Rules kMinus{.sign = Sign::minus};
constexpr Rules kSigned{.trimmed = true, .sign = Sign::plusOrMinus, .mostDigits = 0};
constexpr Rules kSigned32{.trimmed = true, .sign = Sign::plusOrMinus, .mostDigits = 0, .width = Width::bits32};

TEST(WholeReader, ReadsByItsRules) {
  const std::vector<Case> cases = {
      {"digits", "42", kPlain, 42},
      {"leading zeros", "007", kPlain, 7},
      {"zero", "0", kPlain, 0},
      {"empty", "", kPlain, std::nullopt},
      {"blank is empty when trimmed", "   ", kTrimmed, std::nullopt},
      {"blanks kept when not trimmed", " 42", kPlain, std::nullopt},
      {"blanks dropped when trimmed", "  42 ", kTrimmed, 42},
      {"a tab is no blank", "\t42", kTrimmed, std::nullopt},
      {"blank inside", "4 2", kTrimmed, std::nullopt},
      {"unsigned refuses minus", "-5", kPlain, std::nullopt},
      {"unsigned refuses plus", "+5", kPlain, std::nullopt},
      {"minus taken", "-5", kMinus, -5},
      {"minus rule refuses plus", "+5", kMinus, std::nullopt},
      {"signed takes plus", "+5", kSigned, 5},
      {"signed takes minus", " -5 ", kSigned, -5},
      {"lone sign", "-", kSigned, std::nullopt},
      {"two signs", "+-5", kSigned, std::nullopt},
      {"sign after blank inside", "- 5", kSigned, std::nullopt},
      {"decimal point", "4.0", kSigned, std::nullopt},
      {"exponent", "1e3", kSigned, std::nullopt},
      {"hex", "&H10", kSigned, std::nullopt},
      {"full-width digit", "\xEF\xBC\x91", kPlain, std::nullopt},
      {"at most digits", "123456789012345678", kPlain, 123456789012345678LL},
      {"beyond most digits", "1234567890123456789", kPlain, std::nullopt},
      {"most digits counts zeros", "0000000001", Rules{.mostDigits = 9}, std::nullopt},
      {"most digits leaves sign", "-123456789", Rules{.sign = Sign::minus, .mostDigits = 9}, -123456789},
      {"64-bit highest", "9223372036854775807", kSigned, 9223372036854775807LL},
      {"64-bit beyond", "9223372036854775808", kSigned, std::nullopt},
      {"64-bit lowest", "-9223372036854775808", kSigned, std::numeric_limits<long long>::min()},
      {"64-bit below lowest", "-9223372036854775809", kSigned, std::nullopt},
      {"far beyond", "99999999999999999999999", kSigned, std::nullopt},
      {"canonical", "120", Rules{.canonical = true}, 120},
      {"canonical zero", "0", Rules{.canonical = true}, 0},
      {"canonical refuses leading zero", "012", Rules{.canonical = true}, std::nullopt},
      {"canonical refuses plus", "+12", Rules{.sign = Sign::plusOrMinus, .canonical = true}, std::nullopt},
      {"canonical takes minus", "-12", Rules{.sign = Sign::plusOrMinus, .canonical = true}, -12},
      {"canonical refuses minus zero", "-0", Rules{.sign = Sign::minus, .canonical = true}, std::nullopt},
      {"32-bit highest", "2147483647", kSigned32, 2147483647LL},
      {"32-bit beyond", "2147483648", kSigned32, std::nullopt},
      {"32-bit lowest", "-2147483648", kSigned32, -2147483648LL},
      {"32-bit below lowest", "-2147483649", kSigned32, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read(c.text, c.rules), c.expected) << c.name << ": \"" << c.text << '"';
}

TEST(WholeReader, ReadsAValueByItsText) {
  EXPECT_EQ(read(Value(42)), 42);
  EXPECT_EQ(read(Value(-42)), std::nullopt) << "a stored number keeps the sign rule";
  EXPECT_EQ(read(Value(-42), kMinus), -42);
  EXPECT_EQ(read(Value(std::string(" 7 ")), kTrimmed), 7);
  EXPECT_EQ(read(Value()), std::nullopt);
  EXPECT_EQ(read(Value::null()), std::nullopt);
  EXPECT_EQ(read(Value(4.5)), std::nullopt);
  EXPECT_TRUE(is("12"));
  EXPECT_FALSE(is("12a"));
}

}  // namespace
}  // namespace lumora::whole
