// Withdraws the signed-in handler's processing record of a request at its
// current work point, with the record's files: the request, its points and
// the other handlers' records stay, and so do his records of earlier
// points, the history. One transaction that holds the request as a save
// does; the files go after the commit.
#include "helpdesk/handling/pages.h"

#include <string>
#include <vector>

#include "runtime/files/fs_helpers.h"
#include "runtime/flows/record_flow.h"
#include "runtime/frame/boxes.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"
#include "runtime/output/record_attachments.h"

namespace lumora::helpdesk::handling {

void PQHelqaacceptdel::I_init(runtime::PageContext& ctx) {
  namespace record_flow = runtime::record_flow;
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value number = ctx.request["QANumber"];
  if (number.isBlank()) runtime::endPage();
  const std::string user = ctx.session.get("UserName").toText();
  const auto& t = record_flow::kRequestFlow;
  std::vector<std::string> files;
  bool withdrawn = false;
  if (const auto point = record_flow::currentPoint(ctx.db(), t, number)) {
    auto step = record_flow::stepAt(ctx.db(), t, number, point->key);
    if (step.isCurrent()) {
      const db::Recordset stored = ctx.db().query("SELECT QANumber FROM QA_Manage WHERE QANumber = ?", {number});
      const Value own = stored["QANumber"];
      for (const auto& record : ctx.db().query(
               "SELECT QAID FROM QA_Accept WHERE QANumber = ? AND Acceptor = ? AND CurrentStag = ?",
               {own, Value(user), Value(point->key)})) {
        for (const auto& row : runtime::recordFiles(ctx.db(), runtime::kProcessingFiles, record["QAID"]))
          files.push_back(row["FileName"].toText());
        for (std::string& name :
             runtime::dropPictures(ctx, record["QAID"], runtime::kRequestRecordPictures.sources))
          files.push_back(std::move(name));
        ctx.db().execute("DELETE FROM OA_XingWenAttach WHERE Module = 'QA' AND XingWenID = ? AND SendOrAccept = 'A'",
                         {record["QAID"]});
      }
      withdrawn = ctx.db().execute("DELETE FROM QA_Accept WHERE QANumber = ? AND Acceptor = ? AND CurrentStag = ?",
                                   {own, Value(user), Value(point->key)}) > 0;
      step.commit();
    }
  }
  for (const std::string& name : files) {
    if (name.empty()) continue;
    runtime::guard(ctx, "deletefile", [&] { runtime::deletefile(ctx, runtime::uploadPath(ctx, {name}).string()); });
  }
  if (!withdrawn) runtime::messageBoxURL(ctx, 1, "对不起，您要删除的请求处理记录已经不存在。", "HelpDesk/QA_AcceptList.asp", runtime::kWholeReturn);
  runtime::messageBoxURL(ctx, 1, "删除请求成功！", "HelpDesk/QA_Acceptlist.asp", runtime::kWholeReturn);
}

}  // namespace lumora::helpdesk::handling
