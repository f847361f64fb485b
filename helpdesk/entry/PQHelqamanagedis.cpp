// One request as it was entered: number, subject, urgency, content, its own
// files and the time; the print and close bar when the sheet stands alone.
// Only a session that may open the request sees it; anyone else gets the
// empty sheet an unknown number gets.
#include "helpdesk/entry/pages.h"

#include "helpdesk/request_access.h"
#include "runtime/frame/startup.h"
#include "runtime/output/record_attachments.h"
#include "runtime/output/record_sheet.h"
#include "runtime/output/sanitizer.h"

namespace lumora::helpdesk::entry {

void PQHelqamanagedis::I_init(runtime::PageContext& ctx) {
  ctx.response.setBuffer(true);
  ctx.response.setExpires(0);
  runtime::PQSysdbconn2I_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value number = ctx.request["QANumber"];
  runtime::RecordSheet sheet{.title = "请求信息查看",
                             .numberLabel = "请求编号：",
                             .assets = "../",
                             .fileFolder = "../file/",
                             .wholeWhenMissing = true};
  if (mayOpenRequest(ctx, number)) {
    const db::Recordset rs = ctx.db().query(
        "SELECT QAID, QANumber, ODSubject, ODContent, ImpDegree, ODDate FROM QA_Manage WHERE QANumber = ?", {number});
    if (!rs.eof()) {
      sheet.found = true;
      sheet.number = rs["QANumber"];
      sheet.subject = rs["ODSubject"];
      sheet.degree = rs["ImpDegree"];
      sheet.date = rs["ODDate"];
      // Customers write requests too: their markup is shown sanitized.
      sheet.body = html::richText(ctx.request, rs["ODContent"].toText());
      for (const auto& file : runtime::recordFiles(ctx.db(), runtime::kRequestFiles, rs["QAID"]))
        sheet.files.push_back({file["FileName"].toText(), file["FileTitle"].toText()});
    }
  }
  sheet.buttons = ctx.request["none"].isBlank();
  runtime::writeRecordSheet(ctx, sheet);
}

}  // namespace lumora::helpdesk::entry
