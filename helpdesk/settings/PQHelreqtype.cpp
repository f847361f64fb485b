// The request-type form: a new child of a type (or a new top-level type,
// parent 0), or the stored values of one type.
#include "helpdesk/settings/pages.h"

#include <string>

#include "helpdesk/settings/request_types.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::settings {

void PQHelreqtype::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  runtime::PQgetsysI_init(ctx, "PQgetsys2I_init");
  if (!runtime::haspower(ctx, "CHKQAA09")) runtime::endPage();
  auto& in = ctx.request;
  const std::string mode = in["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();

  runtime::OrderedValues values;
  values.key = in["ReqTypeID"];
  values.hiddenFields = "<input type=\"hidden\" name=\"ParentID\" value=\"" + html::attr(in["ParentID"]) + "\">";
  std::string caption;
  if (mode == "add") {
    // A key that is no whole number fails as its look-up would.
    const long long parent = runtime::wholeNumber(in["ParentID"]);
    const Value name = ctx.db().scalar("SELECT ReqTypeName FROM ZQ_ReqType WHERE ReqTypeID = ?", {parent});
    caption = "新建" + (name.isEmpty() ? std::string() : "(" + html::text(name) + ")") + "子请求类型";
  } else {
    const long long key = runtime::wholeNumber(in["ReqTypeID"]);
    const db::Recordset rs =
        ctx.db().query("SELECT ReqTypeName, OrderNumber, Remark FROM ZQ_ReqType WHERE ReqTypeID = ?", {key});
    if (!rs.eof()) {
      values.name = rs["ReqTypeName"];
      values.order = rs["OrderNumber"];
      values.remark = rs["Remark"];
    }
    caption = "修改请求类型";
  }
  runtime::writeOrderedForm(ctx, kRequestTypeForm, caption, values);
}

}  // namespace lumora::helpdesk::settings
