// The client scripts that the searched lists, their condition dialogs and
// the order-number forms share.
#pragma once

#include <string>
#include <string_view>

#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// The tick functions of a list form `searchform` whose rows hold the boxes
// check<key> (value "on") under the header box `clickall`: selectall(v),
// isselected() (the ticked rows' keys into dellist, joined by "*"),
// changechecked(box) and isallselected(), in a script block of their own.
extern const std::string_view kRowTickScript;
// The same functions without the block, for a page's own script block.
extern const std::string_view kRowTickFunctions;

// A condition dialog's doSubmit(): a start or end date (the fields of form1
// named `start` and `end`) that is not empty must pass isDate (type.js),
// the start first; then doSearch(). No script tags: it goes into the
// dialog's block.
std::string dialogDateCheck(std::string_view start = "startDate", std::string_view end = "endDate");

// The browser's check of an order number, function isIssueIDValid(id):
// empty, not a number or below 0 is refused with the noun's message
// ("请输入合法序号。" for no noun).
std::string isIssueIDValidScript(std::string_view noun);
// The same check with its three alerts as given: an empty, a non-numeric
// and a negative order number.
std::string isIssueIDValidScript(std::string_view empty, std::string_view notNumber, std::string_view negative);

}  // namespace lumora::runtime::output
