// The mail template form: name, subject and the body in the rich-text
// editor. The body reaches the editing frame through MyEditContent, which
// the frame shows sanitized.
#include "desk/templates/pages.h"

#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::desk::templates {
namespace {

// On submit, check() copies the body out of the frame called message into the field EmailContent,
// since text typed in a frame is not part of this form. The script finds the fields by name, so
// Title, Subject and EmailContent must keep their names in the markup below. The tables and the
// form stay open for the rows that follow.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript" src="type.js"></script>
<script language="javascript">
function GoBack()
{
  window.history.back();
}
function check()
{
  if (document.form1.Title.value.length == 0) {
    alert("请填写模板名称！");
    document.form1.Title.focus();
    return false;
  }
  if (document.form1.Subject.value.length == 0) {
    alert("请填写邮件标题！");
    document.form1.Subject.focus();
    return false;
  }
  document.form1.EmailContent.value = frames.message.document.body.innerHTML;
  if (document.form1.EmailContent.value.length == 0) {
    alert("请填写邮件内容！");
    return false;
  }
  return true;
}
</script>
</head>
<body topmargin="10" leftmargin="0" marginheight="25" marginwidth="0">
<form id="form1" name="form1" method="post" action="EmailModelInforDo.asp" onsubmit="return check()">
<table width="90%" border="0" align="center">
<tr><td bgcolor="#F5F5F5">
<table width="100%" border="1" bordercolorlight="#808080" bordercolordark="#FFFFFF">
)HTML";

// Adds the red star of a required field and closes the label cell, which the code before it has
// opened.
constexpr std::string_view kLabel = "<font color=\"#ff0000\">*</font></td>";

// Closes the editor's cell, the nested tables and the form in the reverse order of their opening,
// so a table added above needs its end tag here.
constexpr std::string_view kTail = R"HTML(</td></tr>
<tr><td colspan="2"></td></tr>
</table>
</td></tr>
</table>
</td></tr>
<tr><td height="10"></td></tr>
<tr><td align="right"><input type="submit" name="btnOK" value="确认" class="buttons02">　<input type="button" name="btnret" value="返回" class="buttons02" onclick="GoBack()"></td></tr>
</table>
</form>
</body>
</html>
)HTML";

}  // namespace

// Settles the mode and loads the values first, and only then writes markup, so that one run of
// output serves both new and existing templates.
void PQemailmodelinfor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx, "PQdbconn2I_init");
  runtime::PQuploadclassI_init(ctx);
  // Marks the page as already expired, so that a browser asks for it again and does not show an
  // old state of the template from its cache.
  ctx.response.setExpires(-1);
  const std::string mode = ctx.request["AddOrEdit"].toText();
  // Comes before any markup. Below this line the mode is either "add" or "edit", which the choice
  // of heading relies on.
  if (mode != "add" && mode != "edit") runtime::endPage();
  // In add mode these stay empty, and the same output code then writes a blank form with an empty
  // key.
  Value key, title, subject, content;
  // The row has to match the key and the signed-in user, so a template of another user is treated
  // like one that does not exist.
  if (mode == "edit") {
    // Text that is no number fails here with the standard error report; a
    // number that is no key names no row (keys start at 1).
    const db::Recordset rs = ctx.db().query(
        "SELECT ZQID, Title, Subject, Content FROM ZQ_EmailModel WHERE ZQID = ? AND UserName = ?",
        {whole::readKey(ctx.request["ZQID"], whole::kFormKey).value_or(0), ctx.session.get("UserName")});
    if (!rs.eof()) {
      key = rs["ZQID"];
      title = rs["Title"];
      subject = rs["Subject"];
      content = rs["Content"];
    } else {
      // With no row found, the form still opens in edit mode, with the key as requested and with
      // empty name, subject and body.
      key = ctx.request["ZQID"];
    }
  }
  auto& out = ctx.response;
  out.write(kHead);
  out.write("<tr><td height=\"19\" bgcolor=\"#336699\" colspan=\"2\"><font color=\"#FFFFFF\">&nbsp;");
  out.write(mode == "add" ? "新建邮件模板" : "修改邮件模板");
  out.write("</font></td></tr>\n<tr><td>\n<table border=\"0\">\n");
  out.write("<tr><td width=\"115\" nowrap>模板名称");
  out.write(kLabel);
  // The mode and the key go along as hidden fields, because the form posts to a different page.
  out.write("<td width=\"495\"><input type=\"hidden\" name=\"AddOrEdit\" value=\"" + html::attr(mode) + "\">");
  out.write("<input type=\"hidden\" name=\"ZQID\" value=\"" + html::attr(key) + "\">");
  out.write("<input type=\"hidden\" name=\"UserName\" value=\"" + html::attr(ctx.session.get("UserName")) + "\">");
  out.write("<input type=\"text\" name=\"Title\" class=\"longtext\" maxlength=\"25\" value=\"" + html::attr(title) +
            "\"></td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>邮件标题");
  out.write(kLabel);
  out.write("<td width=\"495\"><input type=\"text\" name=\"Subject\" class=\"longtext\" maxlength=\"50\" value=\"" +
            html::attr(subject) + "\"></td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>邮件内容");
  out.write(kLabel);
  out.write("<td></td></tr>\n<tr><td width=\"610\" colspan=\"2\">\n");
  // The body is handed over as stored, without escaping at this point. The name has to be the one
  // check() fills on submit.
  runtime::writeEditorBlock(ctx, {content.toText(), "EmailContent", 600, 180});
  out.write(kTail);
}

}  // namespace lumora::desk::templates
