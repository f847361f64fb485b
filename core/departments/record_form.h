// The form page shared by the department and the folder form: header bar,
// name, order number and description rows, the client check of the two
// required fields, and the two buttons.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::core::departments {

struct RecordForm {
  std::string_view action;       // the save page
  std::string header;            // ready markup
  std::string hiddenFields;      // ready markup, before the name field
  std::string_view nameLabel;    // "部门名称"
  std::string_view nameField;    // "DepartName"
  std::string nameAttributes;    // ' maxlength="15"'
  std::string_view nameMissing;  // the alert of an empty name
  std::string_view orderLabel;   // "部门序号"
  std::string orderAttributes;   // ' maxlength="5" size="30"'
  std::string_view orderNoun;    // what the order number's alerts name it by ("部门": "部门序号")
  std::string_view remarkLabel;  // "部门描述"
  std::string remarkAttributes;  // ' cols="47" rows="7"'
  Value name, orderNumber, remark;  // stored values; Empty for a new record
};

// Writes the whole page; stored values are encoded where they land.
void writeRecordForm(runtime::PageContext& ctx, const RecordForm& form);

// The save's own check of a posted order number, for posts that did not
// pass the form's: the whole number, or a redirect to the box that steps
// back to the form with the form's alert text (the column holds whole
// numbers only, so "1.5" is refused as well).
long long postedOrderNumber(runtime::PageContext& ctx, std::string_view noun);

}  // namespace lumora::core::departments
