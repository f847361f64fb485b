// Drops a received document for the signed-in handler of its current work
// point: his records at that point and their files go, one finished record
// marked "未处理" takes their place, and the flow moves by the point's rule.
// Records of earlier points stay as the history. One transaction that holds
// the document at the point the waiting list showed: a drop sent again
// after the flow moved on changes nothing.
#include "documents/handling/pages.h"

#include <string>
#include <vector>

#include "runtime/frame/boxes.h"
#include "runtime/output/record_attachments.h"
#include "documents/handling/work_point.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/text/html.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"

namespace lumora::documents::handling {
namespace {

constexpr std::string_view kUnhandled = "<font color=red>未处理</font>";

}  // namespace

void PQodacceptdel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value number = ctx.request["ODNumber"];
  const std::optional<long long> at = postedPoint(ctx.request["CurrentStag"]);
  if (number.isBlank() || !at) runtime::endPage();
  const std::string user = ctx.session.get("UserName").toText();
  std::vector<std::string> files;
  {
    auto step = stepAt(ctx.db(), number, *at);
    if (!step.isCurrent()) runtime::endPage();
    const std::optional<WorkPoint> point = currentPoint(ctx.db(), number);
    if (!point || point->key != *at || !isHandler(*point, user)) runtime::endPage();
    const db::Recordset stored = ctx.db().query("SELECT ODNumber FROM OD_Manage WHERE ODNumber = ?", {number});
    const Value docNumber = stored["ODNumber"];
    for (const auto& record : ctx.db().query(
             "SELECT ODID FROM OD_Accept WHERE ODNumber = ? AND Acceptor = ? AND CurrentStag = ?",
             {docNumber, user, point->key})) {
      for (const auto& row : runtime::recordFiles(ctx.db(), runtime::kRevisionFiles, record["ODID"])) files.push_back(row["FileName"].toText());
      for (std::string& name : runtime::dropPictures(ctx, record["ODID"], runtime::kRevisionPictures.sources))
        files.push_back(std::move(name));
      ctx.db().execute("DELETE FROM OA_XingWenAttach WHERE Module = ? AND XingWenID = ? AND SendOrAccept = 'A'",
                       {std::string(runtime::kDocumentFiles.module), record["ODID"]});
    }
    ctx.db().execute("DELETE FROM OD_Accept WHERE ODNumber = ? AND Acceptor = ? AND CurrentStag = ?",
                     {docNumber, user, point->key});
    ctx.db().execute(
        "INSERT INTO OD_Accept (ODNumber, ODIdea, ODSubject, ODContent, Acceptor, ImpDegree, ContinueNext, CurrentStag, ODDate)"
        " VALUES (?, ?, ?, ?, ?, 'A', '1', ?, ?)",
        {docNumber, std::string(kUnhandled), std::string(kUnhandled), std::string(kUnhandled), user, point->key,
         ctx.now()});
    advanceWhenPassed(ctx.db(), step, docNumber, *point);
    step.commit();
  }
  for (const std::string& name : files) {
    if (name.empty()) continue;
    runtime::guard(ctx, "deletefile", [&] { runtime::deletefile(ctx, runtime::uploadPath(ctx, {name}).string()); });
  }
  runtime::messageBoxURL(ctx, 0, "删除公文成功！", "OD_Acceptlist.asp");
}

}  // namespace lumora::documents::handling
