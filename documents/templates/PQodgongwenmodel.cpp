// The text template form: the title and the body in the rich-text editor.
// The stored body goes to the editing frame, which shows it sanitized.
#include "documents/templates/pages.h"

#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::documents::templates {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript">
function GoBack()
{
  window.history.back();
}
function check()
{
  if (document.form1.Title.value.length == 0) {
    alert("请填写公文模板名称");
    document.form1.Title.focus();
    return false;
  }
  document.form1.content.value = frames.message.document.body.innerHTML;
  if (document.form1.content.value == 0) {
    alert("请填写公文模板内容");
    return false;
  }
  return true;
}
</script>
</head>
<body>
<form id="form1" name="form1" method="post" action="OD_GongWenModelDo.asp" enctype="multipart/form-data" onsubmit="return check()">
<div align="center">
<table width="90%" border="0" cellspacing="0" cellpadding="3" bgcolor="#F5F5F5">
)HTML";

constexpr std::string_view kTail = R"HTML(</td></tr>
</table>
<table width="90%" border="0" cellspacing="0" cellpadding="0">
<tr><td align="right"><input type="submit" name="btnOK" value=" 确认 " class="buttons02">　<input type="button" name="btnret" value=" 返回 " class="buttons02" onclick="GoBack()"></td></tr>
</table>
</div>
</form>
</body>
</html>
)HTML";

}  // namespace

void PQodgongwenmodel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC05")) runtime::endPage();
  const std::string mode = ctx.request["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  Value key, title, content;
  if (mode == "edit") {
    // Text that is no number fails here with the standard error report; a
    // number that is no key names no row (keys start at 1).
    const db::Recordset rs = ctx.db().query("SELECT OAID, Title, Content FROM OD_GongWenModel WHERE OAID = ?",
                                            {whole::readKey(ctx.request["OAID"], whole::kFormKey).value_or(0)});
    if (!rs.eof()) {
      key = rs["OAID"];
      title = rs["Title"];
      content = rs["Content"];
    }
  }
  auto& out = ctx.response;
  out.write(kHead);
  out.write(std::string("<tr bgcolor=\"#336699\" height=\"20\"><td colspan=\"2\"><font color=\"#ffffff\">"
                        "<img src=\"images/arrow1.gif\" align=\"absmiddle\">&nbsp;") +
            (mode == "add" ? "新建公文模板信息" : "修改件公文模板信息") + "</font></td></tr>\n");
  out.write("<tr><td colspan=\"2\"><input type=\"hidden\" name=\"AddOrEdit\" value=\"" + html::attr(mode) + "\">");
  if (mode == "edit") out.write("<input type=\"hidden\" name=\"OAID\" value=\"" + html::attr(key) + "\">");
  out.write("</td></tr>\n");
  out.write("<tr><td align=\"right\" nowrap width=\"115\">公文模板名称</td><td><input type=\"text\" name=\"Title\""
            " class=\"longtext\" maxlength=\"50\" value=\"" + html::attr(title) + "\"></td></tr>\n");
  out.write("<tr><td align=\"right\" nowrap width=\"115\">内容<font color=\"red\">*</font></td><td></td></tr>\n");
  out.write("<tr><td colspan=\"2\" width=\"610\">\n");
  // An add, or a template that has gone, starts from an empty editor, never
  // from a body left in the session by an earlier page.
  runtime::writeEditorBlock(ctx, {content.toText(), "content", 600, 280});
  out.write(kTail);
}

}  // namespace lumora::documents::templates
