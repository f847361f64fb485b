// The gradient painter through a canvas that records every band.
#include "backup/gradient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "testkit/cases.h"

namespace lumora::backup {
namespace {

using lumora::testkit::PrintTo;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Equality covers all five members, so the same line drawn from its other end, or in another
// colour, counts as a different band.
struct Band {
  int x0, y0, x1, y1;
  std::int32_t colour;
  bool operator==(const Band&) const = default;
};

// Stands in for a window: it reports a fixed size and keeps the bands and lock calls in the order
// Draw makes them, so tests can check the sweep's direction as well as its extent.
class RecordingCanvas final : public GradientCanvas {
 public:
  RecordingCanvas(int w, int h) : w_(w), h_(h) {}
  bool clientSize(int& w, int& h) override {
    // Fails by throwing rather than by returning false, so Draw has to catch it and still unlock.
    if (failSize) throw std::runtime_error("the window has no client area");
    w = w_;
    h = h_;
    return true;
  }
  void line(int x0, int y0, int x1, int y1, std::int32_t colour) override {
    bands.push_back({x0, y0, x1, y1, colour});
  }
  void lockUpdates(bool locked) override { locks.push_back(locked); }
  std::vector<Band> bands;
  std::vector<bool> locks;
  bool failSize = false;

 private:
  int w_, h_;
};

// The expected bands give only their end points; their colour is left out and so is zero.
struct AngleCase {
  std::string name;
  float angle;
  std::size_t bands;
  Band first, last;
};
class Angles : public ::testing::TestWithParam<AngleCase> {};

TEST_P(Angles, SweepTheAreaBandByBand) {
  CGradient g;
  g.setColor1(0x000000);
  g.setColor2(0xFFFFFF);
  g.setAngle(GetParam().angle);
  RecordingCanvas canvas(100, 50);
  EXPECT_TRUE(g.Draw(&canvas));
  // Stops the test on a wrong count, since front() and back() need at least one band and the loop
  // below indexes the blend by band.
  ASSERT_EQ(canvas.bands.size(), GetParam().bands);
  Band first = canvas.bands.front(), last = canvas.bands.back();
  // Cleared to match the table's zero colours; the real colours are compared with the blend below.
  first.colour = last.colour = 0;
  EXPECT_EQ(first, GetParam().first);
  EXPECT_EQ(last, GetParam().last);
  // Band k takes entry k of a blend as long as the bands.
  std::vector<std::int32_t> blend;
  CGradient::BlendColors(0x000000, 0xFFFFFF, static_cast<std::int32_t>(GetParam().bands), blend);
  for (std::size_t k = 0; k < canvas.bands.size(); ++k) ASSERT_EQ(canvas.bands[k].colour, blend[k]) << k;
  EXPECT_THAT(canvas.locks, ElementsAre(true, false));
}

// On the 100 by 50 area a horizontal sweep takes 100 + 2 bands and a vertical one 50 + 2. Each
// line reaches 72 to either side of the centre (50, 25), hence 25 + 72 = 97 and 25 - 72 = -47, or
// 122 and -22.
INSTANTIATE_TEST_SUITE_P(Gradient, Angles,
                         ::testing::Values(AngleCase{"Rightward", 0, 102, {0, 97, 0, -47}, {101, 97, 101, -47}},
                                           AngleCase{"Upward", 90, 52, {122, 50, -22, 50}, {122, -1, -22, -1}},
                                           AngleCase{"Leftward", 180, 102, {100, -47, 100, 97}, {-1, -47, -1, 97}},
                                           AngleCase{"Downward", 270, 52, {-22, 0, 122, 0}, {-22, 51, 122, 51}}),
                         [](const auto& info) { return info.param.name; });

// The channel step is the difference divided by the number of colours, not by one less: 255 / 5 =
// 51 gives 0, 51, 102, 153, and the last entry is then the end colour itself, not 204. With 4
// colours, 63.75 and 127.5 round to 64 and 128.
TEST(Gradient, BlendsStepByTheNumberOfColours) {
  auto grey = [](int v) { return v + 256 * v + 65536 * v; };
  std::vector<std::int32_t> out;
  EXPECT_EQ(CGradient::BlendColors(0, 0xFFFFFF, 5, out), 5);
  EXPECT_THAT(out, ElementsAre(0, grey(51), grey(102), grey(153), 0xFFFFFF));
  EXPECT_EQ(CGradient::BlendColors(0, 0xFFFFFF, 4, out), 4);
  EXPECT_THAT(out, ElementsAre(0, grey(64), grey(128), 0xFFFFFF));
  EXPECT_EQ(CGradient::BlendColors(0x0000FF, 0xFF0000, 3, out), 3);
  EXPECT_THAT(out, ElementsAre(0x0000FF, 170 + 65536 * 85, 0xFF0000));
  // Fewer than two colours still yields both ends, and the three entries left in the vector from
  // the call before are replaced.
  for (const int steps : {1, 0, -3}) {
    SCOPED_TRACE(steps);
    EXPECT_EQ(CGradient::BlendColors(0x123456, 0x654321, steps, out), 2);
    EXPECT_THAT(out, ElementsAre(0x123456, 0x654321));
  }
}

TEST(Gradient, AnglesAreReducedByWholeTurns) {
  CGradient g;
  EXPECT_FLOAT_EQ(g.Angle(), 315.0f);
  // Negative angles come up into the range from 0 to below 360, and 720, two whole turns, becomes
  // 0.
  const std::pair<float, float> cases[] = {{-45, 315}, {720, 0}, {-0.5f, 359.5f}, {359.5f, 359.5f}};
  for (const auto& [written, stored] : cases) {
    g.setAngle(written);
    EXPECT_FLOAT_EQ(g.Angle(), stored) << written;
  }
}

TEST(Gradient, NegativeColoursUpTo24AreSystemColours) {
  CGradient g;
  EXPECT_EQ(g.Color1(), 0x00FFFFD0);
  EXPECT_EQ(g.Color2(), 0x00400000);
  g.systemColour = [](int index) { return index == 15 ? 0x00C0C0C0 : 0; };
  g.setColor1(static_cast<std::int32_t>(0x80000000u | 15));
  EXPECT_EQ(g.Color1(), 0x00C0C0C0);
  // Index 25 is past the last system colour, so the value stays as written, high bit included.
  const auto kept = static_cast<std::int32_t>(0x80000000u | 25);
  g.setColor2(kept);
  EXPECT_EQ(g.Color2(), kept);
  RecordingCanvas canvas(10, 10);
  ASSERT_TRUE(g.Draw(&canvas));
  EXPECT_EQ(canvas.bands.front().colour, 0x00C0C0C0);  // the stored colours exactly
  EXPECT_EQ(canvas.bands.back().colour, kept);
}

TEST(Gradient, PaintsTwoByTwoButNotOneByAHundred) {
  CGradient g;
  RecordingCanvas small(2, 2);
  EXPECT_TRUE(g.Draw(&small));
  EXPECT_FALSE(small.bands.empty());
  RecordingCanvas thin(1, 100);
  EXPECT_FALSE(g.Draw(&thin));
  EXPECT_TRUE(thin.bands.empty());
  // The refused area is still locked and unlocked in a pair.
  EXPECT_THAT(thin.locks, ElementsAre(true, false));
}

TEST(Gradient, ALastingFailureIsReportedOnce) {
  CGradient g;
  std::vector<std::string> reports;
  g.report = [&](const std::string& line) { reports.push_back(line); };
  RecordingCanvas broken(100, 50);
  broken.failSize = true;
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(g.Draw(&broken));
  // Three equal failures give one line, while each attempt still pairs its lock with an unlock.
  EXPECT_THAT(reports, ElementsAre("the window has no client area"));
  EXPECT_THAT(broken.locks, ElementsAreArray({true, false, true, false, true, false}));
  EXPECT_FALSE(g.Draw(nullptr));
  // A null canvas is a different failure, so it adds a second line.
  EXPECT_EQ(reports.size(), 2u);
}

}  // namespace
}  // namespace lumora::backup
