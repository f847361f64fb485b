// Deletes the author's own report with its attachment rows in one
// transaction; the files go after the commit.
#include "workplan/reports/pages.h"

#include <string>
#include <vector>

#include "runtime/files/fs_helpers.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/files/own_pictures.h"
#include "runtime/frame/startup.h"
#include "workplan/plan_records.h"
#include "workplan/reports/report_records.h"
#include "platform/value/whole.h"

namespace lumora::workplan::reports {

// A blank key, an unreadable one, a missing report and another person's report each end the page
// before the first delete.
void PQWoroaprojectdel::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value asked = ctx.request["ZQID"];
  if (asked.isBlank()) {
    ctx.response.write("您要删除的工作报告已经不存在！");
    runtime::endPage();
  }
  // A key that is no number, like one that names no report, ends blank.
  const std::optional<long long> key = whole::read(asked, whole::kKey);
  if (!key) runtime::endPage();
  std::vector<std::string> files;
  {
    // The author test and the deletes share this transaction, so the report tested is the one
    // deleted. Leaving through endPage skips the commit.
    auto tx = ctx.db().begin();
    const std::optional<Report> r = findReport(ctx, *key);
    if (!r) runtime::endPage();
    if (!isAuthor(ctx, *r)) {
      ctx.response.write("对不起，您没有删除该记录的权限！");
      runtime::endPage();
    }
    // The file names are collected before their rows are deleted, because afterwards nothing here
    // would tell which files belonged to the report.
    for (const auto& row : ctx.db().query(
             "SELECT FileName FROM OA_ProAttachments WHERE ProID = ? AND type = '2'", {*key}))
      files.push_back(row["FileName"].toText());
    ctx.db().execute("DELETE FROM OA_ProAttachments WHERE ProID = ? AND type = '2'", {*key});
    for (std::string& name : runtime::dropPictures(ctx, Value(*key), runtime::kReportPictures.sources))
      files.push_back(std::move(name));
    ctx.db().execute("DELETE FROM OA_WorkPlan_Report WHERE ZQID = ?", {*key});
    tx.commit();
  }
  // The files wait for the commit: if it failed, the rows would still stand and must not point to
  // files already gone. An empty name names no file and is skipped.
  for (const std::string& name : files) {
    if (name.empty()) continue;
    runtime::guard(ctx, "deletefile", [&] { runtime::deletefile(ctx, runtime::uploadPath(ctx, {name}).string()); });
  }
  runtime::msgSessionURL(ctx, 1, "删除成功！");
}

}  // namespace lumora::workplan::reports
