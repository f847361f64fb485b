// The variant value: its kinds, its texts, the CInt/CLng/CDbl/CBool/CDate
// conversions with their failures, loose equality and the name helpers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>

#include "platform/value/value.h"
#include "tests/support/vb_error.h"
#include "testkit/cases.h"

namespace lumora {
namespace {

using testsupport::errorNumber;

// Pins how the variant value is built, read and converted. Most conversion checks go through
// errorNumber, which runs a lambda and hands back the run-time error number, so a failure is
// compared like any other result. Tables cover texts, whole numbers and loose equality; single
// tests cover 64-bit, double, Boolean and date conversions. The rest deals with array cells,
// copying and name comparison that ignores ASCII case.
TEST(Value, KindsFollowTheConstructors) {
  EXPECT_EQ(Value().kind(), Value::Kind::Empty);
  EXPECT_EQ(Value::null().kind(), Value::Kind::Null);
  EXPECT_EQ(Value(true).kind(), Value::Kind::Bool);
  EXPECT_EQ(Value(3).kind(), Value::Kind::Int);
  EXPECT_EQ(Value(3L).kind(), Value::Kind::Int);
  EXPECT_EQ(Value(3LL).kind(), Value::Kind::Int);
  EXPECT_EQ(Value(3U).kind(), Value::Kind::Int);
  EXPECT_EQ(Value(std::size_t{3}).kind(), Value::Kind::Int);
  // 18446744073709551615 does not fit a signed 64-bit integer, so the constructor must change kind
  // here instead of wrapping round to -1.
  EXPECT_EQ(Value(~0ULL).kind(), Value::Kind::Double);  // past the whole-number range
  EXPECT_EQ(Value(2.5).kind(), Value::Kind::Double);
  EXPECT_EQ(Value(Date{2004, 3, 7}).kind(), Value::Kind::Date);
  // A string literal converts to bool more readily than to std::string, so the constructors need
  // an overload for const char*; without one this would silently become a Bool.
  EXPECT_EQ(Value("a").kind(), Value::Kind::Text);
  EXPECT_EQ(Value(std::string("a")).kind(), Value::Kind::Text);
  EXPECT_EQ(Value(std::string_view("a")).kind(), Value::Kind::Text);
  // The hex escape ends at P, which is no hex digit, so these are four bytes: 0x89, P, N, G.
  EXPECT_EQ(Value::bytes("\x89PNG").kind(), Value::Kind::Bytes);
  EXPECT_EQ(Value(Array::oneD(2)).kind(), Value::Kind::Array);
}

TEST(Value, BlankIsEmptyNullOrTheEmptyText) {
  EXPECT_TRUE(Value().isBlank());
  EXPECT_TRUE(Value::null().isBlank());
  EXPECT_TRUE(Value("").isBlank());
  EXPECT_FALSE(Value(" ").isBlank());
  EXPECT_FALSE(Value(0).isBlank());
  // isNumber goes by the kind and not by the content: a Bool counts as a number, while a text does
  // not, even when it reads as one.
  EXPECT_TRUE(Value(false).isNumber());
  EXPECT_FALSE(Value("1").isNumber());
}

struct TextCase {
  std::string name;
  Value value;
  std::string text;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
class ValueText : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValueText, WritesAsTheRunTimeDoes) {
  EXPECT_EQ(GetParam().value.toText(), GetParam().text);
}

// BigInt is 2^53 + 1, which a double cannot hold, so its text must be made from the integer.
// SmallLongDouble needs exponent form because fifteen digits after a leading zero would take
// sixteen decimal places, whereas 0.00001 fits in five. Bytes is built with an explicit length of
// 3, since a plain literal would end at its zero byte.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueText,
    ::testing::Values(TextCase{"Empty", Value(), ""}, TextCase{"Null", Value::null(), ""},
                      TextCase{"True", Value(true), "True"}, TextCase{"False", Value(false), "False"},
                      TextCase{"Int", Value(-42), "-42"},
                      TextCase{"BigInt", Value(9007199254740993LL), "9007199254740993"},
                      TextCase{"Double", Value(2.5), "2.5"}, TextCase{"WholeDouble", Value(3.0), "3"},
                      TextCase{"Tenth", Value(0.1), "0.1"},
                      TextCase{"DateMidnight", Value(Date{2004, 3, 7}), "2004-3-7"},
                      TextCase{"DateTime", Value(Date{2004, 3, 7, 9, 5, 0}), "2004-3-7 9:05:00"},
                      TextCase{"TimeAlone", Value(Date{1899, 12, 30, 9, 5, 0}), "9:05:00"},
                      TextCase{"ZeroDate", Value(Date{}), "0:00:00"},
                      TextCase{"LargeDouble", Value(1.5e20), "1.5E+20"},
                      TextCase{"SmallDouble", Value(0.00001), "0.00001"},
                      TextCase{"SmallLongDouble", Value(1.0 / 30), "3.33333333333333E-02"},
                      TextCase{"Text", Value("中文"), "中文"},
                      TextCase{"Bytes", Value::bytes(std::string("a\0b", 3)), std::string("a\0b", 3)}),
    [](const auto& info) { return info.param.name; });

// cstr is stricter than toText: the Null row of the table above passes through toText without an
// error, but cstr must raise one. An Array has no text at all, so even toText refuses it.
TEST(Value, CstrRefusesNull) {
  EXPECT_EQ(errorNumber([] { (void)Value::null().cstr(); }), vberr::kInvalidNull);
  EXPECT_EQ(Value().cstr(), "");
  EXPECT_EQ(errorNumber([] { (void)Value(Array::oneD(1)).toText(); }), vberr::kTypeMismatch);
}

// An expected number, or the error number the conversion fails with.
struct WholeCase {
  std::string name;
  Value value;
  long long cint;
  // A non-zero error means that the conversion must fail; the expected number beside it is then a
  // filler 0 that is not compared.
  long cintError;
  long long clng;
  long clngError;
};
class ValueWhole : public ::testing::TestWithParam<WholeCase> {};

// The value is read only when success is expected, because a throw inside EXPECT_EQ would end the
// test early. The errorNumber check runs in either case, so a row that should succeed also proves
// that nothing was raised.
TEST_P(ValueWhole, ConvertsAsCIntAndCLng) {
  const WholeCase& c = GetParam();
  if (c.cintError == 0) {
    EXPECT_EQ(c.value.toInt16(), c.cint);
  }
  EXPECT_EQ(errorNumber([&] { (void)c.value.toInt16(); }), c.cintError);
  if (c.clngError == 0) {
    EXPECT_EQ(c.value.toInt32(), c.clng);
  }
  EXPECT_EQ(errorNumber([&] { (void)c.value.toInt32(); }), c.clngError);
}

// Relies on errorNumber giving 0 when the lambda raises nothing.
constexpr long kOk = 0;
// Rounding goes to the even neighbour and comes before the range check: -32768.5 becomes -32768
// and fits, while 32767.5 becomes 32768 and overflows 16 bits. Hex texts wrap at their own width,
// so FFFF is 65535 - 65536 = -1, yet 10000 is 65536 and too large for toInt16. The Date row has
// serial 2.75, which rounds to 3. HugeText is a well-formed number, so it must report overflow and
// not a type mismatch.
INSTANTIATE_TEST_SUITE_P(
    Values, ValueWhole,
    ::testing::Values(
        WholeCase{"Empty", Value(), 0, kOk, 0, kOk},
        WholeCase{"Null", Value::null(), 0, vberr::kInvalidNull, 0, vberr::kInvalidNull},
        WholeCase{"True", Value(true), -1, kOk, -1, kOk},
        WholeCase{"HalfDown", Value(2.5), 2, kOk, 2, kOk},
        WholeCase{"HalfUp", Value(3.5), 4, kOk, 4, kOk},
        WholeCase{"NegativeHalf", Value(-2.5), -2, kOk, -2, kOk},
        WholeCase{"NotHalf", Value(2.51), 3, kOk, 3, kOk},
        WholeCase{"Text", Value(" 12 "), 12, kOk, 12, kOk},
        WholeCase{"TextHalf", Value("0.5"), 0, kOk, 0, kOk},
        WholeCase{"TextExponent", Value("1e3"), 1000, kOk, 1000, kOk},
        WholeCase{"TextSigned", Value("+7"), 7, kOk, 7, kOk},
        WholeCase{"Int16Max", Value(32767), 32767, kOk, 32767, kOk},
        WholeCase{"Int16Over", Value(32768), 0, vberr::kOverflow, 32768, kOk},
        WholeCase{"Int16Min", Value("-32768"), -32768, kOk, -32768, kOk},
        WholeCase{"Int16MinHalf", Value(-32768.5), -32768, kOk, -32768, kOk},
        WholeCase{"Int16Under", Value(-32769), 0, vberr::kOverflow, -32769, kOk},
        WholeCase{"Hex", Value("&H1F"), 31, kOk, 31, kOk},
        // A hex text up to FFFF is a 16-bit number, up to FFFFFFFF a 32-bit one.
        WholeCase{"HexSixteenBits", Value(" &hFFFF "), -1, kOk, -1, kOk},
        WholeCase{"HexPastSixteenBits", Value("&H10000"), 0, vberr::kOverflow, 65536, kOk},
        WholeCase{"HexThirtyTwoBits", Value("&HFFFFFFFF"), -1, kOk, -1, kOk},
        WholeCase{"HexTooLong", Value("&H100000000"), 0, vberr::kOverflow, 0, vberr::kOverflow},
        WholeCase{"HexBadDigit", Value("&H1G"), 0, vberr::kTypeMismatch, 0,
                  vberr::kTypeMismatch},
        WholeCase{"Int16RoundsOver", Value(32767.5), 0, vberr::kOverflow, 32768, kOk},
        WholeCase{"Int32Over", Value(2147483648LL), 0, vberr::kOverflow, 0, vberr::kOverflow},
        WholeCase{"Int32Min", Value(-2147483648LL), 0, vberr::kOverflow, -2147483648LL, kOk},
        WholeCase{"Date", Value(Date{1900, 1, 1, 18, 0, 0}), 3, kOk, 3, kOk},
        WholeCase{"EmptyText", Value(""), 0, vberr::kTypeMismatch, 0, vberr::kTypeMismatch},
        WholeCase{"Word", Value("abc"), 0, vberr::kTypeMismatch, 0, vberr::kTypeMismatch},
        WholeCase{"Grouped", Value("1,000"), 0, vberr::kTypeMismatch, 0, vberr::kTypeMismatch},
        WholeCase{"HugeText", Value(std::string(400, '9')), 0, vberr::kOverflow, 0,
                  vberr::kOverflow},
        WholeCase{"Bytes", Value::bytes("1"), 0, vberr::kTypeMismatch, 0, vberr::kTypeMismatch}),
    [](const auto& info) { return info.param.name; });

// The page's error report shows the description as it is.
TEST(Value, FailuresCarryTheRunTimeDescriptions) {
  // Each row fails toInt16 in a different way; 40000, for example, is a valid number but lies
  // above 32767.
  const struct {
    Value value;
    long number;
    const char* description;
  } cases[] = {{Value("abc"), vberr::kTypeMismatch, "Type mismatch"},
               {Value(40000), vberr::kOverflow, "Overflow"},
               {Value::null(), vberr::kInvalidNull, "Invalid use of Null"}};
  // The exception is caught by hand because errorNumber yields the number alone, and the
  // description has to be checked too.
  for (const auto& c : cases) {
    try {
      (void)c.value.toInt16();
      // Reached only if toInt16 returned normally; without this line a missing exception would let
      // the row pass unnoticed.
      ADD_FAILURE() << c.description;
    } catch (const VbError& e) {
      EXPECT_EQ(e.number(), c.number);
      // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
      EXPECT_STREQ(e.what(), c.description);
    }
  }
}

// 9007199254740993 is 2^53 + 1. Going through a double would turn it into 9007199254740992, so
// both the integer and the text must be read as whole numbers.
TEST(Value, Int64KeepsLargeKeysExact) {
  EXPECT_EQ(Value(9007199254740993LL).toInt64(), 9007199254740993LL);
  EXPECT_EQ(Value("9007199254740993").toInt64(), 9007199254740993LL);
  // The lowest value has no positive counterpart in 64 bits, so reading the digits first and
  // negating afterwards would overflow.
  EXPECT_EQ(Value("-9223372036854775808").toInt64(), std::numeric_limits<long long>::min());
  EXPECT_EQ(errorNumber([] { (void)Value(1e19).toInt64(); }), vberr::kOverflow);
  // Every ordered comparison with NaN is false, so a range check written as "too small or too
  // large" would let it through; it has to be caught and reported as overflow.
  EXPECT_EQ(errorNumber([] { (void)Value(std::nan("")).toInt64(); }), vberr::kOverflow);
}

TEST(Value, ToDouble) {
  EXPECT_EQ(Value().toDouble(), 0);
  EXPECT_EQ(Value(true).toDouble(), -1);
  EXPECT_EQ(Value(" -1.5e2 ").toDouble(), -150);
  EXPECT_EQ(Value(".5").toDouble(), 0.5);
  EXPECT_EQ(Value("5.").toDouble(), 5);
  // Too small for a double, so it becomes 0 without an error, whereas the too large 1e400 below is
  // an overflow.
  EXPECT_EQ(Value("1e-400").toDouble(), 0);
  EXPECT_EQ(Value(Date{2004, 3, 7, 6, 0, 0}).toDouble(), 38053.25);
  EXPECT_EQ(errorNumber([] { (void)Value::null().toDouble(); }), vberr::kInvalidNull);
  EXPECT_EQ(errorNumber([] { (void)Value("1e400").toDouble(); }), vberr::kOverflow);
  // The whole text must be a number. A valid start is not enough, nor is an exponent mark without
  // digits or a point standing alone.
  EXPECT_EQ(errorNumber([] { (void)Value("12abc").toDouble(); }), vberr::kTypeMismatch);
  EXPECT_EQ(errorNumber([] { (void)Value(".").toDouble(); }), vberr::kTypeMismatch);
  EXPECT_EQ(errorNumber([] { (void)Value("1e").toDouble(); }), vberr::kTypeMismatch);
}

// The number of significant digits decides the width: up to four are read as 16 bits, up to eight
// as 32. FFFF is therefore -1, 10000 is 65536, and nine digits overflow. The prefix without a
// valid digit after it is a type mismatch, not zero.
TEST(Value, HexTextsReadAsTheirTwosComplement) {
  EXPECT_EQ(Value("&H10").toDouble(), 16);
  EXPECT_EQ(Value("&hFFFF").toInt16(), -1);
  EXPECT_EQ(Value("&H10000").toInt32(), 65536);
  EXPECT_EQ(Value("&HFFFFFFFF").toInt32(), -1);
  EXPECT_EQ(errorNumber([] { (void)Value("&H100000000").toInt32(); }), vberr::kOverflow);
  EXPECT_EQ(errorNumber([] { (void)Value("&H").toInt32(); }), vberr::kTypeMismatch);
  EXPECT_EQ(errorNumber([] { (void)Value("&HG").toInt32(); }), vberr::kTypeMismatch);
}

// A text may be the word True or False in any case, with blanks around it, or a number, where
// non-zero means true. Other words such as "yes" are refused, not taken as false.
TEST(Value, ToBool) {
  EXPECT_FALSE(Value().toBool());
  EXPECT_TRUE(Value(-1).toBool());
  EXPECT_FALSE(Value(0.0).toBool());
  EXPECT_TRUE(Value("True").toBool());
  EXPECT_FALSE(Value(" FALSE ").toBool());
  EXPECT_TRUE(Value("2").toBool());
  EXPECT_EQ(errorNumber([] { (void)Value("yes").toBool(); }), vberr::kTypeMismatch);
  EXPECT_EQ(errorNumber([] { (void)Value::null().toBool(); }), vberr::kInvalidNull);
}

// Numbers are taken as serials, so 38053.25 is six in the morning of 2004-3-7. The failures
// differ: a text that names no real day is a type mismatch, a serial far past year 9999 is an
// overflow, and Null keeps its own error.
TEST(Value, ToDate) {
  EXPECT_EQ(Value("2004-3-7 9:05").toDate(), (Date{2004, 3, 7, 9, 5, 0}));
  EXPECT_EQ(Value(38053.25).toDate(), (Date{2004, 3, 7, 6, 0, 0}));
  EXPECT_EQ(Value(38053).toDate(), (Date{2004, 3, 7}));
  // Empty converts to the default Date, which is midnight on the base date, serial 0.
  EXPECT_EQ(Value().toDate(), Date{});
  EXPECT_EQ(Value("2004-03-07 09:05:00").toDate(), (Date{2004, 3, 7, 9, 5, 0}));
  EXPECT_EQ(Value("2004/3/7 9:05").toDate(), (Date{2004, 3, 7, 9, 5, 0}));
  EXPECT_EQ(Value("9:05:00").toDate(), (Date{1899, 12, 30, 9, 5, 0}));
  EXPECT_EQ(Value(Date{2004, 3, 7}).toDate(), (Date{2004, 3, 7}));
  EXPECT_EQ(errorNumber([] { (void)Value("2004-2-30").toDate(); }), vberr::kTypeMismatch);
  EXPECT_EQ(errorNumber([] { (void)Value::null().toDate(); }), vberr::kInvalidNull);
  EXPECT_EQ(errorNumber([] { (void)Value(1e10).toDate(); }), vberr::kOverflow);
}

TEST(Value, DirectAccess) {
  EXPECT_EQ(Value("abc").text(), "abc");
  EXPECT_EQ(Value::bytes("xy").rawBytes(), "xy");
}

struct EqualsCase {
  std::string name;
  Value a, b;
  bool equal;
};
class ValueLooseEquals : public ::testing::TestWithParam<EqualsCase> {};

// Both orders are compared, since the two operands may have different kinds and a rule handled for
// one order could be missed for the other.
TEST_P(ValueLooseEquals, ComparesAsPagesDo) {
  const EqualsCase& c = GetParam();
  EXPECT_EQ(c.a.looseEquals(c.b), c.equal);
  EXPECT_EQ(c.b.looseEquals(c.a), c.equal) << "symmetric";
}

// Null equals nothing, not even another Null. A text that cannot be read as a number or date makes
// the pair unequal instead of raising an error. BigIntText would come out equal if both sides went
// through doubles, as 9007199254740993 rounds to 9007199254740992. Two texts are compared
// character by character, so a leading blank matters there, though " 1.0 " still equals the number
// 1. Arrays are never equal, even with no cells.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ValueLooseEquals,
    ::testing::Values(EqualsCase{"EmptyEmpty", Value(), Value(), true},
                      EqualsCase{"EmptyEmptyText", Value(), Value(""), true},
                      EqualsCase{"EmptyZero", Value(), Value(0), true},
                      EqualsCase{"EmptyZeroDouble", Value(), Value(0.0), true},
                      EqualsCase{"EmptyOne", Value(), Value(1), false},
                      EqualsCase{"EmptyText", Value(), Value("0"), false},
                      EqualsCase{"NullNull", Value::null(), Value::null(), false},
                      EqualsCase{"NullEmptyText", Value::null(), Value(""), false},
                      EqualsCase{"IntDouble", Value(2), Value(2.0), true},
                      EqualsCase{"TrueMinusOne", Value(true), Value(-1), true},
                      EqualsCase{"IntNumericText", Value(1), Value(" 1.0 "), true},
                      EqualsCase{"BigIntText", Value(9007199254740993LL),
                                 Value("9007199254740992"), false},
                      EqualsCase{"IntWord", Value(1), Value("one"), false},
                      EqualsCase{"ZeroEmptyText", Value(0), Value(""), false},
                      EqualsCase{"IntHexText", Value(31), Value("&H1F"), true},
                      EqualsCase{"TextCase", Value("abc"), Value("ABC"), false},
                      EqualsCase{"TextSame", Value("abc"), Value("abc"), true},
                      EqualsCase{"TextBlanks", Value("1"), Value(" 1"), false},
                      EqualsCase{"DateDate", Value(Date{2004, 3, 7}), Value(Date{2004, 3, 7}), true},
                      EqualsCase{"DateSerial", Value(Date{2004, 3, 7}), Value(38053), true},
                      EqualsCase{"DateText", Value(Date{2004, 3, 7}), Value("2004-03-07"), true},
                      EqualsCase{"DateWord", Value(Date{2004, 3, 7}), Value("today"), false},
                      EqualsCase{"Array", Value(Array::oneD(0)), Value(Array::oneD(0)), false}),
    [](const auto& info) { return info.param.name; });

// twoD takes sizes and not highest indexes, so 2 by 3 gives six cells, and (1, 2) is the last of
// them, at offset 5.
TEST(Array, CellsAreAddressedByIndexAndChecked) {
  Array a = Array::twoD(2, 3);
  a.at(1, 2) = Value("x");
  EXPECT_EQ(a.cells.size(), 6u);
  EXPECT_EQ(a.cells[5].toText(), "x");
  // Each index must be held against its own bound. A check of the flat offset alone could let one
  // of these two calls through: (0, 3) is 0 * 3 + 3 = 3 counted row by row, and (2, 0) is 2
  // counted column by column, both below 6.
  EXPECT_EQ(errorNumber([&] { (void)a.at(2, 0); }), vberr::kSubscript);
  EXPECT_EQ(errorNumber([&] { (void)a.at(0, 3); }), vberr::kSubscript);
  Array b = Array::oneD(2);
  b.at(1) = Value(5);
  EXPECT_EQ(b.at(1).toInt32(), 5);
  EXPECT_EQ(errorNumber([&] { (void)b.at(2); }), vberr::kSubscript);
}

// Writing through the copy must leave the original alone; if the two shared their cells, both
// would read "changed".
TEST(Array, ACopyOfAValueKeepsItsOwnCells) {
  Value original(Array::oneD(1));
  original.array().at(0) = Value("first");
  Value copy = original;
  copy.array().at(0) = Value("changed");
  EXPECT_EQ(original.array().at(0).toText(), "first");
  EXPECT_EQ(copy.array().at(0).toText(), "changed");
}

TEST(Names, CompareWithoutAsciiCase) {
  EXPECT_TRUE(iequals("UserName", "USERNAME"));
  EXPECT_FALSE(iequals("UserName", "UserNam"));
  EXPECT_FALSE(iequals("中", "文"));
  // Case folding touches ASCII letters alone, so the bytes of a multi-byte character must come
  // through unchanged.
  EXPECT_EQ(toLowerAscii("AbC中"), "abc中");
  EXPECT_EQ(toUpperAscii("aBc中"), "ABC中");
  std::map<std::string, int, ILess> m{{"Images/L_Delete.GIF", 1}};
  EXPECT_EQ(m.count("images/l_delete.gif"), 1u);
  // Looking up a string_view compiles only because ILess is a transparent comparator; std::map
  // would otherwise need a std::string key, and a view does not convert to one implicitly.
  EXPECT_EQ(m.count(std::string_view("IMAGES/L_DELETE.GIF")), 1u);
  EXPECT_TRUE(ILess{}("abc", "ABD"));
  // Names that differ only in case must not be less than each other in either direction; that is
  // what makes the map treat them as one key.
  EXPECT_FALSE(ILess{}("ABC", "abc"));
  // A name that is a prefix of another sorts first.
  EXPECT_TRUE(ILess{}("ab", "ABC"));
}

}  // namespace
}  // namespace lumora
