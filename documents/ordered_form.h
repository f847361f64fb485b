// The form of a named, ordered administration record (a work stage, a
// process template): name, order number and description, the browser's
// checks, and the same checks made again by the save page for posts that
// did not come through the form.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::documents {

struct OrderedForm {
  std::string_view noun;       // "工作点", "流程模板": the word of every label and message
  std::string_view nameField;  // "StagName", "ModelName"
  std::string_view action;     // the save page
};

// The stored or empty values a form shows.
struct OrderedValues {
  Value key, name, order, remark;
};

// Writes the whole form page under `caption`; values are encoded.
void writeOrderedForm(runtime::PageContext& ctx, const OrderedForm& form, std::string_view caption,
                      const OrderedValues& values);

// The whole form page: start-ups, the right, the mode ("add" or "edit",
// exact; anything else ends the page empty), the record read by `editSql`
// (one bound key, the columns name, order number and description) and the
// form. A record that has gone shows empty fields under the edit caption.
struct OrderedFormPage {
  OrderedForm form;
  std::string_view right;
  std::string_view addCaption, editCaption;
  std::string_view editSql;
};
void runOrderedFormPage(runtime::PageContext& ctx, const OrderedFormPage& page);

enum class EmptyRow { Shown, Left };

// The end of an administration form: the red note "*号要求必须填写" (with an
// empty row under it, or not), the end of the panel and the right-aligned
// buttons "确认" and "返回", then the end of the form and the page.
void writeFormEnd(runtime::PageContext& ctx, EmptyRow emptyRow);

enum class OrderCheck { Ok, Empty, NotNumber, Negative };

struct OrderNumber {
  OrderCheck check = OrderCheck::Empty;
  long long value = 0;  // the whole part, when check is Ok
};

// An order number as the form accepts it: blanks around, an optional sign,
// digits and an optional fraction, which is dropped as the form's parseInt
// drops it ("1.5" is 1). Empty text, other characters or more than nine
// digits are refused, and so is a value below 0.
OrderNumber readOrderNumber(std::string_view text);

// The length a text field's maxlength counts: characters, not bytes.
std::size_t characterCount(std::string_view text);

// The posted values once they pass the form's checks.
struct OrderedInput {
  std::string name;
  long long order = 0;
  std::string remark;
};

// Checks the post as the form does (a name of 1 to 15 characters, then the
// order number); a refusal ends the page in the box that steps back to the
// form, with the form's own message.
OrderedInput checkOrderedInput(runtime::PageContext& ctx, const OrderedForm& form);

}  // namespace lumora::documents
