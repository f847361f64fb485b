// The revision save: the handler's record at the document's current work
// point, its files, and, when he passes the document on, the flow moved by
// the shared rule; a form from a point the document has left stores nothing.
#include "documents/handling/pages.h"

#include "runtime/flows/record_handling.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/startup.h"
#include "runtime/text/html.h"

namespace lumora::documents::handling {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
<title></title>
</head>
)HTML";

}  // namespace

void PQodfeedbackdo::I_init(runtime::PageContext& ctx) {
  namespace handling = runtime::record_handling;
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.write(kHead);
  runtime::UpLoadClass up(ctx);
  up.SavePath("file/");
  up.AutoSave(2);
  up.UpLoadDo();
  switch (handling::saveHandling(ctx, up, handling::kDocumentRecords)) {
    case handling::SaveOutcome::Ignored:
      runtime::endPage();
    case handling::SaveOutcome::Stale:
      runtime::messageBoxPURL(ctx, 0, "该公文已不在此工作点，您的批改没有保存！", "OD_AcceptList.asp");
    case handling::SaveOutcome::Saved:
      break;
  }
  runtime::messageBoxPURL(ctx, 0, "公文批改成功！", "OD_AcceptList.asp");
}

}  // namespace lumora::documents::handling
