// The approver's decision form for one application at the node where it
// waits, filled with the approver's own decision saved at that node.
#include "approval/approve/pages.h"

#include "approval/approve/application.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::approval::approve {
namespace {

constexpr const char* kScript = R"(<script language="JavaScript">
function check(Otype) {
  document.form1.operate.value = Otype;
  document.getElementById("wait1").style.display = "";
  document.getElementById("a1").style.display = "none";
  document.form1.submit();
  return true;
}
</script>
)";

}  // namespace

void PQoacheck::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  if (!approve::hasAnyApprovalRight(ctx)) runtime::endPage();

  const Value kind = ctx.request["CurrentUsrID"];
  const Value key = ctx.request["UsrID"];
  const std::optional<approve::ApplicationTable> app = approve::applicationTable(ctx.db(), kind);
  const std::optional<long long> row = whole::read(key, whole::kKindKey);
  db::Recordset rs;
  if (app && row)
    rs = ctx.db().query("SELECT UserName, WorkStag FROM " + ctx.db().driver().quoteIdent(app->table) + " WHERE " +
                            app->keyColumn + " = ?",
                        {*row});
  // An application the user has no part in reads as missing: the key alone
  // opens nothing.
  if (!app || !row || rs.eof() || !approve::mayOpenDecisionForm(ctx, *app, *row, rs["UserName"])) {
    ctx.response.write("该申请单记录已经不存在！");
    runtime::endPage();
  }
  const Value stage = rs["WorkStag"];
  const db::Recordset saved = ctx.db().query(
      "SELECT ISAgree, OAIdea FROM OA_CheckProcess"
      " WHERE CurrentUsrID = ? AND UsrID = ? AND Checker = ? AND CurrentStag = ?",
      {app->kind, *row, ctx.session["UserName"].toText(), stage.toInt64()});
  const std::string idea = saved.eof() ? "" : saved["OAIdea"].toText();
  const bool disagreed = !saved.eof() && saved["ISAgree"].toText() == "0";

  auto& out = ctx.response;
  out.write("<html>\n<head>\n");
  out.write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
  out.write("<script language=\"JavaScript\" src=\"PQQUELLIN.js\"></script>\n");
  out.write("<script language=\"JavaScript\" src=\"type.js\"></script>\n");
  out.write("<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\n");
  out.write("<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\n");
  out.write("<title></title>\n");
  out.write(kScript);
  out.write("</head>\n");
  out.write("<body topmargin=\"10\" leftmargin=\"0\">\n");
  out.write(R"(<div id="wait1" style="position:absolute; left:0px; top:0px; display:none">)"
            "<table width=\"100%\"><tr><td align=\"center\"><font color=\"red\">系统正在发送，请稍候... </font><br>"
            "<font color=\"blue\">Going...</font></td></tr></table></div>\n");
  out.write("<div id=\"a1\" align=\"center\">\n");
  out.write("<form name=\"form1\" method=\"post\" action=\"OA_CheckDo.asp\" onsubmit=\"return check('0')\">\n");
  out.write("<input type=\"hidden\" name=\"CurrentUsrID\" id=\"CurrentUsrID\" value=\"" + html::attr(kind) + "\">\n");
  out.write("<input type=\"hidden\" name=\"UsrID\" value=\"" + html::attr(key) + "\">\n");
  out.write("<input type=\"hidden\" name=\"operate\" value=\"\">\n");
  out.write("<input type=\"hidden\" name=\"CurrentStag\" value=\"" + html::attr(stage) + "\">\n");
  out.write("<table width=\"100%\" border=\"1\" cellspacing=\"0\" bordercolor=\"#C0C0C0\">\n");
  out.write("<tr><td width=\"7\"></td><td bgcolor=\"#336699\" height=\"23\">"
            "<font color=\"#FFFFFF\">&nbsp;&nbsp;申请单审批</font></td></tr>\n");
  out.write("<tr><td width=\"7\"></td><td height=\"8\"></td></tr>\n");
  out.write("<tr><td width=\"7\"></td><td><b><font color=\"#ff6000\">审批意见</font></b><br>"
            "<textarea name=\"OAIdea\" id=\"OAIdea\" rows=\"13\" cols=\"110\">" +
            html::text(idea) + "</textarea></td></tr>\n");
  out.write(std::string("<tr><td width=\"7\"></td><td height=\"30\">") +
            "<input type=\"radio\" name=\"agree\" value=\"1\"" + (disagreed ? "" : " checked") + ">同意申请" +
            "<input type=\"radio\" name=\"agree\" value=\"0\"" + (disagreed ? " checked" : "") + ">不同意申请" +
            "<input type=\"button\" name=\"btnNext\" value=\"执行下一流程\" title=\"保存当前的工作，继续执行下一流程\""
            " class=\"buttons02\" onclick=\"check('1')\">&nbsp;&nbsp;"
            "<input type=\"submit\" name=\"btnOK\" value=\" 保存当前工作 \" title=\"保存当前的工作，不继续下一流程\""
            " class=\"buttons02\" onclick=\"return check('0')\"></td></tr>\n");
  out.write("</table>\n</form>\n</div>\n</body>\n</html>\n");
}

}  // namespace lumora::approval::approve
