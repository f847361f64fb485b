// The report query forms' shared pieces. The checks compare the boxes' text
// with numbers as the forms always did: the browser's conversion ignores
// blanks around the digits, and only a month or day "1" is taken as
// written, so "1 " fails where "2 " passes.
#include "materials/query_form.h"

#include "materials/form_styles.h"

namespace lumora::materials {
namespace {

// Builds the query forms' pages from string pieces, with a date check that runs in the browser
// before the post. The script's functions share two variables: check_empty sets leapYear,
// check_empty1 reads it to set monthLength, and verify_form hands monthLength to check_empty2. The
// tests of a date therefore have to run as year, month, day. Each returns -1 for a pass and 0 for
// a refusal. queryFormHead carries the script, and queryFormBody wires verify_form to the form's
// onsubmit.
constexpr std::string_view kDateTests = R"~(var leapYear = false, monthLength = 31;
// The year: a whole number from 1900 to 2100; every fourth year is a leap year.
function check_empty(text) {
	var n = Number(text);
	if (!(n >= 1900 && n <= 2100 && Math.floor(n) == n)) return 0;
	leapYear = n % 4 == 0;
	return -1;
}
// The month: "1", or a whole number from 2 to 12; notes the month's length.
function check_empty1(text) {
	var n = Number(text);
	if (text === "1") n = 1;
	else if (!(n >= 2 && n <= 12 && Math.floor(n) == n)) return 0;
	monthLength = n == 2 ? (leapYear ? 29 : 28) : (n == 4 || n == 6 || n == 9 || n == 11 ? 30 : 31);
	return -1;
}
// The day: "1", or a whole number from 2 to the month's length.
function check_empty2(text, length) {
	var n = Number(text);
	return text === "1" || (n >= 2 && n <= length && Math.floor(n) == n) ? -1 : 0;
}
function refuseBox(box, message) {
	alert(message);
	box.focus();
	box.select();
	return false;
}
)~";

// The size is both the visible width and the most characters the box takes. The value is written
// without leading zeros, so March shows as 3.
std::string box(std::string_view name, int size, std::string_view cls, int value) {
  return "<input type=\"text\" name=\"" + std::string(name) + "\" size=\"" + std::to_string(size) + "\" maxlength=\"" +
         std::to_string(size) + "\" class=\"" + std::string(cls) + "\" value=\"" + std::to_string(value) + "\">";
}

// The name serves as the id too, so it must be unique on the page; extra is a ready attribute such
// as "readonly".
std::string control(std::string_view type, std::string_view name, std::string_view cls, std::string_view value,
                    std::string_view extra = {}) {
  return "<input type=\"" + std::string(type) + "\" name=\"" + std::string(name) + "\" id=\"" + std::string(name) +
         "\" class=\"" + std::string(cls) + "\" value=\"" + std::string(value) + "\"" +
         (extra.empty() ? "" : " " + std::string(extra)) + ">";
}

}  // namespace

// The form argument must be the name that queryFormBody gives the form, since the script finds it
// as a property of document. The box names are written into the script as properties as well, so
// they have to be valid script identifiers.
std::string dateCheckScript(std::string_view form, const std::vector<DateNames>& dates, bool materialRequired) {
  std::string s = "<script language=\"javascript\">\n" + std::string(kDateTests) +
                  "function verify_form() {\n\tvar f = document." + std::string(form) + ";\n";
  for (const DateNames& d : dates) {
    const std::string y(d.year), m(d.month), day(d.day);
    // The three tests of one date stay together because the next date overwrites leapYear and
    // monthLength. For 2023, 2, 29 the year clears leapYear, the month sets the length to 28, and
    // the day 29 is refused.
    s += "\tif (check_empty(f." + y + ".value) == 0) return refuseBox(f." + y + ", \"对不起 ！请输入正确的年！\");\n"
         "\tif (check_empty1(f." + m + ".value) == 0) return refuseBox(f." + m + ", \"对不起 ！请输入正确的月！\");\n"
         "\tif (check_empty2(f." + day + ".value, monthLength) == 0) return refuseBox(f." + day +
         ", \"对不起 ！请输入正确的日！\");\n";
  }
  // The material box is read-only: the message alone.
  if (materialRequired)
    s += "\tif (f.CS_Number1.value == \"\") {\n\t\talert(\"对不起 ！物资编号不能为空！\");\n\t\treturn false;\n\t}\n";
  return s + "\treturn true;\n}\n</script>\n";
}

std::string queryFormHead(bool picker, std::string_view dateCheck) {
  std::string s = "<html>\n<head>\n<title>统计图表</title>\n"
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n";
  // A form that shows materialControls needs picker set, because the button there calls openWin.
  if (picker) s += formStyleBlock({40, 100, "#3399ff", ""}) + openWinScript(300);
  return s + std::string(dateCheck) +
         "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
         "<script language=\"javascript\" src=\"../type.js\"></script>\n"
         "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n</head>\n";
}

std::string dateBoxes(const DateNames& names, const Date& today) {
  return box(names.year, 4, "yeartext", today.year) + " 年 " + box(names.month, 2, "monthtext", today.month) +
         " 月 " + box(names.day, 2, "monthtext", today.day) + " 日";
}

// The visible boxes are read-only and start empty, so their text comes from the picker;
// verify_form tests CS_Number1 when a material is required.
std::string materialControls(int breaks) {
  std::string s = "<input type=\"button\" name=\"btnNew\" value=\"查询物资产品\" class=\"buttons02\""
                  " onclick=\"openWin('SearchMaterial.asp?i=1')\">";
  for (int i = 0; i < breaks; ++i) s += "<br>";
  s += "\n物资编号：" + control("text", "CS_Number1", "middletext", "", "readonly") + "<br>\n物资名称：" +
       control("text", "materialName1", "middletext", "", "readonly") + "<br>\n物资规格：" +
       control("text", "standard1", "middletext", "", "readonly") + "\n";
  // Only the first pair spells out its type, and the list's element type is deduced from it;
  // without it the loop would not compile. CostPrice1 and Number1 start as "0", the others empty.
  for (const auto& [name, value] : {std::pair{"size1", ""}, {"JLUnit1", ""}, {"JGUnit1", ""}, {"CostPrice1", "0"},
                                    {"CostMoney1", ""}, {"Number1", "0"}})
    s += control("hidden", name, "txnone2", value) + "\n";
  return s;
}

// Closes the body and also the html element that queryFormHead opened, so nothing may be written
// after it. The rows must be whole table rows that fill four columns, as labelledRow and
// buttonsRow make them.
std::string queryFormBody(const QueryFormLayout& l, std::string_view rows) {
  return "<body>\n<center>\n<table width=\"60%\" border=\"0\">\n<tr><td " + std::string(l.headingCell) +
         "><div align=\"center\"><b><font size=\"5\">" + std::string(l.heading) +
         "</font></b></div></td></tr>\n<tr><td " + std::string(l.formCell) + ">\n<form name=\"" +
         std::string(l.formName) + "\" method=\"post\" action=\"" + std::string(l.action) +
         "\" onsubmit=\"return verify_form()\">\n"
         "<table align=\"center\" bgcolor=\"#f3f3f3\" border=\"1\" bordercolor=\"#000000\" bordercolordark=\"#ffffff\""
         " cellpadding=\"5\" cellspacing=\"0\">\n" +
         std::string(rows) + "</table>\n" + std::string(l.afterTable) + "</form>\n</td></tr>\n</table>\n</center>\n</body>\n</html>\n";
}

// One label cell and a content cell spanning three make up the four columns that buttonsRow spans;
// a change to one count has to be made in both.
std::string labelledRow(std::string_view label, std::string_view content, std::string_view contentCell,
                        std::string_view labelCell) {
  return "<tr><td width=\"100\"" + (labelCell.empty() ? std::string() : " " + std::string(labelCell)) +
         "><div align=\"center\">" + std::string(label) + "</div></td><td colspan=\"3\"" +
         (contentCell.empty() ? std::string() : " " + std::string(contentCell)) + ">" + std::string(content) +
         "</td></tr>\n";
}

// The reset button puts the date boxes back to the values they were written with, which dateBoxes
// takes from the date it is given.
std::string buttonsRow(std::string_view submit, std::string_view reset, int height) {
  return "<tr><td colspan=\"4\" height=\"" + std::to_string(height) +
         "\"><div align=\"center\"><input type=\"submit\" name=\"" + std::string(submit) +
         "\" value=\"提交\" class=\"buttons02\"> <input type=\"reset\" name=\"" + std::string(reset) +
         "\" value=\"重写\" class=\"buttons02\"></div></td></tr>\n";
}

}  // namespace lumora::materials
