// The gradient painter.
#include "backup/gradient.h"

#include <cmath>
#include <stdexcept>

#include "config/terminal.h"

namespace lumora::backup {

namespace {

long nearest(double x) { return std::lrint(x); }  // ties to even in the default rounding mode

}  // namespace

// A negative value has its top bit set, and its low 31 bits may be a system colour index:
// 0x80000005 gives index 5. Indexes above 24 and plain colours come back unchanged.
std::int32_t CGradient::resolve(std::int32_t v) const {
  if (v < 0) {
    const std::int32_t index = v & 0x7FFFFFFF;
    if (index <= 24) return systemColour(index);
  }
  return v;
}

// The angle is brought into one turn by taking off whole turns rounded down, so that negative
// angles wrap too: 450 becomes 90 and -90 becomes 270. PaintGradient picks its quadrant from this
// range.
void CGradient::setAngle(float fData) {
  const double a = fData;
  angle_ = static_cast<float>(a - std::floor(std::floor(a / 360.0) * 360.0));
}

// Red is the low byte, blue the third. Both ends are stored as given, hence the minimum of two
// entries; those between advance by the difference divided by the count. Red 0 to 100 in 4 steps
// gives 0, 25, 50, 100.
std::int32_t CGradient::BlendColors(std::int32_t lColor1, std::int32_t lColor2, std::int32_t lSteps,
                                    std::vector<std::int32_t>& laRetColors) {
  if (lSteps < 2) lSteps = 2;
  const auto channel = [](std::int32_t c, int shift) { return (c >> shift) & 0xFF; };
  const int r1 = channel(lColor1, 0), g1 = channel(lColor1, 8), b1 = channel(lColor1, 16);
  const int r2 = channel(lColor2, 0), g2 = channel(lColor2, 8), b2 = channel(lColor2, 16);
  const float steps = static_cast<float>(lSteps);
  const float rs = static_cast<float>(SafeDivide(static_cast<float>(r2 - r1), steps));
  const float gs = static_cast<float>(SafeDivide(static_cast<float>(g2 - g1), steps));
  const float bs = static_cast<float>(SafeDivide(static_cast<float>(b2 - b1), steps));
  laRetColors.assign(static_cast<std::size_t>(lSteps), 0);
  laRetColors.front() = lColor1;
  laRetColors.back() = lColor2;
  for (std::int32_t i = 1; i <= lSteps - 2; ++i) {
    const long r = nearest(i * static_cast<double>(rs) + r1);
    const long g = nearest(i * static_cast<double>(gs) + g1);
    const long b = nearest(i * static_cast<double>(bs) + b1);
    laRetColors[i] = static_cast<std::int32_t>(r + 256 * g + 65536 * b);
  }
  return lSteps;
}

// Turns p about c in place, counter-clockwise on a screen whose y grows downwards: at 90 degrees a
// point left of c ends up below it. Both offsets are taken before p.x is overwritten.
void CGradient::RotatePoint(const FloatPoint& c, FloatPoint& p, float angle) {
  const float e = static_cast<float>(angle * 0.017453292519943278);
  const float dx = p.x - c.x, dy = p.y - c.y;
  p.x = static_cast<float>(c.x + dx * std::cos(static_cast<double>(e)) + dy * std::sin(static_cast<double>(e)));
  p.y = static_cast<float>(c.y - dx * std::sin(static_cast<double>(e)) + dy * std::cos(static_cast<double>(e)));
}

void CGradient::fail(const std::string& what) {
  // One line for a lasting failure, however often the paint is asked for.
  if (what == lastReport_) return;
  // Only the latest text is kept, so two different failures that alternate are each reported
  // again.
  lastReport_ = what;
  report(what);
}

bool CGradient::Draw(GradientCanvas* picObj) {
  if (!picObj) {
    fail("Object required");
    return false;
  }
  bool result = false;
  picObj->lockUpdates(true);
  try {
    int w = 0, h = 0;
    if (picObj->clientSize(w, h) && w > 1 && h > 1) result = PaintGradient(*picObj, w, h) > 0;
  } catch (const std::exception& e) {
    fail(e.what());
    result = false;
  }
  picObj->lockUpdates(false);
  return result;
}

// Sweeps one long line over the canvas a pixel at a time, each position being a band with its own
// colour. The result is twice the number of bands drawn, or 0 after an exception, which Draw turns
// into false.
int CGradient::PaintGradient(GradientCanvas& canvas, int width, int height) {
  try {
    const FloatPoint c{static_cast<float>(std::floor(width / 2.0)), static_cast<float>(std::floor(height / 2.0))};
    const int m = std::max(width, height);
    // Half the diagonal of a square on the longer side, plus one pixel, so that the line spans the
    // canvas at any slant. For 80 by 2 it is about 57.6.
    const float r = static_cast<float>((std::sqrt(static_cast<double>(m) * m + static_cast<double>(m) * m) + 2) / 2);
    FloatPoint a{c.x - r, c.y}, b{c.x + r, c.y};
    // Bands lie at right angles to the gradient's direction: angle 0 gives upright bands.
    const double turned = static_cast<double>(angle_) + 90;
    const float bandAngle = static_cast<float>(turned - std::floor(std::floor(turned / 360) * 360));
    RotatePoint(c, a, bandAngle);
    RotatePoint(c, b, bandAngle);
    const float dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y);
    // Steep bands move along x and flat ones along y, so that a step of one pixel leaves no gaps
    // between them.
    const bool horizontal = dy >= dx;
    float ox = 0, oy = 0;
    int sx = 0, sy = 0;
    enum class Stop { Right, Left, Top, Bottom } stop;
    const float ang = angle_;
    const bool first = ang <= 90, second = ang > 90 && ang <= 180, third = ang > 180 && ang <= 270;
    if (horizontal) {
      if (first || !(second || third)) {
        // The shift puts the line's foremost end on the edge where the sweep begins, here x = 0.
        // Angle 0 runs left to right, 90 upwards, 180 right to left and 270 downwards.
        ox = -std::max(a.x, b.x);
        sx = 1;
        stop = Stop::Right;
      } else {
        ox = width - std::min(a.x, b.x);
        sx = -1;
        stop = Stop::Left;
      }
    } else {
      if (first || second) {
        oy = height - std::min(a.y, b.y);
        sy = -1;
        stop = Stop::Top;
      } else {
        oy = -std::max(a.y, b.y);
        sy = 1;
        stop = Stop::Bottom;
      }
    }
    struct P {
      long x, y;
    };
    std::vector<P> pts;
    pts.reserve(1000);
    pts.push_back({nearest(static_cast<double>(ox) + a.x), nearest(static_cast<double>(oy) + a.y)});
    pts.push_back({nearest(static_cast<double>(ox) + b.x), nearest(static_cast<double>(oy) + b.y)});
    auto past = [&](const P& p) {
      switch (stop) {
        case Stop::Right: return p.x > width;
        case Stop::Left: return p.x < 0;
        case Stop::Top: return p.y < 0;
        case Stop::Bottom: return p.y > height;
      }
      return true;
    };
    // Points are stored in pairs, each a copy of the pair before moved one step. The sweep ends
    // when two successive points are past the far edge; at angle 0 and width 80 that is x = 81,
    // after 82 pairs.
    for (std::size_t k = 2; k < 1000000; ++k) {
      const P prev = pts[k - 2];
      pts.push_back({prev.x + sx, prev.y + sy});
      if (past(pts[k]) && past(pts[k - 1])) break;
    }
    const long n = static_cast<long>(pts.size());
    std::vector<std::int32_t> colours;
    BlendColors(color1_, color2_, static_cast<std::int32_t>(nearest(n / 2.0)), colours);
    long j = 0;
    // A slanted sweep can end on the first point of a pair; that lone point is not drawn.
    for (; j <= n - 2; j += 2) {
      const std::size_t band = static_cast<std::size_t>(j / 2);
      canvas.line(pts[j].x, pts[j].y, pts[j + 1].x, pts[j + 1].y, band < colours.size() ? colours[band] : color2_);
    }
    return static_cast<int>(j);
  } catch (const std::exception& e) {
    fail(std::string("GradientRect: ") + e.what());
    return 0;
  }
}

namespace {

// The bands of a title row: the colour of each column.
class RowCanvas final : public GradientCanvas {
 public:
  // -1 marks a column that no band reached, which paintTitleBand shows in its plain attribute.
  explicit RowCanvas(int width) : width_(width), colours_(static_cast<std::size_t>(width), -1) {}
  bool clientSize(int& w, int& h) override {
    w = width_;
    // Draw refuses a height of 1, so the single row claims two.
    h = 2;
    return true;
  }
  void line(int x0, int y0, int x1, int y1, std::int32_t colour) override {
    // Vertical bands of a horizontal gradient: one column each.
    if (x0 == x1 && x0 >= 0 && x0 < width_) colours_[static_cast<std::size_t>(x0)] = colour;
  }
  void lockUpdates(bool) override {}
  const std::vector<std::int32_t>& colours() const { return colours_; }

 private:
  int width_;
  std::vector<std::int32_t> colours_;
};

// The nearest colour of the 6 x 6 x 6 cube of a 256-colour terminal.
short cubeColour(std::int32_t c) {
  // The cube's levels are 0, 95, 135, 175, 215 and 255, and the limits lie midway between them.
  // 0x00A05020 has red 32, green 80 and blue 160, levels 0, 1 and 3, hence colour 25.
  auto level = [](int v) { return v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40; };
  return static_cast<short>(16 + 36 * level(c & 0xFF) + 6 * level((c >> 8) & 0xFF) + level((c >> 16) & 0xFF));
}

}  // namespace

void paintTitleBand(WINDOW* w, int row, int width, std::string_view caption) {
  // Kept between calls, so that its memory of the last failure holds over repaints.
  static CGradient gradient = [] {
    CGradient g;
    g.setColor1(0x00A05020);  // a deep blue at the left
    g.setColor2(0x00F0D0A0);  // fading to a light blue
    g.setAngle(0);
    return g;
  }();
  const std::wstring text = config::term::widen(caption);
  const int textW = config::term::textWidth(text);
  // A caption wider than the row starts at column 0 and is cut at the right.
  const int start = std::max(0, (width - textW) / 2);
  // The 64 pairs also keep the divisor COLOR_PAIRS - 32 below at 32 or more.
  const bool blended = has_colors() && COLORS >= 256 && COLOR_PAIRS >= 64;
  std::vector<std::int32_t> colours(static_cast<std::size_t>(width), -1);
  if (blended) {
    RowCanvas canvas(width);
    if (gradient.Draw(&canvas)) colours = canvas.colours();
  }
  // Pairs 32 and up hold the band's colours, one per distinct cube colour.
  int col = 0;
  std::size_t ch = 0;
  while (col < width) {
    attr_t a = has_colors() ? COLOR_PAIR(10) | A_BOLD : A_REVERSE | A_BOLD;
    if (blended && colours[static_cast<std::size_t>(col)] >= 0) {
      const short cube = cubeColour(colours[static_cast<std::size_t>(col)]);
      // Cube colour 25 takes pair 41. With 256 pairs there are 224 slots, enough for each of the
      // 216 cube colours to have its own.
      const short p = static_cast<short>(32 + (cube - 16) % (COLOR_PAIRS - 32));
      init_pair(p, COLOR_WHITE, cube);
      a = COLOR_PAIR(p) | A_BOLD;
    }
    wattrset(w, a);
    if (col >= start && ch < text.size()) {
      const wchar_t one[2] = {text[ch++], 0};
      mvwaddnwstr(w, row, col, one, 1);
      // A double-width character covers two columns and takes the colour of the first.
      col += config::term::charWidth(one[0]);
    } else {
      mvwaddch(w, row, col, ' ');
      ++col;
    }
  }
}

}  // namespace lumora::backup
