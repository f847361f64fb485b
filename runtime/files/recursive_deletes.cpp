// Folder and plan deletes: the sub-tree is gathered first (loops in ParentID
// are not followed), then rows and right codes go in one transaction, and
// attachment files only once it has committed.
#include "runtime/files/recursive_deletes.h"

#include "runtime/files/own_pictures.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "runtime/files/fs_helpers.h"
#include "runtime/access/funlist.h"
#include "runtime/access/plan_users.h"
#include "runtime/access/rights.h"
#include "runtime/frame/tree_walk.h"

namespace lumora::runtime::files {
namespace {

// The list without the codes prefix + key of every deleted node, repeated
// ones included, so no code of a deleted node survives.
std::string withoutCodes(std::string list, std::initializer_list<std::string_view> prefixes,
                         const std::vector<long long>& keys) {
  for (const long long key : keys)
    for (const std::string_view prefix : prefixes)
      list = funlist::remove(list, std::string(prefix) + std::to_string(key));
  return list;
}

// Rewrites the positions whose list changes. The optimistic check of the
// update fails the whole delete rather than overwrite a list that the
// rights editor changed meanwhile.
void removeRightCodes(PageContext& ctx, std::initializer_list<std::string_view> prefixes,
                      const std::vector<long long>& keys) {
  db::Recordset positions = ctx.db().openForUpdate("ZQ_DutyPower");
  for (; !positions.eof(); positions.moveNext()) {
    const Value& stored = positions["FunList"];
    const std::string list = withoutCodes(stored.toText(), prefixes, keys);
    if (stored.isText() && stored.text() == list) continue;
    positions.set("FunList", list);
    positions.update();
  }
  forgetPositionRights(ctx);
}

// Deletes the attachment rows of one owner, keeping their file names.
void deleteAttachments(PageContext& ctx, long long owner, std::string_view type,
                       std::vector<std::string>& files) {
  for (const auto& row : ctx.db().query(
           "SELECT FileName FROM OA_ProAttachments WHERE ProID = ? AND type = ?", {owner, type}))
    files.push_back(row["FileName"].toText());
  ctx.db().execute("DELETE FROM OA_ProAttachments WHERE ProID = ? AND type = ?", {owner, type});
}

void deletePlanRows(PageContext& ctx, long long plan, std::vector<std::string>& files) {
  ctx.db().execute("DELETE FROM OA_Work_Plan WHERE ZQID = ?", {plan});
  removePlanUsers(ctx.db(), plan);
  deleteAttachments(ctx, plan, "1", files);
  for (std::string& name : dropPictures(ctx, Value(plan), kPlanPictures.sources)) files.push_back(std::move(name));
  for (const auto& report : ctx.db().query(
           "SELECT ZQID FROM OA_WorkPlan_Report WHERE CatNumber = ?", {plan})) {
    const long long key = report["ZQID"].toInt64();
    deleteAttachments(ctx, key, "2", files);
    for (std::string& name : dropPictures(ctx, Value(key), kReportPictures.sources))
      files.push_back(std::move(name));
    ctx.db().execute("DELETE FROM OA_WorkPlan_Report WHERE ZQID = ?", {key});
  }
}

}  // namespace

bool deletedocumentfolder(PageContext& ctx, const Value& folder) {
  return guard(ctx, "deletedocumentfolder", [&] {
    const long long root = wholeNumber(folder);
    auto tx = ctx.db().begin();
    const std::vector<long long> keys =
        subTree(ctx, "SELECT ZQID FROM ZQ_Catalog WHERE ParentID = ?", root);
    for (const long long key : keys) ctx.db().execute("DELETE FROM ZQ_Catalog WHERE ZQID = ?", {key});
    removeRightCodes(ctx, {"CHKDOC", "CHKDOP", "CHKDOS"}, keys);
    tx.commit();
    return true;
  });
}

bool deleteworkplan(PageContext& ctx, const Value& plan) {
  std::vector<std::string> files;
  const bool deleted = guard(ctx, "deleteworkplan", [&] {
    const long long root = wholeNumber(plan);
    auto tx = ctx.db().begin();
    // Key 0 would name every top plan; a key without a row names nothing.
    if (ctx.db().query("SELECT ZQID FROM OA_Work_Plan WHERE ZQID = ?", {root}).eof()) return false;
    const std::vector<long long> keys =
        subTree(ctx, "SELECT ZQID FROM OA_Work_Plan WHERE ParentID = ?", root);
    for (const long long key : keys) deletePlanRows(ctx, key, files);
    removeRightCodes(ctx, {"CHKPMC", "CHKPMS"}, keys);
    tx.commit();
    return true;
  });
  if (deleted) removeUploads(ctx, files);
  return deleted;
}

}  // namespace lumora::runtime::files
