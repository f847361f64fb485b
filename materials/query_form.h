// What the report query forms share: the head with its date check, the
// date boxes preset with the server's date, the material controls that the
// picker fills, and the frame of the form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/value/value.h"

namespace lumora::materials {

// The names of one date's three boxes.
struct DateNames {
  std::string_view year, month, day;
};
inline constexpr DateNames kStartDate{"year1", "month1", "day1"};
inline constexpr DateNames kEndDate{"year2", "month2", "day2"};

// The script block of the date check: check_empty (the year), check_empty1
// (the month), check_empty2 (the day against the month's length) and
// verify_form, which tests the dates of the form in order, stopping at the
// first failure with its message and the box focused and selected; with
// `materialRequired` it then refuses an empty CS_Number1.
std::string dateCheckScript(std::string_view form, const std::vector<DateNames>& dates, bool materialRequired);

// From <html> to </head>: the title "统计图表", the character set, with
// `picker` the forms' style block and openWin, then the date check and the
// site's style sheets and script.
std::string queryFormHead(bool picker, std::string_view dateCheck);

// year " 年 " month " 月 " day " 日" with the parts of today.
std::string dateBoxes(const DateNames& names, const Date& today);

// The picker's button, `breaks` line breaks, the three read-only boxes with
// their labels and the six hidden controls, all ending in 1.
std::string materialControls(int breaks);

// The centred block with the heading (bold, size 5) over the form; the
// form's table holds `rows`. `headingCell` and `formCell` are the two
// cells' attributes.
struct QueryFormLayout {
  std::string_view heading;
  std::string_view headingCell = "width=\"40%\" height=\"60\"";
  std::string_view formCell = "width=\"60%\"";
  std::string_view formName;
  std::string_view action;
  std::string_view afterTable;  // inside the form, after its table
};
std::string queryFormBody(const QueryFormLayout& layout, std::string_view rows);

// A row of the form's table: the centred label in a cell 100 wide, the
// content in a cell across three columns with its attributes.
std::string labelledRow(std::string_view label, std::string_view content, std::string_view contentCell = {},
                        std::string_view labelCell = {});

// The row of the submit and reset buttons, centred across the four columns.
std::string buttonsRow(std::string_view submit, std::string_view reset, int height);

}  // namespace lumora::materials
