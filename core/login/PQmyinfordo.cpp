// Saves the own information form into the session's own account row; the
// posted account name is never read, so no one can change another row.
#include "core/login/pages.h"

#include <optional>
#include <string>
#include <vector>

#include "runtime/access/account_form.h"
#include "runtime/access/account_names.h"
#include "runtime/access/new_password.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "runtime/access/password.h"
#include "runtime/frame/startup.h"

namespace lumora::core::login {
namespace {

constexpr std::string_view kMissing = "对不起，您要修改的记录不存在。";
constexpr std::string_view kSaved = "更新用户信息成功";

[[noreturn]] void refuse(runtime::PageContext& ctx, std::string_view msg) {
  runtime::messageBoxReturn(ctx, 0, msg);
}

}  // namespace

void PQmyinfordo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const Value user = ctx.session.get("UserName");
  const db::Recordset rs =
      ctx.db().query("SELECT UserName FROM ZQ_UserInfor WHERE UserName = ?", {user});
  if (rs.eof())
    runtime::messageBoxNone(ctx, 0, kMissing);

  // The form's checks again, for posts that did not come through the form.
  auto& in = ctx.request;
  const std::string password = in["UserPassWord"].toText();
  if (in["TureName"].toText().empty()) refuse(ctx, "请填写用户姓名");
  if (!runtime::isPasswordText(password)) refuse(ctx, "密码中含有非法字符。");
  if (const auto tooLong = runtime::newPasswordRefusal(ctx, password)) refuse(ctx, *tooLong);
  if (password != in["UserPassWordOK"].toText()) refuse(ctx, "密码与确定密码不一致");
  const std::string birthdayText = in["birthday"].toText();
  const std::optional<Date> birthday = runtime::readFormDate(birthdayText);
  if (!birthdayText.empty() && !birthday)
    refuse(ctx, "请输入正确的日期格式，格式为：YYYY-MM-DD");
  const Value email = in["Email"];
  if (!email.toText().empty() && !runtime::isvalidemail(ctx, email))
    refuse(ctx, "请填写正确的电子信箱！");

  std::string sql =
      "UPDATE ZQ_UserInfor SET TureName = ?, IDCard = ?, Sex = ?, Telphone = ?, Mobile = ?,"
      " BP = ?, birthday = ?, Email = ?, Address = ?, SpeTech = ?, ZIP = ?, UserRemark = ?";
  std::vector<Value> params = {in["TureName"].toText(), in["IDCard"].toText(),
                               in["Sex"].toText(),      in["Telphone"].toText(),
                               in["Mobile"].toText(),   in["BP"].toText(),
                               birthday ? Value(*birthday) : Value::null(),
                               email.toText(),          in["Address"].toText(),
                               in["SpeTech"].toText(),  in["ZIP"].toText(),
                               in["UserRemark"].toText()};
  // An empty password field keeps the stored password.
  if (!password.empty()) {
    sql += ", UserPassWord = ?";
    params.emplace_back(runtime::postedPasswordHash(ctx, password));
  }
  sql += " WHERE UserName = ?";
  params.push_back(rs["UserName"]);
  if (ctx.db().execute(sql, params) == 0) runtime::messageBoxNone(ctx, 0, kMissing);
  // The account's other sessions end; this one stays signed in.
  if (!password.empty()) runtime::endStaffSessions(ctx, rs["UserName"].toText(), runtime::OwnSession::Stays);
  runtime::messageBoxURL(ctx, 0, kSaved, "myinfor.asp", {.urlName = "URL"});
}

}  // namespace lumora::core::login
