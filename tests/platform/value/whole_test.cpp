// The whole-number reader: its rules one row a case, and each named rule
// set the pages read by against the texts a key or number can arrive as.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/value/value.h"
#include "platform/value/vb.h"
#include "platform/value/whole.h"

namespace lumora::whole {
namespace {

// Checks the reader that turns text or a Value into an optional whole number under a set of rules
// for sign, blanks, digits and range. Tables carry the text, the rules and the expected number,
// and one loop per table feeds them to read(), where nullopt stands for a refused text. The last
// tests go through Value and readKey, which separates a number that is no key from a text that is
// no number.
struct Case {
  const char* name;
  std::string text;
  Rules rules;
  std::optional<long long> expected;
};

// Takes a minus but no plus, a choice the sign rows need beside kSigned, which takes both.
constexpr Rules kMinus{.sign = Sign::minus};

TEST(WholeReader, ReadsByItsRules) {
  // Most rows differ from a plain number in one respect, so a failure points at one rule. With
  // mostDigits 9, "0000000001" is refused for its ten digits though its value is 1, while
  // "-123456789" passes because the sign is not counted. In the saturating rows mostDigits is 0,
  // which sets no limit: twenty digits are read there and end at the lowest long long.
  const std::vector<Case> cases = {
      {"digits", "42", kKey, 42},
      {"zero", "0", kKey, 0},
      {"empty", "", kKey, std::nullopt},
      {"blank is empty when trimmed", "   ", kFormKey, std::nullopt},
      {"a tab is no blank", "\t42", kFormKey, std::nullopt},
      {"blank inside", "4 2", kFormKey, std::nullopt},
      {"minus taken", "-5", kMinus, -5},
      {"minus rule refuses plus", "+5", kMinus, std::nullopt},
      {"lone sign", "-", kSigned, std::nullopt},
      {"two signs", "+-5", kSigned, std::nullopt},
      {"sign after blank inside", "- 5", kSigned, std::nullopt},
      {"decimal point", "4.0", kSigned, std::nullopt},
      {"exponent", "1e3", kSigned, std::nullopt},
      {"hex", "&H10", kSigned, std::nullopt},
      {"full-width digit", "\xEF\xBC\x91", kKey, std::nullopt},
      {"most digits counts zeros", "0000000001", Rules{.mostDigits = 9}, std::nullopt},
      {"most digits leaves sign", "-123456789", Rules{.sign = Sign::minus, .mostDigits = 9}, -123456789},
      {"canonical refuses minus zero", "-0", Rules{.sign = Sign::minus, .canonical = true}, std::nullopt},
      {"canonical takes minus", "-12", Rules{.sign = Sign::plusOrMinus, .canonical = true}, -12},
      {"canonical refuses plus", "+12", Rules{.sign = Sign::plusOrMinus, .canonical = true}, std::nullopt},
      {"saturates to the lowest", "-99999999999999999999", Rules{.sign = Sign::minus, .mostDigits = 0, .saturates = true},
       std::numeric_limits<long long>::min()},
      {"saturates within 32 bits", "2147483648", Rules{.mostDigits = 0, .width = Width::bits32, .saturates = true},
       2147483647LL},
  };
  // The name and the text are printed on failure, since the loop gives all rows the same source
  // line.
  for (const Case& c : cases) EXPECT_EQ(read(c.text, c.rules), c.expected) << c.name << ": \"" << c.text << '"';
}

// One table per named set: what a link, a form or a stored list may send.
struct Named {
  // The name of the rule set as text, used only in the failure message.
  const char* set;
  Rules rules;
  // Each pair holds a text and the number it must give, or nullopt where the set refuses it.
  std::vector<std::pair<std::string, std::optional<long long>>> texts;
};

TEST(WholeReader, NamedRuleSets) {
  // The key sets stop at 18 digits, a width whose largest number, 999999999999999999, still fits a
  // long long. kSigned goes by value instead and takes 19 digits up to 9223372036854775807. The
  // 32-bit sets also go by value, so "02147483647" passes with its eleven digits and "2147483648"
  // does not. kPageNumber is the one set here that answers a number too large with the highest
  // value and not with nullopt.
  const std::vector<Named> sets = {
      {"kKey",
       kKey,
       {{"42", 42},
        {"007", 7},
        {"123456789012345678", 123456789012345678LL},  // the widest key: 18 digits
        {"1234567890123456789", std::nullopt},         // 19 digits: refused, not cut to 18
        {"999999999999999999", 999999999999999999LL},
        {"1000000000000000000", std::nullopt},
        {"0000000000000000007", std::nullopt},  // the width counts zeros
        {" 42", std::nullopt},
        {"42 ", std::nullopt},
        {"+42", std::nullopt},
        {"-42", std::nullopt},
        {"4.2", std::nullopt},
        {"", std::nullopt}}},
      {"kFormKey",
       kFormKey,
       {{" 42 ", 42},
        {"007", 7},
        {"  123456789012345678", 123456789012345678LL},
        {"1234567890123456789", std::nullopt},
        {"+42", std::nullopt},
        {"-42", std::nullopt},
        {"  ", std::nullopt}}},
      {"kKey32",
       kKey32,
       {{"42", 42},
        {"2147483647", 2147483647LL},
        {"2147483648", std::nullopt},  // one past the INT column
        {"02147483647", 2147483647LL},
        {"1234567890123456789", std::nullopt},
        {" 42", std::nullopt},
        {"-1", std::nullopt}}},
      {"kFormKey32",
       kFormKey32,
       {{" 2147483647 ", 2147483647LL},
        {"2147483648", std::nullopt},
        {"007", 7},
        {"+7", std::nullopt}}},
      {"kSigned",
       kSigned,
       {{" -5 ", -5},
        {"+5", 5},
        {"007", 7},
        {"9223372036854775807", std::numeric_limits<long long>::max()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", std::numeric_limits<long long>::min()},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"1.5", std::nullopt}}},
      {"kSigned32",
       kSigned32,
       {{"2147483647", 2147483647LL},
        {"2147483648", std::nullopt},
        {"-2147483648", -2147483648LL},
        {"-2147483649", std::nullopt},
        {" +12 ", 12},
        {"1234567890123456789", std::nullopt}}},
      {"kKindKey",
       kKindKey,
       {{"-1", -1},
        {" -2 ", -2},
        {"+1", std::nullopt},
        {"123456789012345678", 123456789012345678LL},
        {"1234567890123456789", std::nullopt},
        {"-1234567890123456789", std::nullopt}}},
      {"kExactKey",
       kExactKey,
       {{"12", 12},
        {"0", 0},
        {"012", std::nullopt},  // "CHKDOC012" is no code of folder 12
        {" 12", std::nullopt},
        {"+12", std::nullopt},
        {"1234567890123456789", std::nullopt}}},
      {"kFormExactKey32",
       kFormExactKey32,
       {{" 12 ", 12},
        {"08", std::nullopt},
        {"2147483647", 2147483647LL},
        {"2147483648", std::nullopt}}},
      {"kPageNumber",
       kPageNumber,
       {{" 12 ", 12},
        {"0000000000000000000000005", 5},  // zeros do not make a number wide
        {"9223372036854775807", std::numeric_limits<long long>::max()},
        {"99999999999999999999999", std::numeric_limits<long long>::max()},  // past the end: the last page
        {"-3", std::nullopt},
        {"+3", std::nullopt},
        {"1.5", std::nullopt},
        {"1,000", std::nullopt},
        {"", std::nullopt}}},
  };
  // Every text runs against the rules of its own set only; a text refused by one set may be taken
  // by another, as "007" is by kKey but "012" is not by kExactKey.
  for (const Named& s : sets)
    for (const auto& [text, expected] : s.texts)
      EXPECT_EQ(read(text, s.rules), expected) << s.set << ": \"" << text << '"';
}

TEST(WholeReader, ReadsAValueByItsText) {
  EXPECT_EQ(read(Value(42), kKey), 42);
  EXPECT_EQ(read(Value(-42), kKey), std::nullopt) << "a stored number keeps the sign rule";
  EXPECT_EQ(read(Value(-42), kKindKey), -42);
  // The blanks around the 7 are dropped by kFormKey, which applies to a text held in a Value just
  // as to a plain string.
  EXPECT_EQ(read(Value(std::string(" 7 ")), kFormKey), 7);
  // An empty Value and a null one give nullopt and raise no error.
  EXPECT_EQ(read(Value(), kKey), std::nullopt);
  EXPECT_EQ(read(Value::null(), kKey), std::nullopt);
  // A fraction is refused and not rounded, even under a rule set that takes signs.
  EXPECT_EQ(read(Value(4.5), kSigned), std::nullopt);
  // is() answers whether the text can be read under the rules, without handing back the number.
  EXPECT_TRUE(is("12", kKey));
  EXPECT_FALSE(is("12a", kKey));
}

// readKey has three outcomes: the key, nullopt for a number that cannot be a key, and a VbError
// for text that is no number. A caller that treats nullopt as "no such record" must still expect
// the error.
TEST(WholeReader, ReadKeyFailsOnlyOnTextThatIsNoNumber) {
  EXPECT_EQ(readKey(Value(std::string("12")), kFormKey), 12);
  // Numbers that are no key name no record: never a rounded or cut one.
  for (const char* text : {"12.6", "1e1", "-12", "1234567890123456789", "99999999999999999999999"})
    EXPECT_EQ(readKey(Value(std::string(text)), kFormKey), std::nullopt) << text;
  // A Value that holds nothing gives nullopt, unlike the empty string in the loop below, which
  // throws.
  EXPECT_EQ(readKey(Value(), kFormKey), std::nullopt) << "a missing key names nothing";
  // "1 OR 1=1" begins with a digit, but the text is judged as a whole, so the leading 1 is not
  // taken as a key.
  for (const char* text : {"abc", "", "1 OR 1=1"})
    EXPECT_THROW(readKey(Value(std::string(text)), kFormKey), VbError) << text;
}

}  // namespace
}  // namespace lumora::whole
