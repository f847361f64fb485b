// The exact decimal: the wire grammar of the forms, the two shown forms,
// stored values and the arithmetic that must not drift like a float.
#include <gmock/gmock.h>

#include "materials/decimal.h"
#include "testkit/cases.h"

namespace lumora::materials {
namespace {

using testkit::PrintTo;

// Checks a decimal held as a whole number of ten-thousandths, so that 1.5 is 15000 units. Tables
// drive the reading of texts and the two shown forms. The later tests send stored values and
// parsed texts through the operators and compare either the units, which are exact, or a shown
// form. Failure takes two shapes: an empty optional for input that holds no number, and a VbError
// for stored text that isn't one or a result too large.
struct ParseCase {
  std::string name, wire;
  std::optional<long long> units;
};

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, ReadsTheWireGrammar) {
  const ParseCase& c = GetParam();
  const std::optional<Decimal> d = Decimal::parse(c.wire);
  // ASSERT stops the test when just one side has a value, so the next line can't dereference an
  // empty expectation.
  ASSERT_EQ(d.has_value(), c.units.has_value());
  if (d) EXPECT_EQ(d->units(), *c.units);
}

// Commas must part groups of three, so "1,250.00" reads as 12500000 units while "1,25" is refused.
// A fifth place rounds away from zero at the half: 0.00005 gives 1 unit and 0.00004 gives 0. The
// largest value has fourteen whole digits; one digit more is refused.
INSTANTIATE_TEST_SUITE_P(
    Decimal, Parse,
    ::testing::Values(ParseCase{"Whole", "12", 120000}, ParseCase{"Places", "1.5", 15000},
                      ParseCase{"Grouped", "1,250.00", 12500000}, ParseCase{"GroupedMillions", "1,234,567", 12345670000},
                      ParseCase{"Blanks", "  7  ", 70000}, ParseCase{"Sign", "-0.25", -2500},
                      ParseCase{"PlusSign", "+3", 30000}, ParseCase{"LeadingPoint", ".5", 5000},
                      ParseCase{"TrailingPoint", "5.", 50000}, ParseCase{"FifthPlaceRounds", "0.00005", 1},
                      ParseCase{"FifthPlaceDown", "0.00004", 0}, ParseCase{"EuropeanGroups", "1.250,00", std::nullopt},
                      ParseCase{"ShortGroup", "1,25", std::nullopt}, ParseCase{"LongFirstGroup", "1234,567", std::nullopt},
                      ParseCase{"LeadingComma", ",123", std::nullopt}, ParseCase{"Letters", "abc", std::nullopt},
                      ParseCase{"Empty", "", std::nullopt}, ParseCase{"PointAlone", ".", std::nullopt},
                      ParseCase{"TwoPoints", "1.2.3", std::nullopt}, ParseCase{"Exponent", "1e3", std::nullopt},
                      ParseCase{"BlankInside", "1 000", std::nullopt},
                      ParseCase{"PastTheColumn", "100000000000000", std::nullopt},
                      ParseCase{"LargestOfTheColumn", "99999999999999.9999", 999999999999999999}),
    [](const auto& info) { return info.param.name; });

// The amount has two places and grouped thousands; the plain form keeps up to four places without
// trailing zeros. For 50 units these are 0.01 and 0.005. A negative value that rounds to zero
// loses its sign, as -40 units show.
struct ShowCase {
  std::string name;
  long long units;
  std::string amount, plain;
};

TEST(Decimal, AmountAndPlainForms) {
  const ShowCase cases[] = {
      {"Zero", 0, "0.00", "0"},
      {"Grouped", 12345000, "1,234.50", "1234.5"},
      {"NegativeHalf", -5000, "-0.50", "-0.5"},
      {"Millions", 12345678910, "1,234,567.89", "1234567.891"},
      {"HalfCentAway", 50, "0.01", "0.005"},
      {"NegativeRoundsToZero", -40, "0.00", "-0.004"},
      {"Whole", 120000, "12.00", "12"},
      {"ThreeDigits", 9990000, "999.00", "999"},
      {"Thousand", 10000000, "1,000.00", "1000"},
  };
  for (const ShowCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decimal::ofUnits(c.units).amount(), c.amount);
    EXPECT_EQ(Decimal::ofUnits(c.units).plain(), c.plain);
  }
}

// In floating point 0.1 + 0.2 lies slightly above 0.3, and rounding on reading brings it to 3000
// units. Empty, null and blank values yield no decimal, but text that isn't a number throws.
TEST(Decimal, StoredValuesAreRoundedToFourPlaces) {
  EXPECT_EQ(Decimal::read(Value(0.1 + 0.2))->units(), 3000);
  EXPECT_EQ(Decimal::read(Value(100.50))->units(), 1005000);
  EXPECT_EQ(Decimal::read(Value(7LL))->units(), 70000);
  EXPECT_EQ(Decimal::read(Value("12.5"))->units(), 125000);
  EXPECT_FALSE(Decimal::read(Value()).has_value());
  EXPECT_FALSE(Decimal::read(Value::null()).has_value());
  EXPECT_FALSE(Decimal::read(Value("  ")).has_value());
  EXPECT_THROW(Decimal::read(Value("x")), VbError);
  EXPECT_EQ(plainText(Value::null()), "");
  EXPECT_EQ(plainText(Value(12.5)), "12.5");
  EXPECT_EQ(amountText(Value::null()), "0.00");
}

TEST(Decimal, SumsDoNotDriftAndProductsRound) {
  Decimal sum;
  // A thousand additions of 1000 units make 1000000 units, shown as exactly 100.
  for (int i = 0; i < 1000; ++i) sum += *Decimal::read(Value(0.1));
  EXPECT_EQ(sum.plain(), "100");
  EXPECT_EQ((*Decimal::parse("2.5") * *Decimal::parse("4")).amount(), "10.00");
  EXPECT_EQ((*Decimal::parse("0.3333") * *Decimal::parse("0.5")).units(), 1667);  // 0.16665 away from zero
  EXPECT_EQ((*Decimal::parse("100.50") - *Decimal::parse("20.25")).amount(), "80.25");
}

TEST(Decimal, DivisionCarriesFourPlaces) {
  EXPECT_EQ(Decimal::parse("10.5")->dividedBy(*Decimal::parse("4"))->plain(), "2.625");
  EXPECT_EQ(Decimal::parse("10")->dividedBy(*Decimal::parse("3"))->plain(), "3.3333");
  EXPECT_EQ(Decimal::parse("-70")->dividedBy(*Decimal::parse("6"))->plain(), "-11.6667");
  EXPECT_EQ(Decimal::parse("1")->dividedBy(*Decimal::parse("-8"))->plain(), "-0.125");
  // A zero divisor gives an empty result rather than an exception, so callers have to test it
  // before use.
  EXPECT_FALSE(Decimal::parse("1")->dividedBy(Decimal()).has_value());
}

TEST(Decimal, OverflowIsReported) {
  // This fits a signed 64-bit integer, whose limit is about 9.22e18, but twice the value does not.
  const Decimal big = Decimal::ofUnits(9'000'000'000'000'000'000LL);
  EXPECT_THROW(big + big, VbError);
  EXPECT_THROW(big * big, VbError);
  EXPECT_THROW(Decimal::read(Value(1e300)), VbError);
}

}  // namespace
}  // namespace lumora::materials
