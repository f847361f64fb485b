// The department cascade: the subtree is read first (a loop in ParentID is
// not followed), then rows go in one transaction; the removed accounts'
// sessions end and the files go after the commit.
#include "core/departments/department_cascade.h"

#include <string>
#include <vector>

#include "runtime/access/rights.h"
#include "runtime/frame/tree_walk.h"
#include "runtime/people/user_removal.h"

namespace lumora::core::departments {

CascadeResult deleteDepartmentTree(runtime::PageContext& ctx, long long department) {
  runtime::FreedUploads freed;
  {
    auto tx = ctx.db().begin();
    if (ctx.db()
            .query("SELECT DepartMentID FROM ZQ_Department WHERE DepartMentID = ?", {department})
            .eof())
      return CascadeResult::NoSuchDepartment;
    const std::vector<long long> keys = runtime::subTree(
        ctx, "SELECT DepartMentID FROM ZQ_Department WHERE ParentID = ?", department);
    for (const long long key : keys) {
      std::vector<std::string> accounts;
      for (const auto& row :
           ctx.db().query("SELECT UserName FROM ZQ_UserInfor WHERE DepartMentID = ?", {key}))
        accounts.push_back(row["UserName"].toText());
      for (const std::string& account : accounts)
        runtime::removeAccount(ctx, account, freed);
      ctx.db().execute("DELETE FROM ZQ_DutyPower WHERE Department = ?", {key});
      runtime::forgetPositionRights(ctx);
      ctx.db().execute("DELETE FROM ZQ_Department WHERE DepartMentID = ?", {key});
    }
    tx.commit();
  }
  runtime::deleteFreedUploads(ctx, freed);
  return CascadeResult::Deleted;
}

}  // namespace lumora::core::departments
