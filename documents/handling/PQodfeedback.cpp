// The revision form of one document: priority, subject, body in the editor,
// opinion and the handler's files at the current work point, posted to the
// revision save to be kept or passed on. It carries the point it was made
// for, so the save refuses it once the document has moved on.
#include "documents/handling/pages.h"

#include <string>

#include "runtime/output/record_attachments.h"
#include "documents/drafting/document_access.h"
#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::documents {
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
function openWin(url)
{
  var w = window.open(url, "newWin", "directories=no,scrollbars=yes,location=no,resizable=no,left=140,top=140,menubar=yes,width=370,height=340");
  w.creator = self;
  w.focus();
}
</script>
)HTML";

// One click posts the form once: the first passing check marks it sent.
constexpr std::string_view kCheck = R"HTML(<script language="javascript">
var posted = false;
function check(op)
{
  var f = document.form1;
  if (posted) return false;
  f.operate.value = op;
  f.ODContent.value = frames.message.document.body.innerHTML;
  if (f.ODContent.value.length == 0) {
    alert("请填写公文内容！");
    return false;
  }
  if (!checkAttachments(f)) return false;
  posted = true;
  document.getElementById("wait1").style.display = "";
  document.getElementById("a1").style.display = "none";
  return true;
}
function passOn()
{
  if (check("1")) document.form1.submit();
}
</script>
</head>
<body marginheight="25" marginwidth="0" topmargin="10" leftmargin="0">
)HTML";

constexpr std::string_view kButtons =
    "<input type=\"button\" name=\"btnNext\" value=\"执行下一流程\" class=\"buttons02\" title=\"保存当前的工作，继续执行下一流程\""
    " onclick=\"passOn()\">&nbsp;&nbsp;<input type=\"submit\" name=\"btnOK\" value=\" 保存当前工作 \" class=\"buttons02\""
    " title=\"保存当前的工作，不继续下一流程\">";

struct Revision {
  Value key;  // the record's ODID, blank without a record
  std::string subject, content, idea;
};

}  // namespace

void PQodfeedback::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  ctx.response.setExpires(-1);
  const std::string user = ctx.session.get("UserName").toText();
  const db::Recordset doc = ctx.db().query(
      "SELECT ODNumber, ODSubject, ODContent, CurrentStag FROM OD_Manage WHERE ODNumber = ?", {ctx.request["ODNumber"]});
  // A document the user may not see reads as one that is not there.
  if (doc.eof() || !maySeeDocument(ctx.db(), doc["ODNumber"], user)) runtime::endPage();
  const Value number = doc["ODNumber"];
  const Value stag = doc["CurrentStag"];
  Revision rev{Value(), "", doc["ODContent"].toText(), ""};
  const db::Recordset own = ctx.db().query(
      "SELECT ODID, ODSubject, ODContent, ODIdea FROM OD_Accept WHERE ODNumber = ? AND Acceptor = ? AND CurrentStag = ?"
      " ORDER BY ODID",
      {number, user, stag});
  if (!own.eof()) rev = {own["ODID"], own["ODSubject"].toText(), own["ODContent"].toText(), own["ODIdea"].toText()};

  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::kAttachmentScript);
  out.write(kCheck);
  out.write(runtime::kSendingLayer);
  out.write("<div id=\"a1\" align=\"center\">\n");
  out.write("<form name=\"form1\" id=\"form1\" method=\"post\" action=\"OD_FeedBackDo.asp\" enctype=\"multipart/form-data\""
            " onsubmit=\"return check('0')\">\n");
  out.write("<input type=\"hidden\" name=\"ODNumber\" id=\"ODNumber\" value=\"" + html::attr(number) + "\">\n");
  out.write("<input type=\"hidden\" name=\"operate\" value=\"\">\n");
  out.write("<input type=\"hidden\" name=\"CurrentStag\" value=\"" + html::attr(stag) + "\">\n");
  out.write("<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr><td bgcolor=\"#F5F5F5\">\n");
  out.write("<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\">\n");
  out.write("<tr><td bgcolor=\"#336699\" height=\"19\"><font color=\"#FFFFFF\">&nbsp;&nbsp;" +
            html::text("公文反馈【公文编号：" + number.toText() + "  公文标题：" + doc["ODSubject"].toText() + " 】") +
            "</font></td></tr>\n<tr><td>\n");
  out.write("<table width=\"100%\" border=\"0\">\n");
  out.write("<tr><td width=\"115\">优先级</td><td width=\"495\"><input type=\"radio\" name=\"ImpDegree\" value=\"A\">"
            "<font color=\"red\">！</font>非常紧急&nbsp;&nbsp;&nbsp;<input type=\"radio\" name=\"ImpDegree\" value=\"B\">"
            "<font color=\"blue\">！</font>紧急&nbsp;&nbsp;&nbsp;<input type=\"radio\" name=\"ImpDegree\" value=\"C\" checked>"
            "一般</td></tr>\n");
  out.write("<tr><td width=\"115\">公文标题<font color=\"red\">*</font></td><td width=\"495\"><input type=\"text\""
            " name=\"ODSubject\" id=\"ODSubject\" class=\"longtext\" size=\"50\" maxlength=\"25\" value=\"" +
            html::attr(rev.subject) + "\"></td></tr>\n");
  out.write("<tr><td width=\"115\">公文批改<font color=\"red\">*</font></td><td></td></tr>\n");
  out.write("<tr><td colspan=\"2\" width=\"610\">\n");
  runtime::writeEditorBlock(ctx, {rev.content, "ODContent", 550, 60});
  out.write("</td></tr>\n");
  out.write("<tr><td width=\"115\">意见</td><td><font color=\"gray\">最多允许填写100个字符，即50个汉字。</font></td></tr>\n");
  out.write("<tr><td width=\"115\"></td><td><textarea name=\"ODIdea\" id=\"ODIdea\" rows=\"2\" cols=\"60\">" +
            html::text(rev.idea) + "</textarea></td></tr>\n");
  if (!rev.key.isBlank()) runtime::writeAttachmentRows(ctx, runtime::kRevisionFiles, rev.key, true);
  out.write(runtime::attachmentFormTail(kButtons));
}

}  // namespace lumora::documents
