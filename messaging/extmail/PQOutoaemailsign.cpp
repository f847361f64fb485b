// The signature form: a title and the signature's HTML in the rich-text
// editor. The stored HTML reaches the editing frame through MyEditContent,
// which the frame shows sanitized.
#include "messaging/extmail/form_end.h"
#include "messaging/extmail/pages.h"
#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::messaging::extmail {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript">
function GoBack()
{
  window.history.back();
}
function check()
{
  if (document.form1.QMTitle.value.length == 0) {
    alert("请填写签名名称");
    document.form1.QMTitle.focus();
    return false;
  }
  document.form1.content.value = frames.message.document.body.innerHTML;
  if (document.form1.content.value == 0) {
    alert("请填写签名内容");
    return false;
  }
  return true;
}
</script>
</head>
<body marginheight="25" marginwidth="0" topmargin="10" leftmargin="0">
<form id="form1" name="form1" method="post" action="OA_EmailSignDo.asp" enctype="multipart/form-data" onsubmit="return check()">
<table width="90%" border="0" cellspacing="0" align="center">
<tr><td bgcolor="#F5F5F5">
<table border="1" width="100%" bordercolorlight="#808080" bordercolordark="#FFFFFF" cellspacing="0">
)HTML";

constexpr std::string_view kTail = R"HTML(</td></tr>
)HTML";

}  // namespace

void PQOutoaemailsign::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::string mode = ctx.request["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  Value key, title, content;
  if (mode == "edit") {
    // Text that is no number fails here with the standard error report; a
    // number that is no key names no row (keys start at 1).
    const db::Recordset rs = ctx.db().query(
        "SELECT OAID, QMTitle, QMContent FROM OA_EmailQianMing WHERE OAID = ? AND UserName = ?",
        {whole::readKey(ctx.request["OAID"], whole::kFormKey).value_or(0), ctx.session.get("UserName")});
    if (!rs.eof()) {
      key = rs["OAID"];
      title = rs["QMTitle"];
      content = rs["QMContent"];
    }
  }
  auto& out = ctx.response;
  out.write(kHead);
  out.write("<tr><td bgcolor=\"#336699\" height=\"20\"><font color=\"#FFFFFF\"><img src=\"../images/arrow1.gif\">");
  out.write(mode == "add" ? "新建邮件签名信息" : "修改邮件签名信息");
  out.write("</font></td></tr>\n<tr><td align=\"center\"><table width=\"98%\" align=\"center\"><tr><td>\n"
            "<table id=\"inforFoundation\" name=\"inforFoundation\" border=\"0\">\n");
  out.write("<tr><td><input type=\"hidden\" name=\"AddOrEdit\" class=\"longtext\" maxlength=\"16\" value=\"" + mode +
            "\">");
  if (mode == "edit")
    out.write("<input type=\"hidden\" name=\"OAID\" class=\"longtext\" maxlength=\"16\" value=\"" + html::attr(key) +
              "\">");
  out.write("</td></tr>\n");
  out.write("<tr><td nowrap>签名名称</td><td><input type=\"text\" name=\"QMTitle\" class=\"longtext\" maxlength=\"50\" "
            "value=\"" + html::attr(title) + "\"></td></tr>\n");
  out.write("<tr><td width=\"115\">内容<font color=\"#ff0000\">*</font></td><td width=\"495\"></td></tr>\n");
  out.write("<tr><td colspan=\"2\" width=\"610\">\n");
  runtime::writeEditorBlock(ctx, {content.toText(), "content", 600, 280});
  out.write(kTail);
  out.write(kFormEnd);
}

}  // namespace lumora::messaging::extmail
