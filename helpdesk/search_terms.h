// What the help desk's searched lists and their condition dialogs share
// (the query of all requests, the knowledge base): the row ticks of the
// list form, the dialog's date check, and the conditions a dialog's terms
// become.
#pragma once

#include <string>
#include <string_view>

#include "platform/value/value.h"
#include "runtime/output/search_bar.h"

namespace lumora::helpdesk {

// The tick functions of a list form `searchform` with the header box
// `clickall`: selectall(v), isselected() (the ticked rows' keys into
// dellist, joined by "*"), changechecked(box) and isallselected().
extern const std::string_view kRowTickScript;

// The dialog's doSubmit(): a start or end date that is not empty must pass
// isDate (type.js), the start first; then doSearch().
extern const std::string_view kDialogDateCheck;

// The column contains the keyword, "%", "_" and "[" in it matching
// themselves.
void addContains(runtime::search::Condition& cond, std::string_view column, const std::string& keyword);

// The day of a dialog's date text, at midnight; a text that is no date is
// a type mismatch (the standard error report) before any statement runs.
Date dialogDay(const std::string& text);

}  // namespace lumora::helpdesk
