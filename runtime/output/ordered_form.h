// The form of a named, ordered administration record (a work stage, a
// process template, a request type): name, order number and description,
// the browser's checks, and the same checks made again by the save page
// for posts that did not come through the form. The official documents and
// the help desk keep their stages and templates with it.
#pragma once

#include <string>
#include <string_view>

#include "runtime/frame/page.h"
#include "runtime/output/list_scripts.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// How a save answers a post that the form's checks would have refused.
enum class Refusal {
  Box,          // the box that steps back to the form, with the form's message
  ErrorReport,  // the standard error report of the save's page method
};

struct OrderedForm {
  std::string_view noun;       // "工作点", "流程模板": the word of every message
  std::string_view nameField;  // "StagName", "ModelName"
  std::string_view action;     // the save page
  std::string_view keyField = "ODID";  // the hidden key, empty for a new record
  int depth = 0;               // folders below the site root, for the files and pictures
  // The labels; empty ones are the noun followed by 名称, 序号 and 描述.
  std::string_view nameLabel = {}, orderLabel = {}, remarkLabel = {};
  int remarkCols = 46;
  Refusal refusal = Refusal::Box;
};

// The stored or empty values a form shows.
struct OrderedValues {
  Value key, name, order, remark;
  std::string hiddenFields;  // ready markup before the key field (further hidden fields)
  std::string extraRows;     // ready markup: rows between the order number and the description
};


// Writes the whole form page under `caption`; values are encoded.
void writeOrderedForm(PageContext& ctx, const OrderedForm& form, std::string_view caption,
                      const OrderedValues& values);

// What the form page does with an edit key that is no whole number.
enum class BadKey {
  Report,  // the look-up fails with the standard error report
  Empty,   // the page ends empty, before any SQL
};

// The whole form page: start-ups, the right, the mode ("add" or "edit",
// exact; anything else ends the page empty), the record read by `editSql`
// (one bound key, the columns name, order number and description) and the
// form. A record that has gone shows empty fields under the edit caption.
struct OrderedFormPage {
  OrderedForm form;
  std::string_view right;
  std::string_view addCaption, editCaption;
  std::string_view editSql;
  BadKey badKey = BadKey::Report;
};
void runOrderedFormPage(PageContext& ctx, const OrderedFormPage& page);

enum class EmptyRow { Shown, Left };

// The end of an administration form: the red note "*号要求必须填写" (with an
// empty row under it, or not), the end of the panel and the right-aligned
// buttons "确认" and "返回", then the end of the form and the page.
void writeFormEnd(PageContext& ctx, EmptyRow emptyRow);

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
// order number); a refusal ends the page as `form.refusal` says, with the
// form's own message, before anything is stored. Where refusals are error
// reports, a request without the name and the order number (no post of the
// form at all) ends the page empty.
OrderedInput checkOrderedInput(PageContext& ctx, const OrderedForm& form);

// Ends the page as `refusal` says with `msg`: the box that steps back, from
// a page `depth` folders below the root, or the standard error report.
[[noreturn]] void refusePost(PageContext& ctx, Refusal refusal, const std::string& msg, int depth = 0);

}  // namespace lumora::runtime::output
