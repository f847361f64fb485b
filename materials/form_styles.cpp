// The materials forms' style block and pop-up opener.
#include "materials/form_styles.h"

namespace lumora::materials {
namespace {

// An entry field (bottom border) keeps its width; a read-only field shows
// its whole value, at least that wide.
std::string fieldRule(std::string_view name, int width, int bottom) {
  // The bottom border doubles as the switch between the two kinds of field: 1 gives a fixed width,
  // 0 gives a minimum width and lets the field grow with its content.
  const std::string w = std::to_string(width) + "px";
  return "." + std::string(name) + " { height: 16px; " +
         (bottom > 0 ? "width: " + w : "min-width: " + w + "; field-sizing: content") +
         "; padding: 0px; border-color: black black #000000; border-top-width: 0px; border-right-width: 0px;"
         " border-bottom-width: " + std::to_string(bottom) +
         "px; border-left-width: 0px; border-style: solid; font-size: 9pt; }\n";
}

// An empty colour leaves the color property out altogether, so the button keeps the text colour it
// would have without this rule. The background is written as it comes and needs a CSS colour from
// the caller.
std::string buttonRule(std::string_view name, int width, std::string_view background, std::string_view colour) {
  return "." + std::string(name) + " { font-size: 9pt; " +
         (colour.empty() ? std::string() : "color: " + std::string(colour) + "; ") +
         "border-top-width: 0px; border-right-width: 0px; border-bottom-width: 0px;"
         " border-left-width: 0px; height: 16px; width: " + std::to_string(width) +
         "px; background-color: " + std::string(background) + "; cursor: pointer}\n";
}

}  // namespace

std::string formStyleBlock(const FormStyle& s) {
  return "<style type=\"text/css\">\n<!--\n"
         ".mytd { border-top-width: 0px; border-right-width: 0px; border-bottom-width: 0px; border-left-width: 0px; }\n"
         "a { color: #000000; text-decoration: none}\n"
         "a:hover { text-decoration: underline}\n" +
         fieldRule("tx", 30, 1) + fieldRule("txnone", 30, 0) + fieldRule("tx1", 15, 1) + fieldRule("tx1none", 15, 0) +
         fieldRule("txname", 90, 1) + fieldRule("txje", s.amountWidth, 0) + fieldRule("txnone1", 90, 0) +
         fieldRule("txman", 70, 1) + fieldRule("txtotalnone", 130, 0) + fieldRule("txmannone", 70, 0) +
         fieldRule("txsl", 30, 1) + fieldRule("txnone2", 30, 0) + buttonRule("bt", 20, "#eeeeee", s.buttonColour) +
         buttonRule("btl", s.wideButtonWidth, s.wideButtonBackground, s.buttonColour) + "-->\n</style>\n";
}

// The window has a fixed name, so a second call loads its address into the window already open
// instead of adding another. The creator is set after each opening, since window.open is what
// returns the window; focus then brings a reused window forward.
std::string openWinScript(int height) {
  return "<script language=\"javascript\">\nvar newWin;\nfunction openWin(url) {\n"
         "\tnewWin = window.open(url, \"newWin\", \"toolbar=no,directories=no,status=no,location=no,resizable=yes,"
         "scrollbars=auto,menubar=no,left=200,top=100,width=500,height=" + std::to_string(height) + "\");\n"
         "\tnewWin.creator = self;\n\tnewWin.focus();\n}\n</script>\n";
}

}  // namespace lumora::materials
