// The work-point form of a document's flow: a new point after a given one,
// or the stored values of one point. Only those who may change the flow see
// it, and only for the points the flow's state still lets them change.
#include "documents/routing/pages.h"

#include "documents/ordered_form.h"
#include "documents/routing/flow_edit.h"
#include "documents/templates/work_points.h"
#include "runtime/boxes.h"
#include "runtime/html.h"
#include "runtime/rights.h"
#include "runtime/startup.h"

namespace lumora::documents {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
)HTML";

// The picker answers with the accounts and their names, "$#@&!" between
// them; closed without saving it answers nothing and the fields stay.
constexpr std::string_view kScript = R"HTML(<script language="javascript">
function GoBack()
{
  window.history.back();
}
function check()
{
  if (document.form1.WorkStag.value == "") {
    alert("请选择工作点！");
    return false;
  }
  if (document.form1.EmailTo.value == "") {
    alert("请选择办理人员！");
    return false;
  }
  return true;
}
function openWin(url)
{
  pickerOpen(url, {width: 485, height: 380, args: ""}, function (value) {
    if (value == null || value === undefined || value === "") return;
    var parts = String(value).split("$#@&!");
    document.form1.EmailTo.value = parts[0];
    if (parts.length > 1) document.form1.EmailToDis.value = parts[1];
  });
}
</script>
</head>
<body marginheight="25" marginwidth="0" topmargin="25" leftmargin="0">
<form id="form1" name="form1" method="post" action="OD_ManageSequenceDo.asp" onsubmit="return check()">
)HTML";

std::string hidden(std::string_view name, std::string_view id, const Value& v) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\"" +
         (id.empty() ? std::string() : " id=\"" + std::string(id) + "\"") + " value=\"" + html::attr(v) + "\">\n";
}

std::string radio(std::string_view name, std::string_view id, std::string_view value, bool on, std::string_view label) {
  return "<input type=\"radio\" name=\"" + std::string(name) + "\" id=\"" + std::string(id) + "\" value=\"" +
         std::string(value) + "\"" + (on ? " checked" : "") + ">" + std::string(label);
}

std::string namesOf(db::Connection& db, const std::string& userList) {
  const std::vector<std::string> accounts = splitHandlers(userList);
  const auto known = handlerNames(db, accounts);
  std::string names;
  for (const std::string& account : accounts) {
    const auto found = known.find(account);
    if (found == known.end() || found->second.empty()) continue;
    names += names.empty() ? found->second : "、" + found->second;
  }
  return names;
}

}  // namespace

void PQodmanagesequenc::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC01")) runtime::endPage();
  auto& in = ctx.request;
  const std::string mode = in["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  const std::string user = ctx.session.get("UserName").toText();

  Value number = in["ODNumber"];
  Value stage, userList, isInsert, continueType;
  std::optional<long long> order;
  if (mode == "edit") {
    // A key that is no number fails here with the standard error report.
    const db::Recordset rs = ctx.db().query(
        "SELECT ODNumber, WorkStag, UserList, IsInsert, ContinueType, OrderNumber FROM OD_Sequence WHERE ODID = ?",
        {in["ODID"].toInt64()});
    if (!rs.eof()) {
      number = rs["ODNumber"];
      stage = rs["WorkStag"];
      userList = rs["UserList"];
      isInsert = rs["IsInsert"];
      continueType = rs["ContinueType"];
      order = rs["OrderNumber"].toInt64();
    }
  }
  // The point's own document decides, whatever number the link carries.
  const std::optional<FlowEdit> flow = flowEditOf(ctx.db(), number, user);
  if (!flow || !flow->editor) runtime::endPage();
  if (order && !flow->mayChange(*order)) runtime::endPage();
  if (mode == "add") {
    const std::optional<long long> after = in.number("CurrentNumber");
    if (after && !flow->mayInsertAfter(*after)) runtime::endPage();
  }

  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::pickerScriptTag() + "\n");
  out.write(kScript);
  out.write(hidden("OrderNumber", "", in["CurrentNumber"]));
  out.write(hidden("ODNumber", "Hidden1", in["ODNumber"]));
  out.write(hidden("ODID", "ODID", in["ODID"]));
  out.write(hidden("ODNumberDis", "Hidden2", in["ODNumberDis"]));
  out.write("<div align=\"center\">\n<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n"
            "<tr><td bgcolor=\"#F5F5F5\">\n<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\""
            " bordercolordark=\"#FFFFFF\" cellspacing=\"0\" cellpadding=\"0\">\n");
  out.write(std::string("<tr height=\"20\" bgcolor=\"#336699\"><td colspan=\"2\"><font color=\"#ffffff\">&nbsp;"
                        "<img src=\"images/arrow1.gif\">&nbsp;") +
            (mode == "add" ? "新建工作点" : "修改工作点") + "</font></td></tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">工作点名称<font color=\"red\">*</font></td>\n"
            "<td width=\"495\"><select name=\"WorkStag\" id=\"WorkStag\">\n");
  const long long chosen = stage.isBlank() ? 0 : stage.toInt64();
  for (const db::Row& row : ctx.db().query("SELECT ODID, StagName FROM OD_WorkStag ORDER BY OrderNumber, ODID"))
    out.write("<option value=\"" + html::attr(row["ODID"]) + "\"" +
              (row["ODID"].toInt64() == chosen ? " selected" : "") + ">" + html::text(row["StagName"]) +
              "</option>\n");
  out.write("</select></td>\n</tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\"><input type=\"button\" name=\"sendto\" id=\"Button1\""
            " value=\"选择办理人员\" title=\"选择办理人员\" class=\"buttons02\" onclick=\"openWin('OD_select.asp')\">"
            "<font color=\"red\">*</font></td>\n<td width=\"495\">" +
            hidden("EmailTo", "", userList) + "<input type=\"text\" name=\"EmailToDis\" class=\"middletext\" readonly value=\"" +
            html::attr(namesOf(ctx.db(), userList.toText())) + "\"></td>\n</tr>\n");
  const bool insertOff = isInsert.toText() == "0", oneOff = continueType.toText() == "0";
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">流程维护</td>\n<td width=\"495\">" +
            radio("IsInsert", "Radio1", "1", !insertOff, "允许") + "&nbsp;" +
            radio("IsInsert", "Radio2", "0", insertOff, "禁止") + "</td>\n</tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">流转方式</td>\n<td width=\"495\">" +
            radio("ContinueType", "Radio7", "1", !oneOff, "一人完成继续") + "&nbsp;" +
            radio("ContinueType", "Radio8", "0", oneOff, "全部完成继续") + "</td>\n</tr>\n");
  writeFormEnd(ctx, EmptyRow::Shown);
}

}  // namespace lumora::documents
