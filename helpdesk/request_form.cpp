// The help desk's request form and its save.
#include "helpdesk/request_form.h"

#include <cstdio>
#include <string>

#include "platform/value/vb.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/frame/startup.h"
#include "runtime/output/editor/editor.h"
#include "runtime/output/record_attachments.h"
#include "runtime/output/sanitizer.h"
#include "runtime/output/trees.h"
#include "runtime/text/html.h"
#include "platform/value/whole.h"

namespace lumora::helpdesk {
namespace {

// Builds the request form's HTML and turns the form's post back into a stored row.
// writeRequestForm sends the head, the scripts and the table in a fixed order, because some pieces
// leave elements open for the next one. On the way back, readRequestPost checks the fields and
// throws VbError for a bad one, and saveRequest then runs write inside one transaction that is
// kept only for the outcome Saved. CurrentStag 0 marks a request whose flow has not started: the
// insert sets it and the update demands it.
constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript">
)HTML";

// The attachment links open the stored file in the picker-sized window.
std::string ownFunctions(std::string_view menubar) {
  // kHead ends inside an open script element and this text closes it. A page's ownScript is
  // written between the two, so it must be bare script without tags of its own.
  return "function GoBack()\n{\n  window.history.back();\n}\nfunction openWin(url)\n{\n"
         "  var w = window.open(url, \"searchCust\", \"directories=no,scrollbars=yes,location=no,resizable=no,left=140,"
         "top=140,menubar=" + std::string(menubar) + ",width=370,height=340\");\n  w.creator = self;\n  w.focus();\n}\n"
         "</script>\n";
}

// Opens a script element of its own, then ends the head and starts the body, so nothing meant for
// the head can follow it. The editor's text lives in the frame "message" and reaches the ODContent
// field only through the copy made here, which therefore comes before the test for empty content.
// The flag `sent` stops a second submit of the same page.
constexpr std::string_view kCheck = R"HTML(<script language="javascript">
var sent = false;
function check()
{
  var f = document.form1;
  if (sent) return false;
  if (f.UserName.value == "") {
    alert("请选择客户编号！");
    FOCUS_CUSTOMER
    return false;
  }
  if (f.ReqTypeID.value == "") {
    alert("请选择请求类型！");
    f.ReqTypeID.focus();
    return false;
  }
  if (f.QANumber.value == "") {
    alert("请填写请求编号！");
    f.QANumber.focus();
    return false;
  }
  if (f.ODSubject.value == "") {
    alert("请填写请求主题！");
    f.ODSubject.focus();
    return false;
  }
  f.ODContent.value = frames.message.document.body.innerHTML;
  if (f.ODContent.value == "") {
    alert("请填写请求内容！");
    return false;
  }
  if (!checkAttachments(f)) return false;
  sent = true;
  document.getElementById("wait1").style.display = "";
  document.getElementById("a1").style.display = "none";
  return true;
}
</script>
</head>
<body>
)HTML";

std::string checkScript(bool focusCustomer) {
  std::string s(kCheck);
  // 14 is the length of the marker FOCUS_CUSTOMER. The marker has to stay in kCheck, since replace
  // throws when find returns npos. Without the focus call the line is left empty, which suits a
  // page whose UserName is a hidden field.
  s.replace(s.find("FOCUS_CUSTOMER"), 14, focusCustomer ? "f.UserName.focus();" : "");
  return s;
}

void writeUrgency(runtime::PageContext& ctx, const std::string& degree) {
  // Whatever is not exactly "A" or "B", the empty degree of a new request included, counts as "C",
  // so one button is checked in every case.
  const std::string chosen = degree == "A" || degree == "B" ? degree : "C";
  const auto radio = [&](const char* value) {
    return std::string("<input type=\"radio\" name=\"ImpDegree\" value=\"") + value + "\"" +
           (chosen == value ? " checked" : "") + ">";
  };
  ctx.response.write("<tr><td width=\"115\" nowrap>优先级</td><td width=\"495\">" + radio("A") +
                     "<font color=\"red\">！</font>非常紧急&nbsp;&nbsp;&nbsp;" + radio("B") +
                     "<font color=\"blue\">！</font>紧急&nbsp;&nbsp;&nbsp;" + radio("C") + "一般</td></tr>\n");
}

void writeTypes(runtime::PageContext& ctx, const Value& selected) {
  auto& out = ctx.response;
  out.write("<tr><td width=\"115\" nowrap>请求类型<font color=\"red\">*</font></td><td width=\"495\">"
            "<select name=\"ReqTypeID\" id=\"ReqTypeID\"><option value=\"\">----选择请求类型----</option>\n");
  // A blank type becomes 0 and is not converted. When no option matches, the browser stays on the
  // first one, whose empty value check() refuses.
  const long long chosen = selected.isBlank() ? 0 : selected.toInt64();
  for (const db::Row& row : ctx.db().query(
           "SELECT ReqTypeID, ReqTypeName FROM ZQ_ReqType WHERE ParentID = 0 ORDER BY OrderNumber, ReqTypeID")) {
    out.write(std::string(row[0].toInt64() == chosen ? "<option selected value=\"" : "<option value=\"") +
              html::attr(row[0]) + "\">" + html::text(row[1]) + "</option>\n");
    // The query reads top-level types alone. Child types are left to this call, made inside the
    // loop so that they follow their parent within the open select.
    runtime::tabshowreqtypechild(ctx, row[0], Value(0), selected);
  }
  out.write("</select></td></tr>\n");
}

// Asked twice in a save: before the insert, for the usual duplicate, and after a database error,
// to tell a lost race for the number from other failures.
bool numberTaken(db::Connection& conn, const std::string& number) {
  return !conn.query("SELECT QAID FROM QA_Manage WHERE QANumber = ?", {number}).eof();
}

// Does the save's work inside the transaction of saveRequest. Each return with an outcome other
// than Saved makes the caller's callback return false, so the refusals need no clean-up here.
SavedRequest write(runtime::PageContext& ctx, runtime::UpLoadClass& up, const RequestPost& p, const RequestWrite& w,
                   const runtime::PictureDraft& pictures, runtime::FileChanges& files) {
  auto& db = ctx.db();
  if (w.first) w.first();
  Value key;
  if (!w.edit) {
    if (numberTaken(db, p.number)) return {RequestSave::Duplicate, {}};
    db.execute("INSERT INTO QA_Manage (QANumber, UserName, ODSubject, ReqTypeID, ODContent, Author, ImpDegree,"
               " CurrentStag, ODDate) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?)",
               {p.number, p.customer, p.subject, p.type, p.content, w.author, p.degree, ctx.now()});
    // Attachments and pictures are filed under QAID, not under the number, so the new row's key is
    // needed before either is stored.
    key = db.lastInsertId("QA_Manage");
  } else {
    const db::Recordset rs = db.query("SELECT QAID, Author, CurrentStag FROM QA_Manage WHERE QANumber = ?", {p.number});
    if (rs.eof()) return {RequestSave::Gone, {}};
    if (!w.mayChange(rs["Author"].toText())) return {RequestSave::Others, {}};
    key = rs["QAID"];
    // The state is tested by the update itself, which also takes the row:
    // a flow started meanwhile keeps the request as it is.
    if (db.execute("UPDATE QA_Manage SET UserName = ?, ODSubject = ?, ReqTypeID = ?, ODContent = ?, Author = ?,"
                   " ImpDegree = ?, ODDate = ? WHERE QAID = ? AND CurrentStag = 0",
                   {p.customer, p.subject, p.type, p.content, w.author, p.degree, ctx.now(), key}) == 0)
      return {RequestSave::Started, {}};
    // Ticked files go only after the update has matched a row, so an edit refused as Started never
    // gets this far.
    runtime::removeTickedAttachments(ctx, up, runtime::kRequestFiles, key, files);
  }
  runtime::storePostedAttachments(ctx, up, runtime::kRequestFiles, key, files);
  runtime::listPictures(ctx, key, pictures);
  return {RequestSave::Saved, key};
}

}  // namespace

// For account "ann", separator "-" and 5 March 2024, 09:07:02, the result is "ann-20240305090702".
// Two forms opened for one account within the same second get the same number, and the later save
// ends as Duplicate. readRequestPost keeps 50 characters, so account and separator together may
// take 36 before digits are cut off.
std::string newRequestNumber(std::string_view account, std::string_view separator, const Date& now) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  return std::string(account) + std::string(separator) + digits;
}

void writeRequestForm(runtime::PageContext& ctx, const RequestFormPage& page, const RequestFormValues& v,
                      const std::string& mode) {
  auto& out = ctx.response;
  out.write(kHead);
  out.write(page.ownScript);
  out.write(ownFunctions(page.menubar));
  out.write(runtime::kAttachmentScript);
  out.write(checkScript(page.focusCustomer));
  out.write(runtime::kSendingLayer);
  out.write("<div id=\"a1\" align=\"center\">\n");
  out.write("<form name=\"form1\" id=\"form1\" method=\"post\" action=\"" + std::string(page.action) +
            "\" enctype=\"multipart/form-data\" onsubmit=\"return check()\">\n");
  out.write("<input type=\"hidden\" name=\"AddOrEdit\" value=\"" + html::attr(mode) + "\">\n");
  out.write("<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr><td bgcolor=\"#F5F5F5\">\n");
  out.write("<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\">\n");
  out.write("<tr><td bgcolor=\"#336699\" height=\"19\"><font color=\"#FFFFFF\">&nbsp;&nbsp;" + std::string(page.title) +
            "</font></td></tr>\n<tr><td>\n");
  out.write("<table width=\"100%\" border=\"0\">\n");
  // Written as it stands, like ownScript, title and action: the caller must have escaped values
  // inside it.
  out.write(page.customerPart);
  // The number is read-only because an edit finds its row by the posted number; a different value
  // would address another request.
  out.write("<tr><td width=\"115\" nowrap>请求编号<font color=\"red\">*</font></td><td width=\"495\">"
            "<input type=\"text\" name=\"QANumber\" readonly size=\"30\" class=\"longtext\" value=\"" +
            html::attr(v.number) + "\"></td></tr>\n");
  writeTypes(ctx, v.type);
  writeUrgency(ctx, v.degree);
  out.write("<tr><td width=\"115\" nowrap>请求标题<font color=\"red\">*</font></td><td width=\"495\">"
            "<input type=\"text\" name=\"ODSubject\" maxlength=\"50\" size=\"50\" class=\"longtext\" value=\"" +
            html::attr(v.subject) + "\"></td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>请求内容<font color=\"red\">*</font></td><td></td></tr>\n");
  out.write("<tr><td colspan=\"2\" width=\"610\">\n");
  // Customers write requests too: the editor gets the stored text only
  // through the sanitizer, and an add form starts empty.
  runtime::writeEditorBlock(ctx, {html::richText(ctx.request, v.content), "ODContent", 600, 180});
  out.write("</td></tr>\n");
  if (!v.key.isBlank())
    runtime::writeAttachmentRows(ctx, runtime::kRequestFiles, v.key, page.attachmentIds, "../file/");
  // The tables, the form and the div "a1" are still open here, so this tail with the buttons has
  // to be written last.
  out.write(runtime::attachmentFormTail(
      "<input type=\"submit\" name=\"btnOK\" value=\"确定\" class=\"buttons02\">&nbsp;&nbsp;"
      "<input type=\"button\" name=\"btnret\" value=\"返回\" class=\"buttons02\" onclick=\"GoBack()\">"));
}

RequestPost readRequestPost(runtime::PageContext& ctx, runtime::UpLoadClass& up) {
  RequestPost p;
  // Cut first, so that the tests below see the value that is stored: of 60 characters the first 50
  // remain.
  p.number = vb::left(up.Form("QANumber").toText(), 50);
  if (p.number.empty()) throw VbError(vberr::kTypeMismatch, "请填写请求编号！");
  // The bulk delete joins numbers with "*".
  if (p.number.find('*') != std::string::npos) throw VbError(vberr::kTypeMismatch, "请求编号不能含有“*”。");
  // The empty value of the list's first option gives no number and is refused here; a well-formed
  // id that no type has is refused by the query below.
  const std::optional<long long> type = whole::read(up.Form("ReqTypeID"), whole::kKey32);
  if (!type) throw VbError(vberr::kTypeMismatch, "请选择请求类型！");
  p.type = *type;
  if (ctx.db().query("SELECT ReqTypeID FROM ZQ_ReqType WHERE ReqTypeID = ?", {p.type}).eof())
    throw VbError(vberr::kTypeMismatch, "请选择请求类型！");
  p.degree = up.Form("ImpDegree").toText();
  if (vb::len(p.degree) > 1) throw VbError(vberr::kTypeMismatch, "优先级只能是一个字符。");
  p.customer = up.Form("UserName").toText();
  p.content = up.Form("ODContent").toText();
  // Each straight apostrophe becomes the three UTF-8 bytes of U+2019, so "Bob's" grows from 5 to 7
  // bytes. Going byte by byte cannot split a character, since the byte of an ASCII apostrophe
  // never occurs inside a multi-byte sequence.
  for (char c : up.Form("ODSubject").toText()) p.subject += c == '\'' ? std::string("\xE2\x80\x99") : std::string(1, c);
  return p;
}

SavedRequest saveRequest(runtime::PageContext& ctx, runtime::UpLoadClass& up, const RequestPost& post,
                         const RequestWrite& w) {
  SavedRequest saved;
  const runtime::PictureDraft pictures =
      runtime::readPictures(ctx, runtime::kRequestPictures, {post.content}, up.Form("ContentPicture").toText());
  try {
    runtime::commitWhen(ctx, [&](runtime::FileChanges& files) {
      saved = write(ctx, up, post, w, pictures, files);
      // `saved` is captured by reference, so a refusal's outcome still reaches the caller although
      // its transaction is not kept.
      return saved.outcome == RequestSave::Saved;
    });
  } catch (const db::DbError&) {
    // Another save took the number between the test and the insert.
    if (w.edit || !numberTaken(ctx.db(), post.number)) throw;
    // Built afresh because `saved` was never assigned when write threw, and its default outcome is
    // Saved, which would report a success.
    return {RequestSave::Duplicate, {}};
  }
  return saved;
}

}  // namespace lumora::helpdesk
