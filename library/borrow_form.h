// The frame of the library's forms over one borrow record (the application,
// lending, reply and return forms): the head, GoBack and the form's own
// check script, the form form1 with its hidden fields, the grey box with
// the title bar, the panels' cell, the form's own rows and the button row.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::library {

struct BorrowForm {
  std::string_view title{};   // in the title bar
  std::string_view action{};  // "BOOK_BorrowDo.asp"
  bool checked = true;        // the form runs check() before it is posted
  std::string check{};        // the page's own script functions, after GoBack
  std::string hiddenFields{}; // ready markup, first in the form
};

// Writes everything up to the opened cell that holds the panels.
void writeFormTop(runtime::PageContext& ctx, const BorrowForm& form);

// Closes the panels' cell, writes the form's own rows (ready markup) and,
// under the box, the buttons (ready markup) aligned right, then the end of
// the page.
void writeFormEnd(runtime::PageContext& ctx, std::string_view rows, std::string_view buttons);

// "确认" (submit btnOK), an ideographic space and "返回" (btnret, GoBack()).
inline constexpr std::string_view kConfirmButtons =
    "<input type=\"submit\" name=\"btnOK\" id=\"btnOK\" value=\"确认\" class=\"buttons02\">　"
    "<input type=\"button\" name=\"btnret\" id=\"btnret\" value=\"返回\" class=\"buttons02\" onclick=\"GoBack()\">";

// What the desks' saves answer for a record that has moved on.
inline constexpr std::string_view kRecordHandled = "该借阅记录不存在或已被处理，操作未执行！";

// The answer of a desk's save over the record `key`: the box with `msg`
// when the step changed it; an empty answer when the record has gone; the
// box with kRecordHandled when it has moved on to another state.
[[noreturn]] void answerStep(runtime::PageContext& ctx, bool changed, long long key, std::string_view msg,
                             std::string_view ownList);

// check(): refuses a count that isNumber of type.js rejects, with `message`
// and the focus on the field `field` of form1.
std::string countCheck(std::string_view field, std::string_view message);

// A hidden field with its value attribute-encoded.
std::string hiddenField(std::string_view name, const Value& value);

}  // namespace lumora::library
