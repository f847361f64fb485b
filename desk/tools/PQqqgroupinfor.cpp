// The group form pop-up: adds one of the user's groups, renames or renumbers
// it, or deletes it with its members; then alerts, closes and reloads the
// user-group page (after an add also the tools pane's list). Only groups of
// the signed-in user are touched.
#include "desk/tools/pages.h"

#include "desk/tools/group_values.h"
#include "platform/value/value.h"
#include "runtime/frame/startup.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"
#include "runtime/output/ordered_form.h"

namespace lumora::desk::tools {
namespace {

constexpr std::string_view kGone = "该用户组不存在，可能已被删除！";

constexpr std::string_view kHead = R"~(<html>
<head>
<title>组编辑</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="JavaScript" src="type.js"></script>
<script language="javascript">
)~";
constexpr std::string_view kHeadAfterOrderCheck = R"~(function check() {
	var f = document.form1;
	if (f.GroupName.value == "") {
		alert("请填写组名称");
		f.GroupName.focus();
		return false;
	}
	if (!isIssueIDValid(f.OrderNumber.value)) {
		f.OrderNumber.focus();
		return false;
	}
	return true;
}
</script>
</head>
<body leftmargin=5 topmargin=5 marginwidth=5 marginheight=5 bgcolor="#ffffff" onload="if (document.form1) document.form1.GroupName.focus()">
)~";

// The closing script: out of sight, the alert, close, reload the opener
// (and after an add the tools pane's list, which may have gone meanwhile).
void close(runtime::PageContext& ctx, std::string_view message, bool reloadPane) {
  std::string o = "<script language=javascript>\r\nwindow.moveTo(-8000,-100);\r\nalert(\"" + std::string(message) +
                  "\");\r\nwindow.close();\r\nopener.location.reload();\r\n";
  if (reloadPane) o += "try { opener.opener.frames['list'].location.reload(); } catch (e) {}\r\n";
  ctx.response.write(o + "</script>\r\n");
  runtime::endPage();
}

void writeForm(runtime::PageContext& ctx, bool edit, const std::string& key, const Value& name, const Value& order) {
  std::string o = "<form method=post name=form1 id=form1 action=\"?action=" + std::string(edit ? "editclass" : "addclass") +
                  "&save=true\" onsubmit=\"return check()\">\n";
  if (edit) o += "<input type=hidden name=OAID value=\"" + html::attr(key) + "\">\n";
  o += "<fieldset style=\"border: 1px solid #6699cc\"><legend><b><font color=orange>" +
       std::string(edit ? "修改组" : "新增组") + "</font></b></legend>\n"
       "<table width=\"100%\" bgcolor=\"#e6f0fa\">\n"
       "<tr><td>组名称：</td><td><input type=text name=GroupName size=20 maxlength=10 value=\"" + html::attr(name) +
       "\"></td></tr>\n"
       "<tr><td>序&nbsp;&nbsp;号：</td><td><input type=text name=OrderNumber size=20 maxlength=5 value=\"" +
       html::attr(order) + "\"></td></tr>\n"
       "<tr><td colspan=2 align=center><input type=submit name=btnAdd value=\"" + std::string(edit ? "更新" : "保存") +
       "\" class=buttonsShort> <input type=button value=\"关闭\" class=buttonsShort onclick=\"window.close()\"></td></tr>\n"
       "</table>\n</fieldset>\n</form>\n";
  ctx.response.write(runtime::crlf(o));
}

// Both values are checked before any statement, so neither engine stores
// what the other would refuse.
long long checkedOrder(runtime::PageContext& ctx) {
  if (!fitsGroupName(ctx.request["GroupName"].toText()))
    throw VbError(vberr::kInvalidCall, "String or binary data would be truncated.");
  const auto order = groupOrderNumber(ctx.request["OrderNumber"].toText());
  if (!order) throw VbError(vberr::kTypeMismatch, "Type mismatch");
  return *order;
}

}  // namespace

void PQqqgroupinfor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.write(runtime::crlf(std::string(kHead) + runtime::isIssueIDValidScript("") + std::string(kHeadAfterOrderCheck)));
  const std::string action = ctx.request["action"].toText();
  const bool save = ctx.request["save"].toText() == "true";
  const std::string key = ctx.request["OAID"].toText();
  const Value me = ctx.session.get("UserName");

  if (action == "delclass") {
    const auto group = ownGroup(ctx, key);
    if (group) {
      auto tx = ctx.db().begin();
      ctx.db().execute("DELETE FROM OA_QQGroup WHERE OAID = ?", {*group});
      ctx.db().execute("DELETE FROM OA_QQGroupUser WHERE GroupID = ?", {*group});
      tx.commit();
    }
    close(ctx, group ? "删除成功" : kGone, false);
  }
  if (action == "addclass" && save) {
    const long long order = checkedOrder(ctx);
    ctx.db().execute("INSERT INTO OA_QQGroup (GroupName, UserName, OrderNumber) VALUES (?, ?, ?)",
                     {ctx.request["GroupName"], me, order});
    close(ctx, "添加组成功", true);
  }
  if (action == "addclass") {
    writeForm(ctx, false, "", Value(), Value());
  } else if (action == "editclass" && key.empty()) {
    runtime::endPage();
  } else if (action == "editclass" && save) {
    const long long order = checkedOrder(ctx);
    const auto group = ownGroup(ctx, key);
    if (group)
      ctx.db().execute("UPDATE OA_QQGroup SET GroupName = ?, OrderNumber = ? WHERE OAID = ?",
                       {ctx.request["GroupName"], order, *group});
    close(ctx, group ? "更新组成功" : kGone, false);
  } else if (action == "editclass") {
    Value name, order;
    if (const auto group = ownGroup(ctx, key)) {
      for (const auto& row : ctx.db().query("SELECT GroupName, OrderNumber FROM OA_QQGroup WHERE OAID = ?", {*group})) {
        name = row["GroupName"];
        order = row["OrderNumber"];
      }
    }
    writeForm(ctx, true, key, name, order);
  }
  ctx.response.write("</body>\r\n</html>\r\n");
}

}  // namespace lumora::desk::tools
