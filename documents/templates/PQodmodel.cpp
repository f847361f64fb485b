// The work point form of a process template: a new point after a given
// one, or the stored values of one point.
#include "documents/templates/pages.h"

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

// The picker hands back the accounts and their names joined by "$#@&!".
constexpr std::string_view kScript = R"HTML(<script language="javascript">
function GoBack()
{
  window.history.back();
}
function check()
{
  if (document.form1.EmailTo.value == "") {
    alert("请选择办理人员！");
    return false;
  }
  return true;
}
function openWin(url)
{
  pickerOpen(url, {width: 465, height: 385}, function (value) {
    if (value == null || value === undefined || value === "") return;
    var parts = String(value).split("$#@&!");
    if (parts.length < 1) return;
    document.form1.EmailTo.value = parts[0];
    document.form1.EmailToDis.value = parts.length > 1 ? parts[1] : "";
  });
}
</script>
</head>
<body topmargin="25" leftmargin="0">
<form id="form1" name="form1" method="post" action="OD_ModelDo.asp" onsubmit="return check()">
)HTML";

std::string hidden(std::string_view name, const Value& v) {
  return "<input type=\"hidden\" name=\"" + std::string(name) + "\" value=\"" + html::attr(v) + "\">\n";
}

std::string radio(std::string_view name, std::string_view value, bool on, std::string_view label) {
  return "<input type=\"radio\" name=\"" + std::string(name) + "\" value=\"" + std::string(value) + "\"" +
         (on ? " checked" : "") + ">" + std::string(label);
}

bool isOne(const Value& v) { return v.isText() ? v.text() == "1" : v.toText() == "1"; }

}  // namespace

void PQodmodel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC04")) runtime::endPage();
  auto& in = ctx.request;
  const std::string mode = in["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();

  Value stage, userList, isInsert, continueType;
  std::string names;
  if (mode == "edit") {
    const db::Recordset rs = ctx.db().query(
        "SELECT WorkStag, UserList, IsInsert, ContinueType FROM OD_FileModelDetail WHERE ODID = ?",
        {in["ODID"].toInt64()});
    if (!rs.eof()) {
      stage = rs["WorkStag"];
      userList = rs["UserList"];
      isInsert = rs["IsInsert"];
      continueType = rs["ContinueType"];
    }
    const std::vector<std::string> accounts = splitHandlers(userList.toText());
    const auto known = handlerNames(ctx.db(), accounts);
    for (const std::string& account : accounts) {
      const auto found = known.find(account);
      const std::string name = found == known.end() ? "" : found->second;
      names += names.empty() ? name : "、" + name;
    }
  }

  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::pickerScriptTag() + "\n");
  out.write(kScript);
  out.write(hidden("OrderNumber", in["CurrentNumber"]));
  out.write(hidden("ModelID", in["ModelID"]));
  out.write(hidden("ODID", in["ODID"]));
  out.write(hidden("ModelName", in["ModelName"]));
  out.write("<div align=\"center\">\n<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr><td>\n"
            "<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"3\" bgcolor=\"#F5F5F5\""
            " bordercolorlight=\"#C0C0C0\" bordercolordark=\"#ffffff\">\n");
  out.write(std::string("<tr bgcolor=\"#336699\"><td colspan=\"2\"><font color=\"#ffffff\">"
                        "<img src=\"images/arrow1.gif\" align=\"absmiddle\">&nbsp;") +
            (mode == "add" ? "新建工作点" : "修改工作点") + "</font></td></tr>\n");

  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">工作点名称<font color=\"red\">*</font></td>\n"
            "<td width=\"495\"><select name=\"WorkStag\">\n");
  const std::string chosen = stage.isBlank() ? "" : std::to_string(stage.toInt64());
  for (const db::Row& row : ctx.db().query("SELECT ODID, StagName FROM OD_WorkStag ORDER BY OrderNumber, ODID")) {
    const std::string id = row["ODID"].toText();
    out.write("<option value=\"" + id + "\"" + (id == chosen ? " selected" : "") + ">" +
              html::text(row["StagName"]) + "</option>\n");
  }
  out.write("</select></td>\n</tr>\n");

  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\"><input type=\"button\" name=\"sendto\" value=\"选择办理人员\""
            " class=\"buttons02\" title=\"选择办理人员\" onclick=\"openWin('PowerSelect.asp')\"><font color=\"red\">*</font></td>\n"
            "<td width=\"495\"><input type=\"text\" name=\"EmailToDis\" class=\"longtext\" readonly value=\"" +
            html::attr(names) + "\">" + hidden("EmailTo", userList) + "</td>\n</tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">流程维护</td>\n<td width=\"495\">" +
            radio("IsInsert", "1", isOne(isInsert), "允许") + "&nbsp;" +
            radio("IsInsert", "0", !isOne(isInsert), "禁止") + "</td>\n</tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">流转方式</td>\n<td width=\"495\">" +
            radio("ContinueType", "1", isOne(continueType), "一人完成继续") + "&nbsp;" +
            radio("ContinueType", "0", !isOne(continueType), "全部完成继续") + "</td>\n</tr>\n");
  writeFormEnd(ctx, EmptyRow::Left);
}

}  // namespace lumora::documents
