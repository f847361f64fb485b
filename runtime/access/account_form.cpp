// The form checks and the form frame of the own-information and
// registration pages.
#include "runtime/access/account_form.h"

#include <cctype>
#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/text/html.h"

namespace lumora::runtime::access {
namespace {

// The empty text is refused, so a missing part, as in "2024--011", never reaches std::stoi or
// std::stol, which throw on it. The cast is needed because std::isdigit is undefined for a
// negative char.
bool allDigits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// The month indexes the table and must be 1 to 12; the caller tests that first. February has 29
// days in 2000 and 2024 but 28 in 1900, a century not divisible by 400.
int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Leaves the tag open so that each formInput overload can close it, with or without a value. The
// type, name and class are written as given, so they must already be fit for a quoted attribute.
std::string inputStart(std::string_view type, std::string_view name, std::string_view cls, int maxLength) {
  std::string s = "<input type=\"" + std::string(type) + "\" name=\"" + std::string(name) +
                  "\" class=\"" + std::string(cls) + "\"";
  if (maxLength > 0) s += " maxlength=\"" + std::to_string(maxLength) + "\"";
  return s;
}

}  // namespace

// The length of the first part picks the order: "2024-2-29" is read year first, "2-29-2024" month
// first. Both pass because 2024 is a leap year, while "2023-2-29" fails against 28 days. A rule
// changed here has to change in readFormDate too, or form and server disagree.
const std::string_view kIsDateScript = R"(function IsDate(DateString, Dilimeter) {
	if (DateString == null) return false;
	if (Dilimeter == null || Dilimeter == "") Dilimeter = "-";
	if (DateString.length < 8 || DateString.length > 10) return false;
	var parts = DateString.split(Dilimeter);
	if (parts.length != 3) return false;
	var y = parts[0], m = parts[1], d = parts[2];
	if (y.length != 4) {
		y = parts[2];
		m = parts[0];
		d = parts[1];
	}
	if (!/^[1-9][0-9]{3}$/.test(y) || !/^[0-9]+$/.test(m) || !/^[0-9]+$/.test(d)) return false;
	var year = parseInt(y, 10), month = parseInt(m, 10), day = parseInt(d, 10);
	if (month < 1 || month > 12 || day < 1) return false;
	var leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
	var days = [31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31];
	return day <= days[month - 1];
}
)";

// A fragment of a function body, not a whole function: it expects the form in f, returns false on
// a failed test, and otherwise falls through to whatever the page writes next.
const std::string_view kPasswordChecksScript = R"(	if (Str1CharAllInStr2(f.UserPassWord.value, "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") == 0) {
		alert("密码中含有非法字符。");
		f.UserPassWord.value = "";
		f.UserPassWord.focus();
		return false;
	}
	if (newPasswordTooLong(f.UserPassWord)) return false;
)";

// The closing brace ends the function that the page opened, so this piece must come last; a test
// written after it would stand outside the function. It also relies on f being the form.
const std::string_view kContactChecksScript = R"(	if (f.Telphone.value.length != 0 && !IsPhoneNumber(f.Telphone.value)) {
		alert("请填写正确的电话号码！");
		f.Telphone.focus();
		return false;
	}
	if (f.Mobile.value.length != 0 && !IsPhoneNumber(f.Mobile.value)) {
		alert("请填写正确的手机号码！");
		f.Mobile.focus();
		return false;
	}
	if (f.Email.value.length != 0 && !IsValidEmail(f.Email.value)) {
		alert("请填写正确的电子信箱！");
		f.Email.focus();
		return false;
	}
	return true;
}
)";

// Leaves the form, the outer table, the frame table and the rows' table open, so the page must
// write its rows next and then formFrameBottom. Submitting calls check(), which the page has to
// define.
std::string formFrameTop(std::string_view action, int barHeight, std::string_view title) {
  return "<form id=\"form1\" name=\"form1\" method=\"post\" action=\"" + std::string(action) +
         "\" onsubmit=\"return check()\">\r\n"
         "<table align=\"center\" width=\"90%\" border=\"0\" cellspacing=\"0\" "
         "cellpadding=\"0\">\r\n<tr>\r\n<td bgcolor=\"#F5F5F5\">\r\n"
         "<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\" "
         "bordercolordark=\"#FFFFFF\" cellspacing=\"0\" cellpadding=\"0\">\r\n"
         "<tr>\r\n<td bgcolor=\"#336699\" height=\"" + std::to_string(barHeight) +
         "\" valign=\"middle\"><font color=\"#FFFFFF\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" +
         std::string(title) + "</font></td>\r\n</tr>\r\n"
         "<tr>\r\n<td>\r\n<table align=\"center\" width=\"100%\" border=\"0\">\r\n";
}

// Closes the rows' table and the frame table, then adds the spacer and the buttons as further rows
// of the outer table before closing that and the form. The script stands inside a double-quoted
// onclick, so it must hold no plain double quote.
std::string formFrameBottom(std::string_view closeName, std::string_view closeScript) {
  return "</table>\r\n</td>\r\n</tr>\r\n</table>\r\n</td>\r\n</tr>\r\n"
         "<tr>\r\n<td height=\"10\"></td>\r\n</tr>\r\n"
         "<tr>\r\n<td><p align=\"right\"><input type=\"submit\" name=\"btnOK\" value=\"确认\" "
         "class=\"buttons02\"> <input type=\"button\" name=\"" + std::string(closeName) +
         "\" value=\"关闭\" class=\"buttons02\" onclick=\"" + std::string(closeScript) +
         "\"></p></td>\r\n</tr>\r\n"
         "</table>\r\n</form>\r\n</body>\r\n</html>\r\n";
}

// Both texts go in as markup, which lets a field be the output of formInput and a label carry
// kRequiredMark.
std::string formRow(std::string_view label, std::string_view field) {
  return "<tr>\r\n<td width=\"115\" nowrap>" + std::string(label) + "</td>\r\n<td width=\"495\">" +
         std::string(field) + "</td>\r\n</tr>\r\n";
}

std::string formInput(std::string_view type, std::string_view name, std::string_view cls, int maxLength) {
  return inputStart(type, name, cls, maxLength) + ">";
}

std::string formInput(std::string_view type, std::string_view name, std::string_view cls, int maxLength,
                      const Value& value) {
  return inputStart(type, name, cls, maxLength) + " value=\"" + html::attr(value) + "\">";
}

std::optional<Date> readFormDate(std::string_view text) {
  if (text.size() < 8 || text.size() > 10) return std::nullopt;
  const std::vector<std::string> parts = vb::split(text, "-");
  if (parts.size() != 3) return std::nullopt;
  // These are views into the strings of parts, so parts must stay alive and unchanged while they
  // are in use.
  std::string_view y = parts[0], m = parts[1], d = parts[2];
  if (y.size() != 4) {
    y = parts[2];
    m = parts[0];
    d = parts[1];
  }
  // The year's length is tested again because the swap above may have put a part of any length
  // there. The first digit may not be 0, so years run from 1000 to 9999.
  if (y.size() != 4 || !allDigits(y) || y[0] == '0' || !allDigits(m) || !allDigits(d))
    return std::nullopt;
  // Both are at most 8 digits long here, so the numbers stay small.
  const int year = std::stoi(std::string(y));
  const long month = std::stol(std::string(m));
  const long day = std::stol(std::string(d));
  // The order matters: the month's range is settled before daysInMonth uses it as an index.
  if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, static_cast<int>(month)))
    return std::nullopt;
  return Date{year, static_cast<int>(month), static_cast<int>(day)};
}

}  // namespace lumora::runtime::access
