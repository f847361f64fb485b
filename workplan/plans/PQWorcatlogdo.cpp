// Saves the plan form: creates a plan under a parent the user maintains or
// updates a plan the user maintains, removes the ticked attachments of that
// plan and stores the new files, through the attachment store: rows change
// in one transaction, and the files follow its outcome.
#include "workplan/plans/pages.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "runtime/access/plan_users.h"
#include "runtime/files/attachment_store.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/files/own_pictures.h"
#include "runtime/output/picture_listing.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/files/upload.h"
#include "workplan/plan_records.h"

namespace lumora::workplan::plans {
namespace {

constexpr std::string_view kBack = "Workplan/CatlogListWait.asp";

[[noreturn]] void answer(runtime::PageContext& ctx, std::string_view msg) {
  runtime::messageBoxURL(ctx, 1, msg, kBack);
}

bool planExists(runtime::PageContext& ctx, long long plan) {
  return !ctx.db().query("SELECT ZQID FROM OA_Work_Plan WHERE ZQID = ?", {plan}).eof();
}

// The plan's own files, "<plan>-1-<serial>.<ext>".
const runtime::AttachmentTable& planAttachments() {
  static const runtime::AttachmentTable table =
      proAttachments("1", "OA_Work_Plan", [](long long plan, long long serial, std::string_view ext) {
        return std::to_string(plan) + "-1-" + std::to_string(serial) + "." + std::string(ext);
      });
  return table;
}

std::vector<Value> planColumns(runtime::PageContext& ctx, runtime::UpLoadClass& up) {
  return {up.Form("Name").toText(),
          runtime::wholeNumber(up.Form("TypeID")),
          up.Form("Content").toText(),
          up.Form("SDate").toText(),
          up.Form("EDate").toText(),
          up.Form("Fdate").toText(),
          up.Form("NumberTime").toDouble(),
          up.Form("UserList").toText(),
          ctx.session.get("UserName").toText()};
}

// The ticked attachments, named by their serial numbers; only rows of the
// plan being saved can go, whatever owner key the form carries.
void removeTicked(runtime::PageContext& ctx, runtime::UpLoadClass& up, long long plan, runtime::FileChanges& files) {
  const std::vector<std::string>& names = *up.FormItem;
  std::vector<Value> serials;
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (!names[i].starts_with("DelAttach") || up.Form(names[i]).toText() != "1") continue;
    if (i + 3 >= names.size()) throw VbError(vberr::kSubscript, "Subscript out of range");
    serials.emplace_back(runtime::wholeNumber(up.Form(names[i + 3])));
  }
  runtime::removeAttachments(ctx, planAttachments(), plan, "SerialNumber", serials, files);
}

}  // namespace

void PQWorcatlogdo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  requirePlanAuthor(ctx);
  runtime::UpLoadClass up(ctx);
  up.SavePath("../file/");
  up.AutoSave(2);
  up.UpLoadDo();
  if (!up.FormItem || !up.FileItem) runtime::endPage();

  const bool update = !up.Form("ZQID").toText().empty();
  long long plan = 0, parent = 0;
  if (update) {
    plan = runtime::wholeNumber(up.Form("ZQID"));
    // A plan that has gone is reported, never saved again under a new key.
    if (!planExists(ctx, plan)) answer(ctx, "对不起，该计划在数据库中已经不存在！");
    if (!mayMaintainPlan(ctx, plan, Reach::BelowToken)) refuseNoRight(ctx);
  } else {
    parent = runtime::wholeNumber(up.Form("ParentID"));
    const bool allowed = parent == 0 ? isPlanAdministrator(ctx)
                                     : planExists(ctx, parent) && mayMaintainPlan(ctx, parent, Reach::PlanItself);
    if (!allowed) refuseNoRight(ctx);
  }
  std::vector<Value> columns = planColumns(ctx, up);
  const runtime::PictureDraft pictures = runtime::readPictures(ctx, runtime::kPlanPictures, {up.Form("Content").toText()},
                                                               up.Form("ContentPicture").toText());

  runtime::saveWithFiles(ctx, [&](runtime::FileChanges& files) {
    if (update) {
      columns.push_back(plan);
      if (ctx.db().execute("UPDATE OA_Work_Plan SET Name = ?, TypeID = ?, Content = ?, SDate = ?, EDate = ?,"
                           " Fdate = ?, NumberTime = ?, UserList = ?, Sponsor = ? WHERE ZQID = ?",
                           columns) == 0)
        throw VbError(db::kRowChanged, "计划已被删除");
    } else {
      columns.push_back(parent);
      ctx.db().execute("INSERT INTO OA_Work_Plan (Name, TypeID, Content, SDate, EDate, Fdate, NumberTime,"
                       " UserList, Sponsor, ParentID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       columns);
      plan = ctx.db().lastInsertId("OA_Work_Plan").toInt64();
    }
    runtime::setPlanUsers(ctx.db(), plan, up.Form("UserList").toText());
    removeTicked(ctx, up, plan, files);
    runtime::storePostedFiles(ctx, up, planAttachments(), plan, files);
    runtime::listPictures(ctx, Value(plan), pictures);
  });
  answer(ctx, update ? "更新计划成功" : "新建计划成功");
}

}  // namespace lumora::workplan::plans
