// The minutes editor of one of the user's own meetings: title, rich text,
// who may find them, and the minutes' files. Another's meeting opens as a
// key of no meeting would.
#include "meetings/minutes/pages.h"

#include "meetings/meeting_library.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/output/attach_rows.h"
#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"

namespace lumora::meetings::minutes {
namespace {

// Reads one meeting row by its key and the session's user, then writes the editor page from top to
// bottom with that row's values or with blanks. Whether a row was found decides the caption, the
// field values and the file rows. In the browser check() gathers and tests the input and hands
// over to the send script, which posts the form to the page that saves it.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<title></title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
</head>
)HTML";

// The rich text is typed in the frame named message, which a form does not post, so its HTML is
// copied into MeetingDis first. The && keeps sendForm from running while a new file block lacks
// its file or title.
constexpr std::string_view kCheck = R"HTML(function check()
{
  var f = document.form1;
  f.MeetingDis.value = frames.message.document.body.innerHTML;
  if (f.Title.value.length == 0) { alert("纪要标题不能为空！"); f.Title.focus(); return false; }
  return attachmentsReady(f) && sendForm(f);
}
)HTML";

}  // namespace

void PQMeemeetingheade::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  // A missing key or one that is no number fails before anything is
  // written: an editor without its meeting would lose what is typed.
  const long long key = runtime::wholeNumber(ctx.request["OAID"]);
  // Key and registrant are both bound in the condition, so a foreign meeting yields no row, just
  // as a missing key does, and none of its columns reach the page.
  const db::Recordset rs = ctx.db().query(
      "SELECT Title, HeaderTitle, HeaderContent, SearchScope FROM OA_MeetingReg WHERE OAID = ? AND RegMan = ?",
      {key, ctx.session["UserName"]});
  const bool own = !rs.eof();
  const std::string bar = own ? "编辑会议纪要【会议：" + rs["Title"].toText() + "】" : "编辑会议纪要";
  // Just the text "1" restricts the search; an empty or other stored value shows as 全体用户. The two
  // options post the 0 or 1 that the save insists on.
  const bool restricted = own && rs["SearchScope"].toText() == "1";
  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::pickerScriptTag(1) + "\n<script language=\"javascript\">\n" + runtime::attachRowScripts() +
            std::string(kEditorSendScript) + std::string(kCheck) + "</script>\n");
  out.write("<body topmargin=\"3\" leftmargin=\"3\">\n");
  out.write(kWaitLayer);
  // The hidden OAID is the checked number, not the request's text. The save tests the registrant
  // again, so a form opened without a row is answered there with the message that the meeting is
  // gone.
  out.write("<div id=\"a1\" name=\"a1\" align=\"center\">\n<form id=\"form1\" name=\"form1\" method=\"post\""
            " enctype=\"multipart/form-data\" action=\"MeetingHeaderInforDo.asp\">\n<input type=\"hidden\" name=\"OAID\""
            " value=\"" + std::to_string(key) + "\">\n"
            "<table border=\"0\" width=\"100%\" cellspacing=\"0\" cellpadding=\"0\"><tr><td width=\"100%\" bgcolor=\"#F5F5F5\">\n"
            "<table border=\"1\" width=\"100%\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\" cellspacing=\"0\""
            " cellpadding=\"0\">\n<tr><td height=\"23\" bgcolor=\"#336699\"><font color=\"#ffffff\">&nbsp;&nbsp;" +
            html::text(bar) + "</font></td></tr>\n<tr><td>\n<table border=\"0\" width=\"100%\">\n"
            "<tr><td width=\"115\" nowrap>纪要标题<font color=\"#ff0000\">*</font></td><td width=\"495\"><input type=\"text\""
            " name=\"Title\" class=\"longtext\" maxlength=\"50\" value=\"" +
            html::attr(own ? rs["HeaderTitle"].toText() : std::string()) +
            "\"></td></tr>\n<tr><td width=\"115\" nowrap>纪要内容</td><td width=\"495\"></td></tr>\n"
            "<tr><td colspan=\"2\" width=\"610\">\n");
  // The name MeetingDis must stay the same here, in check() and in the save, which stores that
  // field as HeaderContent.
  runtime::writeEditorBlock(ctx, {own ? rs["HeaderContent"].toText() : std::string(), "MeetingDis", 600, 180,
                                  runtime::PictureUpload::Offered, "PQMeeeokedit2I_init"});
  out.write("</td></tr>\n<tr><td width=\"115\" nowrap>查询范围<font color=\"#ff0000\">*</font></td><td width=\"495\">"
            "<select name=\"SearchScope\" style=\"width: 250px\"><option value=\"0\"" +
            std::string(restricted ? "" : " selected") + ">全体用户</option><option value=\"1\"" +
            (restricted ? " selected" : "") + ">参与人员、书记员</option></select></td></tr>\n");
  // The file rows are asked for by key alone, so own must guard them; otherwise the files of
  // another's meeting would be listed.
  if (own) writeStoredFileRows(ctx, minutesFiles(), key);
  out.write("<tr><td width=\"115\"></td><td width=\"495\" id=\"bottomFJ\"></td></tr>\n<tr><td width=\"115\"></td>"
            "<td width=\"495\"></td></tr>\n</table>\n</td></tr>\n</table>\n</td></tr>\n<tr><td height=\"10\"></td></tr>\n"
            "<tr><td align=\"right\"><input type=\"button\" name=\"Addatt\" class=\"buttons02\" value=\"新增附件\""
            " onclick=\"AddAttach()\">&nbsp;&nbsp;&nbsp;<input type=\"button\" name=\"btnOK\" value=\"确定\""
            " class=\"buttons02\" onclick=\"return check()\">&nbsp;<input type=\"button\" name=\"btnret\" value=\"返回\""
            " class=\"buttons02\" onclick=\"history.back()\"></td></tr>\n</table>\n</form>\n</div>\n</body>\n</html>\n");
}

}  // namespace lumora::meetings::minutes
