// The confirm and wait pages of the three-step deletes: a confirmation box
// whose form carries the record's key to the next page, and a notice that
// sends the browser on to the delete page at once. They carry no start-up:
// the delete page tests the session, the right and the key.
#pragma once

#include <initializer_list>
#include <string_view>

#include "runtime/frame/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::frame {

struct ConfirmBox {
  std::string_view action;      // the page the form posts to
  std::string_view question;    // the question before the value
  std::string_view shownValue;  // request value named in the question; "" for none
  std::string_view afterValue;  // the question after the value
  std::string_view reminder;    // markup after the question; "" for none
  std::string_view keyField;    // the hidden field, filled from the request value of that name
  std::string_view title = "Quellin 系统提示";  // the title bar's fixed text
  std::string_view assets = {};  // prefix of the style and script files: "../" below the root
  std::string_view submitId = {};  // id of the button 删除; "" for none
  struct FieldId {
    std::string_view field, id;
  } hiddenId = {};  // the one hidden field that carries an id, if any
};

// Writes the whole confirm page; request values are encoded where they land.
void writeConfirmPage(PageContext& ctx, const ConfirmBox& box);
// The same with several hidden fields, in the order given, each filled from
// the request value of its name; box.keyField is not used.
void writeConfirmPage(PageContext& ctx, const ConfirmBox& box,
                      std::initializer_list<std::string_view> hiddenFields);

enum class WaitLine { Going, Picture };

// Writes the whole wait page; its refresh goes to `target` followed by the
// URL-encoded request value `keyField`. `assets` leads the picture's path
// ("../" for a page below the root).
void writeWaitPage(PageContext& ctx, std::string_view target, std::string_view keyField,
                   WaitLine line, std::string_view assets = {});
// The same handing on several request values, in the order given, each
// URL-encoded: target?a=..&b=..
void writeWaitPage(PageContext& ctx, std::string_view target,
                   std::initializer_list<std::string_view> fields, WaitLine line,
                   std::string_view assets = {});

}  // namespace lumora::runtime::frame
