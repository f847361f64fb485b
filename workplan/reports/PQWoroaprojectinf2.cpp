// Saves the report form: a new report on a plan the user may view, or the
// author's change of a report that still exists and has not been saved
// again since the form was opened. The row, the ticked removals and the new
// attachment rows change in one transaction that first locks the report, so
// serial numbers cannot collide; files are written under fresh names and
// removed files are deleted only after the commit.
#include "workplan/reports/pages.h"

#include <optional>
#include <string>
#include <vector>

#include "runtime/files/attachment_store.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/files/upload.h"
#include "workplan/plan_records.h"
#include "workplan/reports/report_records.h"
#include "platform/value/whole.h"

namespace lumora::workplan::reports {
namespace {

constexpr std::string_view kGone = "对不起，该工作报告已经不存在！";
constexpr std::string_view kStale = "对不起，该工作报告已被修改，请重新打开后再保存！";
constexpr std::string_view kPlanGone = "对不起，该计划在数据库中已经不存在！";

// The posted values the row takes; each must read as its column's kind.
std::vector<Value> reportColumns(runtime::PageContext& ctx, runtime::UpLoadClass& up, long long plan) {
  return {plan,
          up.Form("ProNumber").toInt32(),
          up.Form("ProSubject").toText(),
          up.Form("ProContent").toText(),
          Value(up.Form("ProDate").toDate()),
          up.Form("NumberTime").toDouble(),
          ctx.session.get("UserName").toText()};
}

// The report's own files.
const runtime::AttachmentTable& reportAttachments() {
  static const runtime::AttachmentTable table =
      proAttachments("2", "OA_WorkPlan_Report", [](long long key, long long serial, std::string_view ext) {
        return reportFileName(key, serial, std::string(ext));
      });
  return table;
}

bool planExists(runtime::PageContext& ctx, long long plan) {
  return !ctx.db().query("SELECT ZQID FROM OA_Work_Plan WHERE ZQID = ?", {plan}).eof();
}

}  // namespace

void PQWoroaprojectinf2::I_init(runtime::PageContext& ctx) {
  runtime::UpLoadClass up = runtime::readSavePost(ctx, "../file/");
  if (!up.FormItem || !up.FileItem) runtime::endPage();
  const std::optional<long long> plan = whole::read(up.Form("CatNumber"), whole::kKey);
  if (!plan) runtime::endPage();
  const Value posted = up.Form("ZQID");
  const bool update = !posted.isBlank();
  const runtime::PictureDraft pictures = runtime::readPictures(
      ctx, runtime::kReportPictures, {up.Form("ProContent").toText()}, up.Form("ContentPicture").toText());

  long long key = 0;
  runtime::saveWithFiles(ctx, [&](runtime::FileChanges& files) {
    std::optional<Report> old;
    if (update) {
      const std::optional<long long> asked = whole::read(posted, whole::kKey);
      // Taken first, the row lock makes concurrent saves of one report wait
      // for each other (serial numbers, the stamp).
      if (!asked || ctx.db().execute("UPDATE OA_WorkPlan_Report SET UserName = UserName WHERE ZQID = ?", {*asked}) == 0)
        throw runtime::Refusal{kGone};
      old = findReport(ctx, *asked);
      if (!old) throw runtime::Refusal{kGone};
      if (!isAuthor(ctx, *old)) throw runtime::Refusal{kNoEditRight};
      if (up.Form("RowStamp").toText() != reportStamp(ctx, *asked)) throw runtime::Refusal{kStale};
      key = *asked;
    }
    if (!planExists(ctx, *plan)) throw runtime::Refusal{kPlanGone};
    // The ending page leaves the transaction, which rolls back.
    if (!mayViewPlan(ctx, *plan) || (old && !mayViewPlan(ctx, old->plan))) refuseNoRight(ctx);
    std::vector<Value> values = reportColumns(ctx, up, *plan);
    if (update) {
      values.push_back(key);
      ctx.db().execute("UPDATE OA_WorkPlan_Report SET CatNumber = ?, ProNumber = ?, ProSubject = ?, ProContent = ?,"
                       " ProDate = ?, NumberTime = ?, UserName = ? WHERE ZQID = ?",
                       values);
    } else {
      ctx.db().execute("INSERT INTO OA_WorkPlan_Report (CatNumber, ProNumber, ProSubject, ProContent, ProDate,"
                       " NumberTime, UserName) VALUES (?, ?, ?, ?, ?, ?, ?)",
                       values);
      key = ctx.db().lastInsertId("OA_WorkPlan_Report").toInt64();
    }
    // The group of a ticked box carries its serial number third after it.
    runtime::removeAttachments(ctx, reportAttachments(), key, "SerialNumber", runtime::tickedValuesAfter(up, 3),
                               files);
    runtime::storePostedFiles(ctx, up, reportAttachments(), key, files);
    runtime::listPictures(ctx, Value(key), pictures);
  });
  runtime::messageBoxURL(ctx, 1, "工作报告保存成功！", "Workplan/OA_ProjectList.asp?CatNumber=" + std::to_string(*plan));
}

}  // namespace lumora::workplan::reports
