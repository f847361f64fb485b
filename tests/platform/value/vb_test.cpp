// The run-time functions: numeric tests, rounding, date arithmetic and the
// date and number texts.
#include "platform/value/vb.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tests/support/vb_error.h"
#include "testkit/cases.h"

namespace lumora::vb {
namespace {

using testsupport::errorNumber;

// Pins the run-time functions that work on values, dates and doubles: numeric and date tests,
// rounding, hex, date arithmetic and text formatting. Tables drive the suites for adding,
// differences, grouped numbers and double texts, while plain tests hold the short lists and the
// error numbers. Two rounding rules live side by side and must not be merged: round sends halves
// to the even digit, and formatNumber sends them away from zero.
TEST(IsNumeric, AcceptsDecimalTextsAndNumbers) {
  for (const char* text : {"0", " 12 ", "-3", "+3", "1.5", ".5", "5.", "1e3", "1E-3", "-2.5e+2",
                           "&H1F", " &hff ", "&HFFFFFFFF"})
    EXPECT_TRUE(isNumeric(Value(text))) << text;
  // Being well formed is not enough: 1e400 exceeds the range of a double and &H100000000 exceeds
  // 32 bits, so neither is numeric. Full-width digits, grouping commas and a signed hex text are
  // refused as well.
  for (const char* text : {"", " ", "abc", "1,000", "1.2.3", "1e", "e3", ".", "+", "12abc", "1e400",
                           "&H", "&HG", "-&H1", "&H100000000", "１２"})
    EXPECT_FALSE(isNumeric(Value(text))) << text;
  EXPECT_TRUE(isNumeric(Value()));
  EXPECT_TRUE(isNumeric(Value(true)));
  EXPECT_TRUE(isNumeric(Value(2.5)));
  EXPECT_FALSE(isNumeric(Value::null()));
  // A Date is refused although it converts to a double through its serial.
  EXPECT_FALSE(isNumeric(Value(Date{2004, 3, 7})));
}

TEST(IsDate, AcceptsDatesAndDateTexts) {
  EXPECT_TRUE(isDate(Value(Date{2004, 3, 7})));
  EXPECT_TRUE(isDate(Value("2005/3/7")));
  EXPECT_FALSE(isDate(Value("2005-2-30")));
  // A number is not a date here, even though toDate would accept 38053 as a serial; the same goes
  // for Empty, which toDate turns into the base date.
  EXPECT_FALSE(isDate(Value(38053)));
  EXPECT_FALSE(isDate(Value()));
}

TEST(Round, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(roundHalfEven(2.5), 2);
  EXPECT_EQ(roundHalfEven(3.5), 4);
  EXPECT_EQ(roundHalfEven(-2.5), -2);
  EXPECT_EQ(roundHalfEven(-3.5), -4);
  EXPECT_EQ(roundHalfEven(2.4999), 2);
  // The result may be negative zero, which compares equal to 0.
  EXPECT_EQ(roundHalfEven(-0.4), 0);
  EXPECT_EQ(round(1.2345, 2), 1.23);
  // 0.125 and 0.375 are exact in binary, so these are true halves: 12.5 goes to 12 and 37.5 goes
  // to 38.
  EXPECT_EQ(round(0.125, 2), 0.12);
  EXPECT_EQ(round(0.375, 2), 0.38);
  EXPECT_EQ(round(1234.5, 0), 1234);
  // Scaling by 10^20 would give 1e320, past the largest double, so such a value must come back
  // unchanged and not as infinity.
  EXPECT_EQ(round(1e300, 20), 1e300);
  EXPECT_EQ(errorNumber([] { (void)round(1, -1); }), vberr::kInvalidCall);
}

// Negative numbers are shown as their 32-bit two's complement, so -1 is 2^32 - 1, or FFFFFFFF. The
// lowest number allowed is -2147483648, and one below it overflows.
TEST(Hex, UpperCaseWithoutLeadingZeros) {
  EXPECT_EQ(hex(0), "0");
  EXPECT_EQ(hex(255), "FF");
  EXPECT_EQ(hex(514654), "7DA5E");
  EXPECT_EQ(hex(-1), "FFFFFFFF");
  EXPECT_EQ(hex(-2147483648LL), "80000000");
  EXPECT_EQ(hex(-19691969), "FED3863F");
  EXPECT_EQ(errorNumber([] { (void)hex(-2147483649LL); }), vberr::kOverflow);
}

struct AddCase {
  std::string name, interval;
  long long n;
  Date from, to;
};
using lumora::testkit::PrintTo;  // a failing case reports its name
class DateAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(DateAdd, AddsIntervals) {
  const AddCase& c = GetParam();
  EXPECT_EQ(dateAdd(c.interval, c.n, c.from), c.to);
}

// Month, quarter and year steps keep the day where they can and otherwise take the last day of the
// target month, so 31 January plus one month is 29 February in 2024. "m" is months and "n" is
// minutes. BeforeBaseDate shows why times cannot be added to a serial: 0 - 1.25 would read as six
// in the morning of the 29th, but 30 hours back is 18:00 on the 28th.
INSTANTIATE_TEST_SUITE_P(
    Intervals, DateAdd,
    ::testing::Values(
        AddCase{"MonthClampsToLeapEnd", "m", 1, {2024, 1, 31}, {2024, 2, 29}},
        AddCase{"MonthClamps", "m", 1, {2023, 1, 31}, {2023, 2, 28}},
        AddCase{"MonthBack", "m", -1, {2024, 3, 31, 8, 0, 0}, {2024, 2, 29, 8, 0, 0}},
        AddCase{"MonthOverYear", "m", 13, {2024, 12, 15}, {2026, 1, 15}},
        AddCase{"YearFromLeapDay", "yyyy", 1, {2024, 2, 29}, {2025, 2, 28}},
        AddCase{"Quarter", "q", 1, {2024, 11, 30}, {2025, 2, 28}},
        AddCase{"DayOverMonth", "d", 1, {2024, 2, 29, 23, 0, 0}, {2024, 3, 1, 23, 0, 0}},
        AddCase{"WeekAgo", "d", -7, {2004, 3, 7}, {2004, 2, 29}},
        AddCase{"WeekAgoOverLeapDay", "d", -7, {2024, 3, 5}, {2024, 2, 27}},
        AddCase{"Weeks", "ww", 2, {2004, 3, 7}, {2004, 3, 21}},
        AddCase{"HoursOverMidnight", "h", 3, {2004, 3, 7, 22, 30, 0}, {2004, 3, 8, 1, 30, 0}},
        AddCase{"MinutesBack", "n", -31, {2004, 3, 7, 0, 30, 0}, {2004, 3, 6, 23, 59, 0}},
        AddCase{"Seconds", "s", 86400, {2004, 3, 7, 9, 5, 3}, {2004, 3, 8, 9, 5, 3}},
        AddCase{"BeforeBaseDate", "h", -30, {1899, 12, 30, 0, 0, 0}, {1899, 12, 28, 18, 0, 0}},
        AddCase{"IntervalCase", "D", 1, {2004, 3, 7}, {2004, 3, 8}}),
    [](const auto& info) { return info.param.name; });

TEST(DateAddFailures, UnknownIntervalAndOutOfRange) {
  EXPECT_EQ(errorNumber([] { (void)dateAdd("x", 1, Date{2004, 3, 7}); }), vberr::kInvalidCall);
  // 2004 + 8000 is year 10004, past the last supported year.
  EXPECT_EQ(errorNumber([] { (void)dateAdd("yyyy", 8000, Date{2004, 3, 7}); }),
            vberr::kInvalidCall);
  // 2^62 fits the parameter but is far more seconds than the calendar holds, so the count must be
  // rejected without overflowing on the way.
  EXPECT_EQ(errorNumber([] { (void)dateAdd("s", 1LL << 62, Date{2004, 3, 7}); }),
            vberr::kInvalidCall);
}

// The difference runs from a to b: it is positive when b is later.
struct DiffCase {
  std::string name, interval;
  Date a, b;
  long long diff;
};
class DateDiff : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DateDiff, CountsBoundariesCrossed) {
  const DiffCase& c = GetParam();
  EXPECT_EQ(dateDiff(c.interval, c.a, c.b), c.diff);
}

// What counts is the boundaries passed, not the time elapsed: 23:59:30 to 0:00:10 is 40 seconds
// but one minute. "ww" counts the Sundays reached, while "w" counts full spans of seven days, so
// 13 days give 1. HoursBeforeBase must not subtract serials: those are about -1.958 and 0.042, two
// days apart, though only two hours have passed.
INSTANTIATE_TEST_SUITE_P(
    Intervals, DateDiff,
    ::testing::Values(
        DiffCase{"YearBoundary", "yyyy", {2004, 12, 31}, {2005, 1, 1}, 1},
        DiffCase{"MonthBoundary", "m", {2004, 1, 31}, {2004, 2, 1}, 1},
        DiffCase{"MonthsBack", "m", {2005, 3, 1}, {2004, 12, 31}, -3},
        DiffCase{"DaysIgnoreTime", "d", {2004, 3, 7, 23, 59, 0}, {2004, 3, 8, 0, 1, 0}, 1},
        DiffCase{"DaysNegative", "d", {2004, 3, 8}, {2004, 3, 1}, -7},
        DiffCase{"HourBoundary", "h", {2004, 3, 7, 9, 59, 59}, {2004, 3, 7, 10, 0, 0}, 1},
        DiffCase{"MinuteBoundary", "n", {2004, 3, 7, 9, 0, 59}, {2004, 3, 7, 9, 1, 0}, 1},
        // A stamp of 10:00:00 is one minute old until 10:01:59.
        DiffCase{"MinutesDropSeconds", "n", {2024, 3, 5, 10, 0, 0}, {2024, 3, 5, 10, 1, 59}, 1},
        DiffCase{"MinutesNextBoundary", "n", {2024, 3, 5, 10, 0, 0}, {2024, 3, 5, 10, 2, 0}, 2},
        DiffCase{"MinutesOverMidnight", "n", {2024, 3, 5, 23, 59, 30}, {2024, 3, 6, 0, 0, 10}, 1},
        DiffCase{"MonthsOverYears", "m", {2003, 11, 30}, {2005, 2, 1}, 15},
        DiffCase{"Seconds", "s", {2004, 3, 7}, {2004, 3, 8}, 86400},
        DiffCase{"HoursBeforeBase", "h", {1899, 12, 29, 23, 0, 0}, {1899, 12, 30, 1, 0, 0}, 2},
        // Saturday to Sunday crosses a week; Sunday to Saturday does not.
        DiffCase{"WeekSaturdaySunday", "ww", {2004, 3, 6}, {2004, 3, 7}, 1},
        DiffCase{"WeekSundaySaturday", "ww", {2004, 3, 7}, {2004, 3, 13}, 0},
        DiffCase{"WeekBack", "ww", {2004, 3, 14}, {2004, 3, 6}, -2},
        DiffCase{"WholeWeeks", "w", {2004, 3, 7}, {2004, 3, 20}, 1},
        DiffCase{"Quarter", "q", {2004, 3, 31}, {2004, 4, 1}, 1}),
    [](const auto& info) { return info.param.name; });

TEST(Weekday, SundayIsOne) {
  EXPECT_EQ(weekday(Date{2004, 3, 7}), 1);   // a Sunday
  EXPECT_EQ(weekday(Date{2026, 1, 5}), 2);   // a Monday
  EXPECT_EQ(weekday(Date{1899, 12, 30}), 7);  // a Saturday
  // This is day number -5. The C++ remainder keeps the sign, so -5 % 7 is -5 and has to be brought
  // back into the range 1 to 7.
  EXPECT_EQ(weekday(Date{1899, 12, 25}), 2);  // a Monday before the base date
  EXPECT_EQ(weekdayNameZh(1), "星期日");
  EXPECT_EQ(weekdayNameZh(2), "星期一");
  EXPECT_EQ(weekdayNameZh(7), "星期六");
  EXPECT_EQ(errorNumber([] { (void)weekdayNameZh(0); }), vberr::kInvalidCall);
}

// formatGeneral leaves out the time at midnight and leaves out the date on the base date. The flag
// of formatDateZh turns on zero padding for month and day. formatStampShort cuts the seconds off
// without rounding, so 9:07:30 stays 9:07.
TEST(DateTexts, TheShownForms) {
  const Date sunday{2004, 3, 7, 9, 5, 0};
  EXPECT_EQ(formatDateYMD(sunday), "2004-3-7");
  EXPECT_EQ(formatGeneral(sunday), "2004-3-7 9:05:00");
  EXPECT_EQ(formatGeneral(Date{2004, 3, 7}), "2004-3-7");
  EXPECT_EQ(formatGeneral(Date{2004, 11, 17, 23, 59, 9}), "2004-11-17 23:59:09");
  EXPECT_EQ(formatGeneral(Date{1899, 12, 30, 9, 5, 0}), "9:05:00");
  EXPECT_EQ(formatDateZh(Date{2026, 1, 5}, false), "2026年1月5日");
  EXPECT_EQ(formatDateZh(Date{2005, 3, 8}, true), "2005年03月08日");
  EXPECT_EQ(formatStampShort(Date{2004, 8, 1, 9, 8, 0}, Colon::FullWidth), "2004-8-1 9：08");
  EXPECT_EQ(formatStampShort(Date{2026, 3, 5, 9, 7, 30}, Colon::Ascii), "2026-3-5 9:07");
  EXPECT_EQ(formatStyle20(sunday), "2004-03-07 09:05:00");
}

struct NumberCase {
  std::string name;
  double x;
  int decimals;
  std::string text;
};
class FormatNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FormatNumber, GroupsAndRounds) {
  const NumberCase& c = GetParam();
  EXPECT_EQ(formatNumber(c.x, c.decimals), c.text);
}

// Rounding works on the decimal digits: 2.675 is stored slightly below its written value, yet must
// give 2.68. It also comes before grouping and before the sign is written, so 999.995 gains a
// comma as 1,000.00 and -0.001 loses its minus. Large is beyond 64-bit integers, so the digits
// cannot be taken from a long long.
INSTANTIATE_TEST_SUITE_P(
    Numbers, FormatNumber,
    ::testing::Values(NumberCase{"Grouped", 1234.5, 2, "1,234.50"},
                      NumberCase{"Zero", 0, 2, "0.00"},
                      NumberCase{"NegativeFraction", -0.5, 2, "-0.50"},
                      NumberCase{"NegativeGrouped", -1234.5, 2, "-1,234.50"},
                      NumberCase{"Millions", -1234567.891, 2, "-1,234,567.89"},
                      NumberCase{"HalfAwayFromZero", 0.125, 2, "0.13"},
                      NumberCase{"DecimalHalf", 2.675, 2, "2.68"},
                      NumberCase{"CarryIntoGroup", 999.995, 2, "1,000.00"},
                      NumberCase{"NoDecimals", 2.5, 0, "3"},
                      NumberCase{"NoDecimalsGrouped", 1234567, 0, "1,234,567"},
                      NumberCase{"RoundsToZero", -0.001, 2, "0.00"},
                      NumberCase{"SmallRoundsUp", 0.005, 2, "0.01"},
                      NumberCase{"Tiny", 1e-20, 2, "0.00"},
                      NumberCase{"Large", 1e20, 2, "100,000,000,000,000,000,000.00"},
                      NumberCase{"ManyDecimals", 1.5, 4, "1.5000"}),
    [](const auto& info) { return info.param.name; });

struct DoubleCase {
  std::string name;
  double x;
  std::string text;
};
class DoubleText : public ::testing::TestWithParam<DoubleCase> {};

TEST_P(DoubleText, FifteenSignificantDigits) {
  EXPECT_EQ(doubleText(GetParam().x), GetParam().text);
}

// The value is first rounded to fifteen significant digits and the form chosen afterwards:
// 999999999999999.9 rounds up to 1E+15, while 999999999999999 stays plain. Below one, the places
// after the point decide: 1.5e-7 needs eight and is plain, but 1 / 30 needs one zero plus fifteen
// digits, which makes sixteen and forces the exponent. Rounding also hides binary noise, so 0.1 +
// 0.2 reads 0.3.
INSTANTIATE_TEST_SUITE_P(
    Doubles, DoubleText,
    ::testing::Values(DoubleCase{"Whole", 3, "3"}, DoubleCase{"Half", -2.5, "-2.5"},
                      DoubleCase{"Tenth", 0.1, "0.1"}, DoubleCase{"Third", 1.0 / 3, "0.333333333333333"},
                      DoubleCase{"SumOfTenths", 0.1 + 0.2, "0.3"},
                      DoubleCase{"FifteenDigits", 123456789012345, "123456789012345"},
                      DoubleCase{"SixteenDigits", 1234567890123456, "1.23456789012346E+15"},
                      DoubleCase{"Large", 1e15, "1E+15"}, DoubleCase{"Small", 0.0001, "0.0001"},
                      DoubleCase{"LargestPlain", 999999999999999, "999999999999999"},
                      DoubleCase{"LargeFraction", 1.5e20, "1.5E+20"},
                      DoubleCase{"NegativeLarge", -1e15, "-1E+15"},
                      DoubleCase{"ThreeExponentDigits", 1e100, "1E+100"},
                      DoubleCase{"SmallFraction", 1.5e-7, "0.00000015"},
                      DoubleCase{"NegativeSmall", -1.5e-20, "-1.5E-20"},
                      // Plain while the digits fit 15 places after the point.
                      DoubleCase{"Smaller", 0.00001, "0.00001"},
                      DoubleCase{"FifteenPlaces", 1e-15, "0.000000000000001"},
                      DoubleCase{"SixteenPlaces", 1e-16, "1E-16"},
                      DoubleCase{"Thirtieth", 1.0 / 30, "3.33333333333333E-02"},
                      DoubleCase{"NearlyTwoHundredths", 0.0199999997764826, "1.99999997764826E-02"},
                      DoubleCase{"RoundsToTheExponentForm", 999999999999999.9, "1E+15"},
                      DoubleCase{"NegativeZero", -0.0, "0"}),
    [](const auto& info) { return info.param.name; });

// The digest product of the shared function library: "abc" padded to 30
// characters with character 21, each code c at position i multiplying by
// 30 + i * c.
TEST(DoubleText, TheDigestProductOfAbc) {
  std::u32string text = U"abc";
  text.resize(30, U'\x15');
  double product = 1;
  // Positions count from 1 while the string counts from 0, hence i - 1. The first factors are 30 +
  // 1 * 97 = 127, 30 + 2 * 98 = 226 and 30 + 3 * 99 = 327; the padding then gives 30 + 4 * 21 =
  // 114 and so on up to 660.
  for (int i = 1; i <= 30; ++i) product *= 30 + i * gb2312Code(text[i - 1]);
  // The product is far beyond 2^53 and is rounded as it grows, so the text depends on double
  // arithmetic as well as on the fifteen-digit format.
  EXPECT_EQ(doubleText(product), "3.64504598406193E+75");
}

}  // namespace
}  // namespace lumora::vb
