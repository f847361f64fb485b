// The request form: customer (from the picker), number, type, urgency,
// subject, content in the editor and titled attachments, posted in one
// multipart form to the save. An edit opens only a request its author or
// a holder of the all-requests right may change, and only before its flow
// has started.
#include "helpdesk/entry/pages.h"

#include <optional>
#include <string>

#include "helpdesk/request_access.h"
#include "helpdesk/request_form.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::entry {
namespace {

constexpr std::string_view kPicker = R"HTML(function SelectPeople(url)
{
  var w = window.open(url, "QANewWin", "directories=no,scrollbars=yes,location=no,resizable=yes,left=200,top=100,menubar=no,width=500,height=400");
  w.creator = self;
  w.focus();
}
)HTML";

std::string defaultNumber(runtime::PageContext& ctx) {
  return newRequestNumber(ctx.session.get("UserName").toText(), "", ctx.now());
}

// The request to edit, when the user may still change it; otherwise the
// page ends in the box that says why.
RequestFormValues editedRequest(runtime::PageContext& ctx) {
  constexpr std::string_view kList = "HelpDesk/QA_ManageList.asp";
  // A key that is no number fails as the read would, before the form.
  const long long key = runtime::wholeNumber(ctx.request["QAID"]);
  const db::Recordset rs = ctx.db().query(
      "SELECT QAID, QANumber, UserName, ReqTypeID, ImpDegree, ODSubject, ODContent, Author, CurrentStag"
      " FROM QA_Manage WHERE QAID = ?",
      {key});
  // A request the user may not change reads as one that is not there.
  if (rs.eof() || !mayChangeRequest(ctx, rs["Author"].toText()))
    runtime::messageBoxURL(ctx, 1, kRequestGone, kList, runtime::kWholeReturn);
  if (rs["CurrentStag"].toInt64() != 0) runtime::messageBoxURL(ctx, 1, kRequestStarted, kList, runtime::kWholeReturn);
  return {rs["QAID"],           rs["QANumber"].toText(),   rs["UserName"].toText(), rs["ImpDegree"].toText(),
          rs["ODSubject"].toText(), rs["ODContent"].toText(), rs["ReqTypeID"]};
}

}  // namespace

void PQHelqamanage::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  const std::string mode = ctx.request["AddOrEdit"].toText();
  const bool edit = mode == "edit";
  RequestFormValues request;
  request.number = defaultNumber(ctx);
  if (edit) request = editedRequest(ctx);
  const std::string customerRow =
      "<tr><td width=\"115\" nowrap>客户编号<font color=\"red\">*</font></td><td width=\"495\">"
      "<input type=\"text\" name=\"UserName\" readonly size=\"30\" class=\"longtext\" value=\"" +
      html::attr(request.customer) + "\"> <img src=\"../images/onlinenone.gif\" alt=\"选择客户\" title=\"选择客户\""
      " style=\"cursor:pointer\" onclick=\"SelectPeople('searchCustomerFrm.asp')\"></td></tr>\n";
  writeRequestForm(ctx, {.ownScript = kPicker, .menubar = "yes", .action = "QA_ManageDo.asp", .title = edit ? "修改客户请求" : "新建客户请求",
                         .customerPart = customerRow},
                   request, mode);
}

}  // namespace lumora::helpdesk::entry
