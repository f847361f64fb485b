// What the materials forms share in their heads: the style block of the
// entry fields and small buttons, and the pop-up opener `openWin`, which
// hands the pop-up its opener as `creator` (the material picker writes its
// choice back through it).
#pragma once

#include <string>
#include <string_view>

namespace lumora::materials {

// Where the forms' style blocks differ.
struct FormStyle {
  int amountWidth = 40;                   // txje
  int wideButtonWidth = 60;               // btl
  std::string_view wideButtonBackground;  // btl; bt is always #eeeeee
  std::string_view buttonColour;          // text of bt and btl; empty for the default
};

// The style block: mytd, the links, the 16-pixel fields with 9-point text
// and black borders (tx ... txtotalnone) and the buttons bt and btl.
std::string formStyleBlock(const FormStyle& style);

// The script block with `openWin(url)`: the window `newWin`, 500 wide and
// `height` high.
std::string openWinScript(int height);

}  // namespace lumora::materials
