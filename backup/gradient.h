// CGradient: a linear two-colour gradient made of parallel one-pixel bands,
// drawn on any canvas that gives its client size and draws lines. The
// backup window paints its title band with it on a terminal.
#pragma once

#define NCURSES_WIDECHAR 1
#include <ncursesw/ncurses.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora::backup {

// Where a gradient is drawn: its client rectangle and one line per band.
class GradientCanvas {
 public:
  virtual ~GradientCanvas() = default;
  // False when the size cannot be read.
  virtual bool clientSize(int& width, int& height) = 0;
  virtual void line(int x0, int y0, int x1, int y1, std::int32_t colour) = 0;
  // Window updates held back for the whole paint, and let go after it.
  virtual void lockUpdates(bool locked) = 0;
};

struct FloatPoint {
  float x = 0, y = 0;
};

class CGradient {
 public:
  CGradient() = default;
  // Colours in the layout 0x00BBGGRR; a negative value whose low 31 bits
  // are 0 to 24 stores that system colour's current value.
  std::int32_t Color1() const { return color1_; }
  void setColor1(std::int32_t lData) { color1_ = resolve(lData); }
  std::int32_t Color2() const { return color2_; }
  void setColor2(std::int32_t lData) { color2_ = resolve(lData); }
  // Degrees counter-clockwise from rightward, reduced into 0 to 360.
  float Angle() const { return angle_; }
  void setAngle(float fData);

  // Paints the whole client area; true when it was painted.
  bool Draw(GradientCanvas* picObj);
  // lSteps colours from lColor1 to lColor2 (at least 2); returns how many.
  static std::int32_t BlendColors(std::int32_t lColor1, std::int32_t lColor2, std::int32_t lSteps,
                                  std::vector<std::int32_t>& laRetColors);

  // The system colours (GetSysColor) and where a failure is reported: one
  // line for a lasting failure, not one per paint.
  std::function<std::int32_t(int index)> systemColour = [](int) { return 0; };
  std::function<void(const std::string&)> report = [](const std::string&) {};

 private:
  std::int32_t resolve(std::int32_t v) const;
  int PaintGradient(GradientCanvas& canvas, int width, int height);
  static void RotatePoint(const FloatPoint& centre, FloatPoint& point, float angle);
  static double SafeDivide(double a, double b) { return b == 0 ? 0 : a / b; }
  void fail(const std::string& what);

  std::int32_t color1_ = 0x00FFFFD0;
  std::int32_t color2_ = 0x00400000;
  float angle_ = 315.0f;
  std::string lastReport_;
};

// The window's title band on row `row`, `width` cells: the gradient in the
// nearest of 256 colours where the terminal has them, else the plain colour,
// with the caption centred over it.
void paintTitleBand(WINDOW* w, int row, int width, std::string_view caption);

}  // namespace lumora::backup
