// The work-point forms of process templates and of documents' flows: the
// client functions (the checks before the post and the handler picker that
// fills the handler fields), the rows of the stage, the handlers and the
// two rules, and the radios' stored form.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::documents {

struct WorkPointForm {
  std::string_view action;    // the save page
  std::string_view picker;    // the handler picker's address
  int pickerWidth = 0, pickerHeight = 0;
  std::string_view bodyTag;   // the page's own <body ...>
  bool stageRequired = false; // check() also refuses a form without a stage
  std::string_view namesClass;  // class of the read-only names box
};

// The head from the style sheets on, the script with GoBack, check and
// openWin, the body and the opening of the form `form1`.
void writeWorkPointHead(runtime::PageContext& ctx, const WorkPointForm& form);

struct WorkPointRows {
  long long stage = 0;        // the stage option marked; 0 marks none
  Value userList;             // the stored handler list, carried in EmailTo
  std::string names;          // the handlers' names shown
  bool insertAllowed = true;  // 允许 checked, else 禁止
  bool oneFinishes = true;    // 一人完成继续 checked, else 全部完成继续
};

// The rows of the stage select (every stage by order number), the picker
// button with the handler fields, and the radios IsInsert and ContinueType.
void writeWorkPointRows(runtime::PageContext& ctx, const WorkPointForm& form, const WorkPointRows& rows);

// The stored form of a posted radio: "1" stays "1", anything else is "0".
std::string pointFlag(const Value& posted);

}  // namespace lumora::documents
