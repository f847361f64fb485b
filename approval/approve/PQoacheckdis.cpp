// The approval trace of one application: node by node, in node-number
// order, the decisions passed on there with opinion, approver and time.
// It opens for the applicant and the application's approvers.
#include "approval/approve/pages.h"

#include <map>
#include <string>
#include <vector>

#include "approval/approve/application.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::approval::approve {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<title>申请单审批过程查看</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="style.css" type="text/css" title="style">
<script language="JavaScript" src="type.js"></script>
<link rel="stylesheet" href="table.css" type="text/css">
</head>
<body leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
<div align="center">
<table width="100%" border="0" cellspacing="0" cellpadding="0" class="ISSUETBL" bordercolorlight="#054B92" style="font-family:宋体; font-size:9pt; color:#000099">
)HTML";

constexpr std::string_view kNoRecord =
    "<tr><td colspan=\"2\" height=\"100%\" align=\"center\"><br><br>"
    "<table width=\"306\" border=\"0\" cellspacing=\"1\" cellpadding=\"4\" bgcolor=\"#336699\" height=\"100\">"
    "<tr><td class=\"main1\" width=\"292\" height=\"53\" bgcolor=\"#F5F5F5\" valign=\"middle\">"
    "<p align=\"center\">没有审批记录</p></td></tr></table></td></tr>\n";

struct Decision {
  std::string checker, agree, idea, date;
};

void writeBlock(runtime::PageContext& ctx, const std::string& nodeName, const std::string& id, const Decision& d) {
  auto& out = ctx.response;
  const std::string verdict = d.agree == "1" ? "<font color=\"red\">同&nbsp;&nbsp;意</font>" : "<font color=\"red\">不同意</font>";
  out.write("<tr bgcolor=\"#BFBFBF\" height=\"20\"><td width=\"100%\" valign=\"bottom\" nowrap>&nbsp;【" + verdict +
            "】工作点：" + html::text(nodeName) + "</td>" +
            "<td align=\"right\"><a href=\"javascript:void(0)\" onclick=\"document.getElementById('" + id +
            "').style.display='none'\"><img src=\"images/minimize.gif\" border=\"0\" alt=\"隐藏\"></a>"
            "<a href=\"javascript:void(0)\" onclick=\"document.getElementById('" + id +
            "').style.display=''\"><img src=\"images/maximize.gif\" border=\"0\" alt=\"显示\"></a></td></tr>\n");
  const std::string who = url::param(d.checker);
  const std::string name = html::text(runtime::showusername(ctx, Value(d.checker)));
  const std::string shown = runtime::hasqianming(ctx, Value(d.checker))
                                ? "<img src=\"showqianming.asp?UserName=" + who + "\" border=\"0\" alt=\"" + name + "\">"
                                : name;
  out.write("<tr id=\"" + id + "\" name=\"" + id + "\"><td colspan=\"2\" bgcolor=\"#F5F5F5\">"
            "<table width=\"100%\" border=\"0\"><tr><td colspan=\"2\" bgcolor=\"#FFFFFF\">" + html::text(d.idea) +
            "</td></tr><tr><td bgcolor=\"#F5F5F5\" height=\"30\" align=\"left\" valign=\"middle\">审批人：<br>"
            "<a href=\"PeopleInforDis.asp?UserName=" + who + "\">" + shown + "</a></td>" +
            "<td width=\"360\" bgcolor=\"#F5F5F5\" align=\"right\" nowrap><font size=\"2\"> 时间：" +
            html::text(d.date) + "</font></td></tr></table></td></tr>\n");
}

}  // namespace

void PQoacheckdis::I_init(runtime::PageContext& ctx) {
  ctx.response.setBuffer(true);
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value kind = ctx.request["CurrentUsrID"];
  const Value key = ctx.request["UsrID"];
  approve::requireOpenApplication(ctx, kind, key);
  const std::optional<approve::ApplicationTable> app = approve::applicationTable(ctx.db(), kind);
  const std::optional<long long> row = whole::read(key, whole::kKindKey);

  auto& out = ctx.response;
  out.write(kHead);
  out.write("<tr><td colspan=\"2\" bgcolor=\"#336699\" height=\"20\"><font color=\"#FFFFFF\">&nbsp;审批过程查看</font></td></tr>\n");
  out.write("<tr height=\"30\"><td nowrap><b><font color=\"#ff6000\">&nbsp;申请单编号：" +
            html::text(approve::applicationNumber(kind.toText(), key.toText())) + "</font></b></td>");
  out.write("<td align=\"right\" width=\"100%\">");
  if (ctx.request["source"].toText() == "user")
    out.write("<input type=\"button\" value=\" 返回 \" class=\"buttons02\" id=\"btnSearch\" name=\"btnSearch\""
              " onclick=\"history.back()\">");
  out.write("</td></tr>\n");

  int blocks = 0;
  if (app && row) {
    // Every decision passed on, read once and grouped by node.
    std::map<long long, std::vector<Decision>> byNode;
    for (const db::Row& r : ctx.db().query("SELECT CurrentStag, Checker, ISAgree, OAIdea, OADate FROM OA_CheckProcess"
                                           " WHERE CurrentUsrID = ? AND UsrID = ? AND ContinueNext = ?"
                                           " ORDER BY OADate",
                                           {app->kind, *row, "1"}))
      byNode[r["CurrentStag"].toInt64()].push_back(
          {r["Checker"].toText(), r["ISAgree"].toText(), r["OAIdea"].toText(), r["OADate"].toText()});
    int ordinal = 0;
    for (const db::Row& n : ctx.db().query(
             "SELECT NodeNumber, NodeName FROM OA_ProcessNode WHERE CheckProcessID = ? ORDER BY NodeNumber",
             {app->process})) {
      ++ordinal;
      const auto found = byNode.find(n["NodeNumber"].toInt64());
      if (found == byNode.end()) continue;
      int j = 0;
      for (const Decision& d : found->second) {
        writeBlock(ctx, n["NodeName"].toText(), "trReqHistory" + std::to_string(ordinal) + std::to_string(++j), d);
        ++blocks;
      }
    }
  }
  if (blocks == 0) out.write(kNoRecord);
  out.write("</table>\n</div>\n</body>\n</html>\n");
}

}  // namespace lumora::approval::approve
