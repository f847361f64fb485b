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
  std::string_view check{};   // the page's own script functions, after GoBack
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

// A hidden field with its value attribute-encoded.
std::string hiddenField(std::string_view name, const Value& value);

}  // namespace lumora::library
