// The pop-up forms' frame.
#include "materials/popup_form.h"

namespace lumora::materials {

// Writes the opening and closing halves of a pop-up page, between which the caller puts its table
// rows. The first half leaves the body, form, fieldset and table open; the second closes them in
// reverse order and then ends the html element, which the caller has to open itself.
std::string popupFormStart(const PopupForm& f) {
  std::string out = "<body bgcolor=\"#ffffff\" leftmargin=\"5\" topmargin=\"5\" style=\"margin:5px\"";
  if (!f.bodyExtra.empty()) out += " " + std::string(f.bodyExtra);
  out += ">\n<form name=\"form1\" id=\"form1\" method=\"post\" action=\"" + std::string(f.action) + "\"";
  if (!f.onsubmit.empty()) out += " onsubmit=\"" + std::string(f.onsubmit) + "\"";
  // The semicolon before the extra style is written here, so fieldsetStyle is given as
  // declarations without a leading one.
  out += ">\n<fieldset style=\"border:1px solid #6699cc" +
         (f.fieldsetStyle.empty() ? std::string() : ";" + std::string(f.fieldsetStyle)) +
         "\" align=\"center\">\n<legend><b><font color=\"#ff6000\">" + std::string(f.legend) +
         "</font></b></legend>\n<table width=\"100%\" align=\"center\" " + std::string(f.tableAttributes) +
         " bgcolor=\"#f2f8ff\">\n";
  return out;
}

std::string popupFormEnd(const PopupButtons& b) {
  const std::string close(b.closeName);
  return "<tr><td" + (b.columns > 1 ? " colspan=\"" + std::to_string(b.columns) + "\"" : std::string()) +
         " align=\"center\"><input type=\"submit\" name=\"submit1\" id=\"submit1\" value=\"" +
         std::string(b.submitLabel) + "\" class=\"buttons02\">&nbsp;<input type=\"button\" name=\"" + close +
         "\" id=\"" + close + "\" value=\"关闭\" class=\"buttons02\" onclick=\"window.close()\"></td></tr>\n"
         "</table>\n</fieldset>\n</form>\n</body>\n</html>\n";
}

}  // namespace lumora::materials
