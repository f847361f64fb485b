// Bill dates: the strict month/day/year reading of typed and stored dates,
// and the filling of stored lines' keys and checkers.
#include "runtime/calendar/bill_dates.h"

#include <gmock/gmock.h>

#include "runtime/setup/install.h"
#include "testkit/cases.h"
#include "testkit/page_test.h"

namespace lumora {
namespace {

using lumora::testkit::PrintTo;

// A date of nullopt marks text that must be refused rather than corrected to a nearby date.
struct DateCase {
  std::string name, text;
  std::optional<Date> date;
};

class BillDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(BillDates, ReadMonthDayYearStrictly) {
  const DateCase& c = GetParam();
  EXPECT_EQ(runtime::readBillDate(c.text), c.date);
}

// The first part is the month, so "13/5/2024" and "2024/3/7" are refused instead of being tried in
// another order. Blanks around a part and leading zeros are accepted, but a sign, a fraction or a
// two-digit year is not.
INSTANTIATE_TEST_SUITE_P(Calendar, BillDates, ::testing::Values(
    DateCase{"Plain", "3/7/2024", Date{2024, 3, 7}},
    DateCase{"BlanksAroundParts", " 3 / 7 / 2024 ", Date{2024, 3, 7}},
    DateCase{"LeadingZeros", "03/07/2024", Date{2024, 3, 7}},
    DateCase{"NotALeapYear", "2/29/2023", std::nullopt},
    DateCase{"LeapYear", "2/29/2024", Date{2024, 2, 29}},
    DateCase{"DayFirstIsNoMonth", "13/5/2024", std::nullopt},
    DateCase{"TwoDigitYear", "3/7/24", std::nullopt},
    DateCase{"Letters", "a/b/c", std::nullopt},
    DateCase{"Empty", "", std::nullopt},
    DateCase{"Fraction", "3/7.0/2024", std::nullopt},
    DateCase{"Sign", "+3/7/2024", std::nullopt},
    DateCase{"YearFirst", "2024/3/7", std::nullopt},
    DateCase{"ThirtiethFebruary", "2/30/2024", std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST(BillDateParts, TextAndPartsAgree) {
  EXPECT_EQ(runtime::billDateText(Date{2024, 3, 7}), "3/7/2024");
  // The extra parentheses around Date keep the macro from splitting its arguments at the commas
  // inside the braces.
  EXPECT_EQ(runtime::billDateOf(Value("2024"), Value("12"), Value("31")), (Date{2024, 12, 31}));
  // The parts must name a real day: 30 February is refused, and so is an empty month.
  EXPECT_FALSE(runtime::billDateOf(Value("2024"), Value("2"), Value("30")));
  EXPECT_FALSE(runtime::billDateOf(Value("2024"), Value(""), Value("1")));
  EXPECT_TRUE(runtime::billDateKey("x").isNull());
  EXPECT_EQ(runtime::billDateKey("3/7/2024").toDate(), (Date{2024, 3, 7}));
}

class BillDateKeys : public testkit::PageTest {};

TEST_F(BillDateKeys, StoredLinesGetTheirKeysAndTheEmptyChecker) {
  exec("INSERT INTO CS_MaterialVar (CS_Number, OrderCode, OutOrIn, CSDate, FinanceMan) VALUES"
       " ('0101001', '1', '1', '12/31/2023', 'x'), ('0101001', '2', '1', 'bad', '')");
  runtime::bringBillsForward(db());
  EXPECT_EQ(scalar("SELECT CSDateKey FROM CS_MaterialVar WHERE OrderCode = '1'").toDate(), (Date{2023, 12, 31}));
  EXPECT_TRUE(scalar("SELECT CSDateKey FROM CS_MaterialVar WHERE OrderCode = '2'").isNull());
  // The checker column now refuses Null and gives a new line the empty text.
  EXPECT_THROW(exec("UPDATE CS_MaterialVar SET FinanceMan = NULL"), db::DbError);
  // Leaves FinanceMan out, so the value read back below can come from the column's default alone.
  exec("INSERT INTO CS_MaterialVar (CS_Number, OrderCode, OutOrIn) VALUES ('0101001', '3', '0')");
  EXPECT_EQ(scalar("SELECT FinanceMan FROM CS_MaterialVar WHERE OrderCode = '3'").toText(), "");
}

}  // namespace
}  // namespace lumora
