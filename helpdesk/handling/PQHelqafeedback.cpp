// The handler's processing form of one request at its current work point:
// priority, subject, the text in the editor, the work summary and his
// files there, posted to the save to be kept or passed on.
#include "helpdesk/handling/pages.h"

#include "helpdesk/request_access.h"
#include "runtime/flows/record_handling.h"
#include "runtime/frame/startup.h"

namespace lumora::helpdesk::handling {
namespace {

namespace handling = runtime::record_handling;

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="../PQQUELLIN.js"></script>
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../style.css" type="text/css">
<link rel="stylesheet" href="../table.css" type="text/css">
<title></title>
<script language="javascript">
function openWin(url)
{
  var w = window.open(url, "newWin", "directories=no,scrollbars=yes,location=no,resizable=no,left=140,top=140,menubar=no,width=370,height=340");
  w.creator = self;
  w.focus();
}
</script>
)HTML";

constexpr handling::HandlingForm kForm{.head = kHead,
                                       .action = "QA_FeedBackDo.asp",
                                       .title = "请求反馈【请求编号：",
                                       .numberLabel = "  请求标题：",
                                       .subjectLabel = "请求标题",
                                       .textLabel = "请求处理",
                                       .emptyText = "请填写请求内容！",
                                       .ideaLabel = "工作小节",
                                       .ideaColumns = 105,
                                       .ideaAcross = true,
                                       .editorHeight = 110,
                                       .fileFolder = "../file/"};

}  // namespace

void PQHelqafeedback::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  ctx.response.setExpires(-1);
  const db::Recordset request = ctx.db().query(
      "SELECT QANumber, ODSubject, ODContent, CurrentStag FROM QA_Manage WHERE QANumber = ?", {ctx.request["QANumber"]});
  // A request the user may not open reads as one that is not there.
  if (request.eof() || !mayOpenRequest(ctx, request["QANumber"])) runtime::endPage();
  handling::writeHandlingForm(ctx, handling::kRequestRecords, kForm, request["QANumber"],
                              request["ODSubject"].toText(), request["ODContent"].toText(), request["CurrentStag"]);
}

}  // namespace lumora::helpdesk::handling
