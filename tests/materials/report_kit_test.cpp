// The reports' shared pieces: the amount and plain forms of stored values,
// the strict reading of a posted date, the range text, the bill-number link
// and the print link.
#include <gmock/gmock.h>

#include "materials/bill_kinds.h"
#include "materials/report_kit.h"
#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using ::testing::HasSubstr;
using testkit::PrintTo;

// Checks the reports' text helpers by calling them directly, with no page request and no database.
// Stored values and posted dates come from two tables; each row runs as its own parameterized
// test, named after the row, which compares the helper's result with the row's expected one. The
// link, print link and date key tests compare fixed pieces of markup and text. Nothing is shared
// between tests, so a row can be added without touching the others.
struct FormCase {
  const char* name;
  Value stored;
  const char* amount;
  const char* plain;
};

// Empty and Null read as zero in the amount form but as no text in the plain form, so only the
// plain form tells a missing value from a stored 0. The amount form rounds to two decimals,
// 1234567.891 to 1,234,567.89, while the plain form keeps them all.
const FormCase kForms[] = {
    {"Zero", 0, "0.00", "0"},
    {"Half", 1234.5, "1,234.50", "1234.5"},
    {"NegativeHalf", -0.5, "-0.50", "-0.5"},
    {"Millions", 1234567.891, "1,234,567.89", "1234567.891"},
    {"Whole", 12, "12.00", "12"},
    {"Empty", Value(), "0.00", ""},
    {"Null", Value::null(), "0.00", ""},
    {"NumericText", "12.5", "12.50", "12.5"},
};

class Forms : public ::testing::TestWithParam<FormCase> {};

TEST_P(Forms, AmountAndPlain) {
  EXPECT_EQ(amountText(GetParam().stored), GetParam().amount);
  EXPECT_EQ(plainText(GetParam().stored), GetParam().plain);
}

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, Forms, ::testing::ValuesIn(kForms),
                         [](const auto& info) { return std::string(info.param.name); });

struct DateCase {
  const char* name;
  const char* month;
  const char* day;
  const char* year;
  // nullopt marks parts that must be refused with a type mismatch.
  std::optional<Date> date;
};

// Blanks and leading zeros are accepted, but a two-digit year is refused and not widened to a
// century. 29 February passes for 2024 and fails for 2023, so an impossible day does not roll over
// into March.
const DateCase kDates[] = {
    {"Plain", "3", "7", "2024", Date{2024, 3, 7}},
    {"BlanksAround", " 3 ", " 7 ", " 2024 ", Date{2024, 3, 7}},
    {"NoLeapDay", "2", "29", "2023", std::nullopt},
    {"LeapDay", "2", "29", "2024", Date{2024, 2, 29}},
    {"ThirteenthMonth", "13", "5", "2024", std::nullopt},
    {"TwoDigitYear", "3", "7", "24", std::nullopt},
    {"Letters", "a", "b", "c", std::nullopt},
    {"Empty", "", "", "", std::nullopt},
    {"LeadingZeros", "03", "07", "2024", Date{2024, 3, 7}},
    {"Fraction", "3.5", "7", "2024", std::nullopt},
};

class Dates : public ::testing::TestWithParam<DateCase> {};

TEST_P(Dates, ReadStrictly) {
  const DateCase& c = GetParam();
  if (c.date) {
    // requestDate takes the year first, while the table lists month, day, year.
    EXPECT_EQ(requestDate(Value(c.year), Value(c.month), Value(c.day)), *c.date);
  } else {
    try {
      requestDate(Value(c.year), Value(c.month), Value(c.day));
      // Reached only when requestDate returns; ADD_FAILURE records the failure without throwing,
      // so the catch below does not swallow it.
      ADD_FAILURE() << "read as a date";
    } catch (const VbError& e) {
      EXPECT_EQ(e.number(), vberr::kTypeMismatch);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Dates, ::testing::ValuesIn(kDates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReportKit, TheBillNumberLinkOpensTheBillDisplay) {
  // The text \x26 is the script's escape for &, and &#39; is the attribute's form of the script's
  // quote.
  EXPECT_EQ(billDisplayLink(kStockIn, "17"),
            "<a href=\"#\" onclick=\"window.open(&#39;MaterialOrderDis.asp?OrderCode=17\\x26target=in\\x26source=display"
            "&#39;,&#39;&#39;,&#39;resizable=yes,top=100,left=120, width=600, height=350, scrollbars=yes,"
            " toolbar=no&#39;); return false;\">R17</a>");
  // A number that is no number is encoded for the address, the script and the attribute.
  EXPECT_THAT(billDisplayLink(kTransfer, "4'&\"<", "&nbsp;", "(c)"),
              HasSubstr("OrderCode=4%27%26%22%3C\\x26target=trans"));
  // In the label the same number is escaped for markup only, so its apostrophe stays as it is.
  EXPECT_THAT(billDisplayLink(kTransfer, "4'&\"<", "&nbsp;", "(c)"), HasSubstr(">&nbsp;Z4'&amp;&quot;&lt;(c)&nbsp;</a>"));
}

TEST(ReportKit, ThePrintLinkAndItsHandlers) {
  EXPECT_THAT(printLink(), HasSubstr("<div align=\"right\"><a id=\"C\" name=\"C\""));
  EXPECT_THAT(printLink(), HasSubstr("】</font></a>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</div>"));
  EXPECT_THAT(printLink("center", 0), HasSubstr("】</font></a></div>"));
  EXPECT_THAT(printScript({"C", "TrFooter"}), HasSubstr("hideWhilePrinting([\"C\", \"TrFooter\"]);"));
}

TEST(ReportKit, TheShortDateOfADateKey) {
  EXPECT_EQ(shortDate(Value(Date{2024, 3, 7})), "2024-3-7");
  EXPECT_THROW(shortDate(Value::null()), VbError);
}

}  // namespace
}  // namespace lumora::materials
