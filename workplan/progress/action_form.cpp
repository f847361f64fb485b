// The plan row and the form of the action pages.
#include "workplan/progress/action_form.h"

#include <vector>

#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "workplan/plan_records.h"
#include "platform/value/whole.h"

namespace lumora::workplan::progress {

// Loads a plan, refuses or finishes an action, changes the plan's state and draws the form for
// OA_Apply.asp and OA_Stop.asp. Both pages load the plan first and test actor and state against
// it; then they either save through moveState and end in closeActionWindow, or draw the form. The
// form posts back to its own page with save set to true, so the saving request runs the same tests
// again. Loading and saving are separate statements, which is why moveState repeats the expected
// state in its UPDATE.
ActionPlan loadActionPlan(runtime::PageContext& ctx) {
  ActionPlan plan;
  const std::optional<long long> key = whole::read(ctx.request["ZQID"], whole::kKey);
  plan.key = key.value_or(0);
  const db::Recordset rs = ctx.db().query(
      "SELECT Name, UserList, Sponsor, IsCheck, ODate FROM OA_Work_Plan WHERE ZQID = ?", {plan.key});
  // The key is tested as well as the row: an unreadable ZQID was queried as 0, and a row with that
  // key must not stand in for it.
  if (!key || rs.eof()) {
    ctx.response.write("对不起，申请的计划编号在数据库中已经不存在！");
    runtime::endPage();
  }
  // The columns are kept as Values, not texts, because the callers ask for more than the text:
  // sponsor.isText() before comparing the user, oDate.isBlank() before offering today's date.
  plan.name = rs["Name"];
  plan.userList = rs["UserList"];
  plan.sponsor = rs["Sponsor"];
  plan.isCheck = rs["IsCheck"];
  plan.oDate = rs["ODate"];
  return plan;
}

void refuseActor(runtime::PageContext& ctx) {
  ctx.response.write("您没有权利提交完成申请！");
  runtime::endPage();
}

// Answers two cases: the loaded state does not offer the action, or moveState found no row left in
// that state.
void refuseState(runtime::PageContext& ctx) {
  ctx.response.write("对不起，该计划当前的状态不允许此操作！");
  runtime::endPage();
}

void closeActionWindow(runtime::PageContext& ctx) {
  // The page runs in a frame of the pop-up, so parent is the pop-up itself and creator the list
  // window that opened it. The reload comes before the close; without a creator the script stops
  // there and the window stays open.
  ctx.response.write("<script language=\"javascript\">\nparent.creator.location.reload();\nparent.window.close();\n</script>\n");
  runtime::endPage();
}

bool moveState(runtime::PageContext& ctx, long long plan, std::string_view from, std::string_view to,
               std::string_view setColumns, const std::vector<Value>& values) {
  // The order must follow the question marks: new state, values of setColumns, key, old state.
  // Resuming plan 12 gives "SET IsCheck = ?, Ousername = ?, DDate = ? WHERE ZQID = ? AND IsCheck =
  // ?" with "0", user, date, 12, "3".
  std::vector<Value> params{std::string(to)};
  params.insert(params.end(), values.begin(), values.end());
  params.push_back(plan);
  params.push_back(std::string(from));
  std::string sql = "UPDATE OA_Work_Plan SET IsCheck = ?";
  if (!setColumns.empty()) sql += ", " + std::string(setColumns);
  sql += " WHERE ZQID = ? AND IsCheck = ?";
  // Test and write are one statement, so no other save can slip in between. No row hit means the
  // state changed or the plan is gone.
  return ctx.db().execute(sql, params) > 0;
}

// The page, labels, date field and message of the form are written unescaped and must be fixed
// texts of the calling code. The plan name, request values, user name and date are escaped here.
void writeActionForm(runtime::PageContext& ctx, const ActionPlan& plan, const ActionForm& form) {
  auto& out = ctx.response;
  out.write("<html>\n<head>\n<title></title>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
            "<script language=\"javascript\" src=\"../PQQUELLIN.js\"></script>\n"
            "<script language=\"javascript\" src=\"../type.js\"></script>\n"
            "<link rel=\"stylesheet\" href=\"../style.css\" type=\"text/css\">\n"
            "<link rel=\"stylesheet\" href=\"../table.css\" type=\"text/css\">\n"
            "<script language=\"javascript\">\nfunction check() {\n");
  // Without a date field check() just returns true. With one, a blank or unparsable date stops the
  // submit; dashes become slashes first, so YYYY-MM-DD is tested as YYYY/MM/DD.
  if (!form.dateField.empty())
    out.write("  var f = document.form1." + std::string(form.dateField) +
              ";\n  if (f.value.replace(/\\s/g, \"\") === \"\" || isNaN(Date.parse(f.value.replace(/-/g, \"/\")))) {\n"
              "    alert(\"" + std::string(form.dateMessage) + "\");\n    f.focus();\n    return false;\n  }\n");
  // The action address has no query string, so source and ZQID must travel as hidden fields for
  // the saving request to find the plan and the step again. The actor shown is the session's user,
  // not a stored name.
  out.write("  return true;\n}\n</script>\n</head>\n"
            "<body topmargin=\"5\" leftmargin=\"5\" style=\"margin:5px 0 0 5px\">\n"
            "<form id=\"form1\" name=\"form1\" method=\"post\" action=\"" + std::string(form.page) +
            "\" onsubmit=\"return check()\">\n<input type=\"hidden\" name=\"save\" value=\"true\">\n"
            "<input type=\"hidden\" name=\"source\" value=\"" + html::attr(ctx.request["source"]) + "\">\n"
            "<table width=\"100%\" bgcolor=\"#F5F5F5\"><tr><td>\n"
            "<table width=\"100%\" border=\"1\" cellpadding=\"3\" cellspacing=\"0\">\n"
            "<tr><td colspan=\"2\" bgcolor=\"#336699\" height=\"19\"><img src=\"../images/arrow1.gif\" align=\"absmiddle\">"
            " <font color=\"#ffffff\">计划完成申请</font></td></tr>\n"
            "<tr><td align=\"right\">工作计划名称：</td><td>" + html::text(plan.name) +
            "<input type=\"hidden\" name=\"ZQID\" value=\"" + html::attr(ctx.request["ZQID"]) + "\"></td></tr>\n"
            "<tr><td align=\"right\">" + std::string(form.actorLabel) + "</td><td>" +
            html::text(runtime::showusername(ctx, ctx.session.get("UserName"))) + "</td></tr>\n"
            "<tr><td align=\"right\">实际工时：</td><td>" + html::text(Value(form.manDays).toText()) +
            "&nbsp;人日</td></tr>\n<tr><td align=\"right\">" + std::string(form.dateLabel) + "</td><td>");
  // A date shown as text is not posted, so the saving request receives none.
  if (form.dateField.empty())
    out.write(html::text(form.date));
  else
    out.write("<input type=\"text\" name=\"" + std::string(form.dateField) +
              "\" class=\"middletext\" maxlength=\"25\" value=\"" + html::attr(form.date) +
              "\">&nbsp;<font color=\"gray\">格式：YYYY-MM-DD</font>");
  out.write("</td></tr>\n<tr><td></td><td><font color=\"red\">*号要求必须填写</font></td></tr>\n</table>\n"
            "</td></tr></table>\n<table width=\"100%\"><tr><td height=\"10\"></td></tr><tr><td align=\"right\">"
            "<input type=\"submit\" name=\"btnOK\" value=\"确认\" class=\"buttons02\"> "
            "<input type=\"button\" name=\"btnret\" value=\"关闭\" class=\"buttons02\" onclick=\"parent.window.close();\">"
            "</td></tr></table>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::workplan::progress
