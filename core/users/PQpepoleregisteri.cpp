// Saves the review form: an application of the queue becomes a system
// account, a staff account without sign-in, or stays an application; or a
// new account is created in the chosen state.
#include "core/users/pages.h"

#include "core/users/account_lists.h"
#include "core/users/account_save.h"
#include "core/users/people_list.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/people/user_removal.h"
#include "platform/value/whole.h"

namespace lumora::core::users {

void PQpepoleregisteri::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const bool allPositions = runtime::haspower(ctx, "CHKHRS01");
  if (!allPositions && !runtime::haspower(ctx, "CHKHRS02")) runtime::endPage();
  const Request& in = ctx.request;
  const std::string mode = in["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  const bool insert = mode == "add";
  const std::string name = in["UserName"].toText();
  if (runtime::isBuiltInAdmin(name)) runtime::endPage();

  const db::Recordset rs = ctx.db().query(
      "SELECT AccountState, DepartMentID FROM ZQ_UserInfor WHERE UserName = ?", {name});
  if (insert && !rs.eof())
    runtime::messageBoxReturn(ctx, 0, "对不起，系统已经存在该用户名，请重新输入。");
  if (!insert && rs.eof())
    runtime::messageBoxURL(ctx, 0, "对不起，您要修改的记录不存在。", "PeopleRegisterList.asp", {.page = "MessageboxUrl.asp"});
  // An edit acts only on an application the queue shows this administrator.
  if (!insert && (rs["AccountState"].toText() != "0" || !applicantScope(ctx).covers(rs["DepartMentID"])))
    runtime::endPage();
  if (insert) requireNewAccountName(ctx, name);

  // The department must be one the administrator manages, and every
  // position one of that department.
  const std::optional<long long> dept = whole::read(in["DepartMentID"], whole::kSigned);
  const std::optional<DepartmentScope> scope =
      departmentScope(ctx, allPositions || runtime::haspower(ctx, "CHKHRS03"));
  if (!dept || !scope || !scope->covers(*dept)) runtime::endPage();
  const std::optional<std::string> duty = checkedDuty(ctx, in["Duty"].toText(), *dept);
  if (!duty) runtime::endPage();

  const std::string posted = in["AccountState"].toText();
  Columns columns = {{"TureName", in["TureName"]},     {"DepartMentID", *dept},
                     {"IDCard", in["IDCard"]},         {"Sex", in["Sex"]},
                     {"Telphone", in["Telphone"]},     {"Mobile", in["Mobile"]},
                     {"BP", in["BP"]},                 {"Email", in["Email"]},
                     {"Duty", *duty},                  {"Address", in["Address"]},
                     {"SpeTech", in["SpeTech"]},       {"ZIP", in["ZIP"]},
                     {"UserRemark", in["UserRemark"]},
                     {"AccountState", isOfferedState(posted) ? posted : "0"}};
  if (const auto pw = passwordColumn(ctx, insert, in["UserPassWord"].toText(), in["PassWord"].toText()))
    columns.emplace_back("UserPassWord", *pw);
  if (!storeAccount(ctx, insert, name, columns))
    runtime::messageBoxURL(ctx, 0, "对不起，您要修改的记录不存在。", "PeopleRegisterList.asp", {.page = "MessageboxUrl.asp"});
  endSessionsAfterSave(ctx, name, columns);
  runtime::messageBoxURL(ctx, 0, insert ? "新建用户信息成功" : "更新用户信息成功", "PeopleRegisterList.asp");
}

}  // namespace lumora::core::users
