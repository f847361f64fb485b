// What the help desk's searched lists and their condition dialogs share
// (the query of all requests, the knowledge base): the dialog's rows and
// the conditions a dialog's terms become.
#pragma once

#include <string>
#include <string_view>

#include <initializer_list>

#include "platform/value/value.h"
#include "runtime/frame/page.h"
#include "runtime/output/search_bar.h"

namespace lumora::helpdesk {

// One condition row of a dialog: the orange caption and its control.
std::string dialogRow(std::string_view caption, const std::string& control);
// A text box of a dialog, named and id'd `name`.
std::string dialogTextBox(std::string_view name, std::string_view cls = "middletext", std::string_view more = "");
// Writes the dialog's type row: the select ReqTypeID with "----所有类型----"
// and the whole request-type tree, nothing selected.
void writeDialogTypes(runtime::PageContext& ctx, std::string_view caption);
// The dialog's buttons 确定 (doSubmit) and 关闭 (pickerClose) in their row.
extern const std::string_view kDialogButtons;

// The hidden form `form1` that carries a dialog's values to the list
// (`action`), one empty field a name, then the end of the page.
std::string dialogValuesForm(std::string_view action, std::initializer_list<std::string_view> names);

// The column contains the keyword, "%", "_" and "[" in it matching
// themselves.
void addContains(runtime::search::Condition& cond, std::string_view column, const std::string& keyword);

// The day of a dialog's date text, at midnight; a text that is no date is
// a type mismatch (the standard error report) before any statement runs.
Date dialogDay(const std::string& text);

// The condition of a term both dialogs have, on the columns of `alias`
// (the compiler's account, the number, the subject, the content, the
// first and the last day, that day counted whole); false for another kind.
bool addSharedTerm(runtime::search::Condition& cond, const runtime::search::Criterion& term, std::string_view alias);

}  // namespace lumora::helpdesk
