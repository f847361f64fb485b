// The revision form of one document: priority, subject, body in the editor,
// opinion and the handler's files at the current work point, posted to the
// revision save to be kept or passed on. It carries the point it was made
// for, so the save refuses it once the document has moved on.
#include "documents/handling/pages.h"

#include "documents/drafting/document_access.h"
#include "runtime/flows/record_handling.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::handling {
namespace {

namespace handling = runtime::record_handling;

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

constexpr handling::HandlingForm kForm{.head = kHead,
                                       .action = "OD_FeedBackDo.asp",
                                       .title = "公文反馈【公文编号：",
                                       .numberLabel = "  公文标题：",
                                       .subjectLabel = "公文标题",
                                       .textLabel = "公文批改",
                                       .emptyText = "请填写公文内容！",
                                       .ideaLabel = "意见",
                                       .ideaColumns = 60,
                                       .editorHeight = 60};

}  // namespace

void PQodfeedback::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  ctx.response.setExpires(-1);
  const db::Recordset doc = ctx.db().query(
      "SELECT ODNumber, ODSubject, ODContent, CurrentStag FROM OD_Manage WHERE ODNumber = ?", {ctx.request["ODNumber"]});
  // A document the user may not see reads as one that is not there.
  if (doc.eof() || !drafting::maySeeDocument(ctx.db(), doc["ODNumber"], ctx.session.get("UserName").toText())) runtime::endPage();
  handling::writeHandlingForm(ctx, handling::kDocumentRecords, kForm, doc["ODNumber"], doc["ODSubject"].toText(),
                              doc["ODContent"].toText(), doc["CurrentStag"]);
}

}  // namespace lumora::documents::handling
