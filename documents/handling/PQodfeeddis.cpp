// The revision history of one document: for each work point in flow order
// the records its handlers passed on, with subject, priority, body,
// opinion, files, handler and time. Only for those who may see the
// document; bodies and subjects go through the sanitizer.
#include "documents/handling/pages.h"

#include "documents/drafting/document_access.h"
#include "runtime/flows/record_handling.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::handling {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>公文批改过程查看</title>
<script language="javascript">
function openWin(url)
{
  window.open(url, "", "directories=no,location=no,resizable=yes,scrollbars=yes,left=140,top=140,menubar=yes,width=370,height=330");
}
</script>
<script language="javascript">
function tavikcopy(number)
{
  // copies nothing
}
</script>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="javascript" src="type.js"></script>
</head>
<body leftmargin="0" topmargin="0" marginwidth="0" marginheight="0">
)HTML";

constexpr runtime::record_handling::HistoryPage kPage{.head = kHead,
                                                     .numberLabel = "公文编号：",
                                                     .textLabel = "公文批改",
                                                     .ideaLabel = "意见：",
                                                     .personLabel = "作者：",
                                                     .noneText = "没有批改记录",
                                                     .unknownStage = "不清楚",
                                                     .assets = "",
                                                     .copyBox = true};

}  // namespace

void PQodfeeddis::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value number = ctx.request["ODNumber"];
  // A document the user may not see shows no revision.
  runtime::record_handling::writeHistory(ctx, runtime::record_handling::kDocumentRecords, kPage, number,
                                         drafting::maySeeDocument(ctx.db(), number, ctx.session.get("UserName").toText()));
}

}  // namespace lumora::documents::handling
