// The request form: customer (from the picker), number, type, urgency,
// subject, content in the editor and titled attachments, posted in one
// multipart form to the save. An edit opens only a request its author or
// a holder of the all-requests right may change, and only before its flow
// has started.
#include "helpdesk/entry/pages.h"

#include <cstdio>
#include <optional>
#include <string>

#include "helpdesk/message_box.h"
#include "helpdesk/request_access.h"
#include "runtime/frame/startup.h"
#include "runtime/output/editor/editor.h"
#include "runtime/output/record_attachments.h"
#include "runtime/output/sanitizer.h"
#include "runtime/output/trees.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<script language="javascript">
function SelectPeople(url)
{
  var w = window.open(url, "QANewWin", "directories=no,scrollbars=yes,location=no,resizable=yes,left=200,top=100,menubar=no,width=500,height=400");
  w.creator = self;
  w.focus();
}
function GoBack()
{
  window.history.back();
}
function openWin(url)
{
  var w = window.open(url, "searchCust", "directories=no,scrollbars=yes,location=no,resizable=no,left=140,top=140,menubar=yes,width=370,height=340");
  w.creator = self;
  w.focus();
}
</script>
)HTML";

constexpr std::string_view kCheck = R"HTML(<script language="javascript">
var sent = false;
function check()
{
  var f = document.form1;
  if (sent) return false;
  if (f.UserName.value == "") {
    alert("请选择客户编号！");
    f.UserName.focus();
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

struct Request {
  Value key;  // QA_Manage.QAID of an edited request
  std::string number, customer, degree, subject, content;
  Value type;
};

std::string defaultNumber(runtime::PageContext& ctx) {
  const Date now = ctx.now();
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04d%02d%02d%02d%02d%02d", now.year, now.month, now.day, now.hour,
                now.minute, now.second);
  return ctx.session.get("UserName").toText() + digits;
}

// The request to edit, when the user may still change it; otherwise the
// page ends in the box that says why.
Request editedRequest(runtime::PageContext& ctx) {
  constexpr std::string_view kList = "HelpDesk/QA_ManageList.asp";
  const std::optional<long long> key = ctx.request.number("QAID");
  if (!key) answerBox(ctx, "对不起，您要修改的请求已经不存在。", kList);
  const db::Recordset rs = ctx.db().query(
      "SELECT QAID, QANumber, UserName, ReqTypeID, ImpDegree, ODSubject, ODContent, Author, CurrentStag"
      " FROM QA_Manage WHERE QAID = ?",
      {*key});
  // A request the user may not change reads as one that is not there.
  if (rs.eof() || !mayChangeRequest(ctx, rs["Author"].toText()))
    answerBox(ctx, "对不起，您要修改的请求已经不存在。", kList);
  if (rs["CurrentStag"].toInt64() != 0) answerBox(ctx, "对不起，该请求已经不能修改。", kList);
  return {rs["QAID"],           rs["QANumber"].toText(),   rs["UserName"].toText(), rs["ImpDegree"].toText(),
          rs["ODSubject"].toText(), rs["ODContent"].toText(), rs["ReqTypeID"]};
}

void writeUrgency(runtime::PageContext& ctx, const std::string& degree) {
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
            "<select name=\"ReqTypeID\"><option value=\"\">----选择请求类型----</option>\n");
  const long long chosen = selected.isBlank() ? 0 : selected.toInt64();
  for (const db::Row& row : ctx.db().query(
           "SELECT ReqTypeID, ReqTypeName FROM ZQ_ReqType WHERE ParentID = 0 ORDER BY OrderNumber, ReqTypeID")) {
    out.write(std::string(row[0].toInt64() == chosen ? "<option selected value=\"" : "<option value=\"") +
              html::attr(row[0]) + "\">" + html::text(row[1]) + "</option>\n");
    runtime::tabshowreqtypechild(ctx, row[0], Value(0), selected);
  }
  out.write("</select></td></tr>\n");
}

}  // namespace

void PQHelqamanage::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  const std::string mode = ctx.request["AddOrEdit"].toText();
  const bool edit = mode == "edit";
  Request request;
  request.number = defaultNumber(ctx);
  if (edit) request = editedRequest(ctx);

  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::kAttachmentScript);
  out.write(kCheck);
  out.write(runtime::kSendingLayer);
  out.write("<div id=\"a1\" align=\"center\">\n");
  out.write("<form name=\"form1\" id=\"form1\" method=\"post\" action=\"QA_ManageDo.asp\" enctype=\"multipart/form-data\""
            " onsubmit=\"return check()\">\n");
  out.write("<input type=\"hidden\" name=\"AddOrEdit\" value=\"" + html::attr(mode) + "\">\n");
  out.write("<table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">\n<tr><td bgcolor=\"#F5F5F5\">\n");
  out.write("<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\">\n");
  out.write(std::string("<tr><td bgcolor=\"#336699\" height=\"19\"><font color=\"#FFFFFF\">&nbsp;&nbsp;") +
            (edit ? "修改客户请求" : "新建客户请求") + "</font></td></tr>\n<tr><td>\n");
  out.write("<table width=\"100%\" border=\"0\">\n");
  out.write("<tr><td width=\"115\" nowrap>客户编号<font color=\"red\">*</font></td><td width=\"495\">"
            "<input type=\"text\" name=\"UserName\" readonly size=\"30\" class=\"longtext\" value=\"" +
            html::attr(request.customer) + "\"> <img src=\"../images/onlinenone.gif\" alt=\"选择客户\" title=\"选择客户\""
            " style=\"cursor:pointer\" onclick=\"SelectPeople('searchCustomerFrm.asp')\"></td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>请求编号<font color=\"red\">*</font></td><td width=\"495\">"
            "<input type=\"text\" name=\"QANumber\" readonly size=\"30\" class=\"longtext\" value=\"" +
            html::attr(request.number) + "\"></td></tr>\n");
  writeTypes(ctx, request.type);
  writeUrgency(ctx, request.degree);
  out.write("<tr><td width=\"115\" nowrap>请求标题<font color=\"red\">*</font></td><td width=\"495\">"
            "<input type=\"text\" name=\"ODSubject\" maxlength=\"50\" size=\"50\" class=\"longtext\" value=\"" +
            html::attr(request.subject) + "\"></td></tr>\n");
  out.write("<tr><td width=\"115\" nowrap>请求内容<font color=\"red\">*</font></td><td></td></tr>\n");
  out.write("<tr><td colspan=\"2\" width=\"610\">\n");
  // Customers write requests too: the editor gets the stored text only
  // through the sanitizer, and an add form starts empty.
  runtime::writeEditorBlock(ctx, {html::richText(ctx.request, request.content), "ODContent", 600, 180});
  out.write("</td></tr>\n");
  if (!request.key.isBlank()) runtime::writeAttachmentRows(ctx, runtime::kRequestFiles, request.key, false, "../file/");
  out.write(runtime::attachmentFormTail(
      "<input type=\"submit\" name=\"btnOK\" value=\"确定\" class=\"buttons02\">&nbsp;&nbsp;"
      "<input type=\"button\" name=\"btnret\" value=\"返回\" class=\"buttons02\" onclick=\"GoBack()\">"));
}

}  // namespace lumora::helpdesk
