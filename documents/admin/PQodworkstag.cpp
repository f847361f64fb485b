// The work stage form: a new stage, or the stored values of one stage.
#include "documents/admin/pages.h"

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
<script language="javascript">
function check()
{
  if (document.form1.StagName.value.length == 0) {
    alert("请填写工作点名称");
    document.form1.StagName.focus();
    return false;
  }
  return isIssueIDValid(document.form1.OrderNumber.value);
}
function isIssueIDValid(id)
{
  if (id == null || id == "") {
    alert("请输入合法工作点序号。");
    return false;
  }
  if (isNaN(id)) {
    alert("请输入合法工作点序号，工作点序号必须是数字形式。");
    return false;
  }
  if (parseInt(id) < 0) {
    alert("请输入合法工作点序号，工作点序号不能为负数。");
    return false;
  }
  return true;
}
function GoBack()
{
  window.history.back();
}
</script>
</head>
<body>
<form id="form1" name="form1" method="post" action="OD_WorkStagDo.asp" onsubmit="return check()">
<div align="center">
<table width="90%" border="0" cellspacing="0" cellpadding="0">
<tr><td>
<table width="100%" border="1" cellspacing="0" cellpadding="3" bgcolor="#F5F5F5" bordercolorlight="#C0C0C0" bordercolordark="#ffffff">
)HTML";

constexpr std::string_view kTail = R"HTML(<tr><td colspan="2"><font color="red">*号要求必须填写</font></td></tr>
<tr><td colspan="2">&nbsp;</td></tr>
</table>
</td></tr>
<tr><td height="10"></td></tr>
<tr><td align="right"><input type="submit" name="btnOK" value="确认" class="buttons02">　<input type="button" name="btnret" value="返回" class="buttons02" onclick="GoBack()"></td></tr>
</table>
</div>
</form>
</body>
</html>
)HTML";

}  // namespace

void PQodworkstag::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC03")) runtime::endPage();
  const Value mode = ctx.request["AddOrEdit"];
  const std::string modeText = mode.toText();
  if (modeText != "add" && modeText != "edit") runtime::endPage();
  const Value key = ctx.request["ODID"];

  Value name, order, remark;
  if (modeText == "edit") {
    // A key that is no number fails here with the standard error report.
    const db::Recordset rs = ctx.db().query(
        "SELECT StagName, OrderNumber, Remark FROM OD_WorkStag WHERE ODID = ?", {key.toInt64()});
    if (!rs.eof()) {
      name = rs["StagName"];
      order = rs["OrderNumber"];
      remark = rs["Remark"];
    }
  }
  auto& out = ctx.response;
  out.write(kHead);
  out.write(std::string("<tr bgcolor=\"#336699\"><td colspan=\"2\"><font color=\"#ffffff\">"
                        "<img src=\"images/arrow1.gif\" align=\"absmiddle\">&nbsp;") +
            (modeText == "add" ? "新建工作点" : "修改工作点") + "</font></td></tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">工作点名称<font color=\"red\">*</font></td>\n"
            "<td width=\"495\"><input type=\"hidden\" name=\"ODID\" value=\"" + html::attr(key) +
            "\"><input type=\"text\" name=\"StagName\" class=\"longtext\" maxlength=\"15\" value=\"" +
            html::attr(name) + "\"></td>\n</tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">工作点序号<font color=\"red\">*</font></td>\n"
            "<td width=\"495\"><input type=\"text\" name=\"OrderNumber\" class=\"longtext\" value=\"" +
            html::attr(order) + "\"></td>\n</tr>\n");
  out.write("<tr>\n<td align=\"right\" nowrap width=\"115\">工作点描述</td>\n"
            "<td width=\"495\"><textarea name=\"Remark\" cols=\"46\" rows=\"7\">" + html::text(remark) +
            "</textarea></td>\n</tr>\n");
  out.write(kTail);
}

}  // namespace lumora::documents
