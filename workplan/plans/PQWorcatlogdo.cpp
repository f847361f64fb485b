// Saves the plan form: creates a plan under a parent the user maintains or
// updates a plan the user maintains, removes the ticked attachments of that
// plan and stores the new files. Rows change in one transaction; new files
// wait under generated names until it commits, and only then are the
// removed files deleted and the new ones given their plan names.
#include "workplan/plans/pages.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "runtime/access/plan_users.h"
#include "runtime/files/fs_helpers.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/files/upload.h"
#include "workplan/plan_records.h"

namespace lumora::workplan {
namespace {

constexpr std::string_view kBack = "&url=Workplan/CatlogListWait.asp";

[[noreturn]] void answer(runtime::PageContext& ctx, std::string_view msg) {
  ctx.response.redirect("../MessageBoxURL.asp?msg=" + url::param(msg) + std::string(kBack));
}

bool planExists(runtime::PageContext& ctx, long long plan) {
  return !ctx.db().query("SELECT ZQID FROM OA_Work_Plan WHERE ZQID = ?", {plan}).eof();
}

struct StoredFile {
  std::string temporary, final;
};

// What the save leaves for after the commit.
struct FileWork {
  std::vector<std::string> removed;
  std::vector<StoredFile> stored;
};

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
void removeTicked(runtime::PageContext& ctx, runtime::UpLoadClass& up, long long plan, FileWork& work) {
  const std::vector<std::string>& names = *up.FormItem;
  for (std::size_t i = 1; i < names.size(); ++i) {
    if (!names[i].starts_with("DelAttach") || up.Form(names[i]).toText() != "1") continue;
    if (i + 3 >= names.size()) throw VbError(vberr::kSubscript, "Subscript out of range");
    const long long serial = runtime::wholeNumber(up.Form(names[i + 3]));
    const std::vector<Value> key = {plan, serial};
    for (const auto& row : ctx.db().query(
             "SELECT FileName FROM OA_ProAttachments WHERE ProID = ? AND type = '1' AND SerialNumber = ?", key))
      work.removed.push_back(row["FileName"].toText());
    ctx.db().execute("DELETE FROM OA_ProAttachments WHERE ProID = ? AND type = '1' AND SerialNumber = ?", key);
  }
}

// Each new file is written under a generated name now; its row names the
// plan name it gets after the commit. A field whose file was not stored
// (no data, too large, refused type) gets no row.
void storeNew(runtime::PageContext& ctx, runtime::UpLoadClass& up, long long plan, FileWork& work) {
  const std::vector<std::string>& fields = *up.FileItem;
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const std::string& field = fields[i];
    const Value top = ctx.db().scalar(
        "SELECT MAX(SerialNumber) FROM OA_ProAttachments WHERE ProID = ? AND type = '1'", {plan});
    const long long serial = top.isBlank() ? 1 : top.toInt64() + 1;
    const std::string final =
        std::to_string(plan) + "-1-" + std::to_string(serial) + "." + up.Form(field + "_Ext").toText();
    (void)runtime::uploadPath(ctx, {final});  // refuses a name that would leave the folder
    Value temporary(0);
    if (!up.Save(field, temporary)) continue;
    work.stored.push_back({temporary.toText(), final});
    ctx.db().execute(
        "INSERT INTO OA_ProAttachments (ProID, SerialNumber, type, FileName, FileTitle) VALUES (?, ?, '1', ?, ?)",
        {plan, serial, final, up.Form("AttachTitle" + field.substr(6)).toText()});
  }
}

void deleteUpload(runtime::PageContext& ctx, const std::string& name) {
  if (name.empty()) return;
  runtime::guard(ctx, "deletefile", [&] { runtime::deletefile(ctx, runtime::uploadPath(ctx, {name}).string()); });
}

void finishFiles(runtime::PageContext& ctx, const FileWork& work) {
  for (const std::string& name : work.removed) deleteUpload(ctx, name);
  for (const StoredFile& f : work.stored)
    std::filesystem::rename(runtime::uploadPath(ctx, {f.temporary}), runtime::uploadPath(ctx, {f.final}));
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

  FileWork work;
  try {
    auto tx = ctx.db().begin();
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
    removeTicked(ctx, up, plan, work);
    storeNew(ctx, up, plan, work);
    tx.commit();
  } catch (...) {
    for (const StoredFile& f : work.stored) deleteUpload(ctx, f.temporary);
    throw;
  }
  finishFiles(ctx, work);
  answer(ctx, update ? "更新计划成功" : "新建计划成功");
}

}  // namespace lumora::workplan
