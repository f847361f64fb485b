// The drafting form: number, priority, subject, body in the editor (text
// templates append to it) and titled attachments, posted in one multipart
// form to the save. An edit opens only the signed-in author's own document.
#include "documents/drafting/pages.h"

#include "documents/admin/numbering.h"
#include "runtime/output/record_attachments.h"
#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::documents::drafting {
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
// The choice of a body template adds it to the editor; the listener stands
// for the "for"/"event" script, which only one old browser ran.
window.addEventListener("load", function () {
  document.form1.gongwenModel.addEventListener("change", gongwenModel_onchange);
});
function gongwenModel_onchange()
{
  var id = document.form1.gongwenModel.value;
  if (id == "") return;
  frames.message.document.body.innerHTML = frames.message.document.body.innerHTML + document.getElementById("Content" + id).value;
}
</script>
<script language="javascript">
function openWin(url)
{
  var w = window.open(url, "newWin", "directories=no,scrollbars=yes,location=no,resizable=no,left=140,top=140,menubar=no,width=370,height=340");
  w.creator = self;
  w.focus();
}
</script>
)HTML";

constexpr std::string_view kCheck = R"HTML(<script language="javascript">
function check()
{
  var f = document.form1;
  if (f.ODNumber.value.length == 0) {
    alert("请填写公文编号！");
    f.ODNumber.focus();
    return false;
  }
  if (f.ODSubject.value.length == 0) {
    alert("请填写公文主题！");
    f.ODSubject.focus();
    return false;
  }
  f.ODContent.value = frames.message.document.body.innerHTML;
  if (f.ODContent.value.length == 0) {
    alert("请填写公文内容！");
    return false;
  }
  if (!checkAttachments(f)) return false;
  document.getElementById("wait1").style.display = "";
  document.getElementById("a1").style.display = "none";
  return true;
}
</script>
</head>
<body>
)HTML";

struct Draft {
  Value key;  // the document's ODID in edit mode, when it was found
  std::string number, priority, subject, content;
};

void writePriority(runtime::PageContext& ctx, const std::string& priority) {
  const std::string chosen = priority == "A" || priority == "B" ? priority : "C";
  const auto radio = [&](const char* value) {
    return std::string("<input type=\"radio\" name=\"ImpDegree\" value=\"") + value + "\"" +
           (chosen == value ? " checked" : "") + ">";
  };
  ctx.response.write("<tr><td width=\"115\">优先级</td><td width=\"495\">" + radio("A") +
            "<font color=\"red\">！</font>非常紧急&nbsp;&nbsp;&nbsp;" + radio("B") +
            "<font color=\"blue\">！</font>紧急&nbsp;&nbsp;&nbsp;" + radio("C") + "一般</td></tr>\n");
}

}  // namespace

void PQodmanage::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  if (!runtime::haspower(ctx, "CHKODC01")) runtime::endPage();
  ctx.response.setExpires(-1);
  const std::string user = ctx.session.get("UserName").toText();
  const Value style = admin::numberingStyle(ctx.db());
  const bool automatic = admin::isAutomaticNumbering(style);
  Draft draft;
  if (automatic) draft.number = admin::automaticDocumentNumber(user, ctx.now());
  const std::string mode = ctx.request["AddOrEdit"].toText();
  const bool edit = mode == "edit";
  if (edit) {
    // Another author's document reads as one that is not there, and so does
    // a number that is no key (keys start at 1); text that is no number
    // fails with the standard error report.
    const db::Recordset rs = ctx.db().query(
        "SELECT ODID, ODNumber, ImpDegree, ODSubject, ODContent FROM OD_Manage WHERE ODID = ? AND Author = ?",
        {whole::readKey(ctx.request["ODID"], whole::kKey).value_or(0), user});
    if (!rs.eof()) {
      draft = {rs["ODID"], rs["ODNumber"].toText(), rs["ImpDegree"].toText(), rs["ODSubject"].toText(),
               rs["ODContent"].toText()};
    }
  }
  const db::Recordset templates = ctx.db().query("SELECT OAID, Title, Content FROM OD_GongWenModel ORDER BY OAID");
  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::kAttachmentScript);
  out.write(kCheck);
  for (const auto& row : templates)
    out.write("<textarea rows=\"2\" cols=\"20\" style=\"display:none\" id=\"Content" + html::attr(row["OAID"]) +
              "\" name=\"Content" + html::attr(row["OAID"]) + "\">" + html::text(row["Content"]) + "</textarea>\n");
  out.write(runtime::kSendingLayer);
  out.write("<div id=\"a1\" align=\"center\">\n");
  out.write("<form name=\"form1\" id=\"form1\" method=\"post\" action=\"OD_ManageDo.asp\" enctype=\"multipart/form-data\""
            " onsubmit=\"return check()\">\n");
  out.write("<input type=\"hidden\" name=\"AddOrEdit\" value=\"" + html::attr(mode) + "\">\n");
  // The save finds an edited document by this key and its author, never by
  // the number, which the author may retype.
  if (!draft.key.isBlank()) out.write("<input type=\"hidden\" name=\"ODID\" value=\"" + html::attr(draft.key) + "\">\n");
  out.write("<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr><td bgcolor=\"#F5F5F5\">\n");
  out.write("<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\">\n");
  out.write(std::string("<tr><td bgcolor=\"#336699\" height=\"19\"><font color=\"#FFFFFF\">&nbsp;&nbsp;") +
            (edit ? "修改内部公文" : "新建内部公文") + "</font></td></tr>\n<tr><td>\n");
  out.write("<table width=\"100%\" border=\"0\">\n");
  out.write("<tr><td width=\"115\">公文编号<font color=\"red\">*</font></td><td width=\"495\"><input type=\"text\""
            " name=\"ODNumber\" class=\"longtext\" size=\"30\" value=\"" + html::attr(draft.number) + "\"" +
            (automatic ? " readonly" : "") + "></td></tr>\n");
  writePriority(ctx, draft.priority);
  out.write("<tr><td width=\"115\">公文标题<font color=\"red\">*</font></td><td width=\"495\"><input type=\"text\""
            " name=\"ODSubject\" class=\"longtext\" size=\"50\" maxlength=\"50\" value=\"" + html::attr(draft.subject) +
            "\"></td></tr>\n");
  out.write("<tr><td width=\"115\">公文模板</td><td width=\"495\"><select name=\"gongwenModel\" class=\"longtext\">"
            "<option value=\"\">-- 选择公文模板 --</option>");
  for (const auto& row : templates)
    out.write("<option value=\"" + html::attr(row["OAID"]) + "\">" + html::text(row["Title"]) + "</option>");
  out.write("</select></td></tr>\n");
  out.write("<tr><td width=\"115\">公文内容<font color=\"red\">*</font></td><td></td></tr>\n");
  out.write("<tr><td colspan=\"2\" width=\"610\">\n");
  // An add form starts empty, never with a body another composer left.
  runtime::writeEditorBlock(ctx, {draft.content, "ODContent", 600, 180});
  out.write("</td></tr>\n");
  if (!draft.key.isBlank()) runtime::writeAttachmentRows(ctx, runtime::kDocumentFiles, draft.key);
  out.write(runtime::attachmentFormTail("<input type=\"submit\" name=\"btnOK\" value=\"发送\" class=\"buttons02\">"));
}

}  // namespace lumora::documents::drafting
