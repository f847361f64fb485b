// The manuscript of one document as its author saved it: number, subject,
// priority, body, attachments and date; the print and close bar only when
// the page stands alone.
#include "documents/drafting/pages.h"

#include "documents/drafting/document_access.h"
#include "runtime/output/record_attachments.h"
#include "runtime/output/record_sheet.h"
#include "runtime/text/html.h"
#include "runtime/output/sanitizer.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::drafting {

void PQodmanagedis::I_init(runtime::PageContext& ctx) {
  ctx.response.setExpires(-1);
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value number = ctx.request["ODNumber"];
  runtime::RecordSheet sheet{.title = "公文信息查看", .numberLabel = "公文编号：", .fileFolder = "file/", .copyArea = true};
  // A document the user neither wrote nor handles reads as not there.
  if (maySeeDocument(ctx.db(), number, ctx.session.get("UserName").toText())) {
    const db::Recordset rs = ctx.db().query(
        "SELECT ODID, ODNumber, ODSubject, ODContent, ImpDegree, ODDate FROM OD_Manage WHERE ODNumber = ?", {number});
    if (!rs.eof()) {
      sheet.found = true;
      sheet.number = rs["ODNumber"];
      sheet.subject = rs["ODSubject"];
      sheet.degree = rs["ImpDegree"];
      sheet.date = rs["ODDate"];
      sheet.body = html::richText(ctx.request, rs["ODContent"].toText());
      for (const auto& file : runtime::recordFiles(ctx.db(), runtime::kDocumentFiles, rs["ODID"]))
        sheet.files.push_back({file["FileName"].toText(), file["FileTitle"].toText()});
    }
  }
  if (!sheet.found) sheet.body = html::richText(ctx.request, "");
  sheet.buttons = ctx.request["none"].isBlank();
  runtime::writeRecordSheet(ctx, sheet);
}

}  // namespace lumora::documents::drafting
