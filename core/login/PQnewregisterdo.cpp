// Stores a self-registration as an application (state "0") that an
// administrator approves; it cannot sign in before that. Its client network
// has a bound of applications in a period, and the application counts for
// the day of its name and its network as an outsider's store.
#include "core/login/pages.h"

#include <optional>
#include <string>

#include "core/login/register_fields.h"
#include "runtime/access/account_form.h"
#include "runtime/access/new_password.h"
#include "runtime/files/portal_bounds.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "runtime/access/password.h"
#include "runtime/frame/startup.h"

namespace lumora::core::login {
namespace {

constexpr std::string_view kTaken = "对不起，系统已经存在该用户名，请重新输入。";
constexpr std::string_view kTooManyApplications = "对不起，您所在的网络申请的帐号已经太多，请稍后再试。";
constexpr std::string_view kStored =
    "恭喜您注册成功!经管理员审查合格后您就可以正式使用该帐号,请耐心等待!";

[[noreturn]] void refuse(runtime::PageContext& ctx, std::string_view msg) {
  runtime::messageBoxReturn(ctx, 0, msg);
}

// The database compares names without regard to letter case, so "Clerk"
// finds "clerk"; every account state counts.
bool isTaken(runtime::PageContext& ctx, const std::string& name) {
  return !ctx.db().query("SELECT UserName FROM ZQ_UserInfor WHERE UserName = ?", {name}).eof();
}

}  // namespace

void PQnewregisterdo::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx, "PQdbconnI_init");
  runtime::PQuploadclassI_init(ctx);
  ctx.session.set("islongin", "false");

  // The form's checks again, for posts that did not come through the form.
  auto& in = ctx.request;
  // A network past its applications is told so before any password is
  // hashed; the save's transaction decides.
  if (!runtime::mayRegister(ctx, runtime::Registrations::Staff)) refuse(ctx, kTooManyApplications);
  const std::string name = in["UserName"].toText();
  const std::string password = in["UserPassWord"].toText();
  if (name.empty()) refuse(ctx, "请填写用户账号");
  // "sa" is the built-in administrator: taken, whatever the table holds.
  if (iequals(name, "sa")) refuse(ctx, kTaken);
  if (!runtime::isRegistrableAccount(name))
    refuse(ctx, "用户账号含有非法字符！合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。");
  if (password.empty()) refuse(ctx, "请填写密码");
  if (!runtime::isPasswordText(password)) refuse(ctx, "密码中含有非法字符。");
  if (const auto tooLong = runtime::newPasswordRefusal(ctx, password)) refuse(ctx, *tooLong);
  if (password != in["PassWord"].toText()) refuse(ctx, "两次输入的密码不一致,请重新输入!");
  if (in["TureName"].toText().empty()) refuse(ctx, "请填写用户姓名");
  for (const RegisterField& f : kRegisterFields)
    if (const auto tooLong = runtime::tooLongField({{f.label, in[f.name].toText(), f.most}})) refuse(ctx, *tooLong);
  const std::string birthdayText = in["birthday"].toText();
  const std::optional<Date> birthday = runtime::readFormDate(birthdayText);
  if (!birthdayText.empty() && !birthday) refuse(ctx, "请输入正确的日期格式，格式为：YYYY-MM-DD");
  const std::optional<long long> department = in.number("DepartMentID");
  if (!department) refuse(ctx, "请选择所在部门！");
  const Value email = in["Email"];
  if (!email.toText().empty() && !runtime::isvalidemail(ctx, email))
    refuse(ctx, "请填写正确的电子信箱！");

  if (isTaken(ctx, name)) refuse(ctx, kTaken);
  const std::string hash = runtime::postedPasswordHash(ctx, password);
  // The form has no remark; only its own fields are stored.
  const runtime::PortalStore store = runtime::postedStore(in);
  try {
    auto tx = ctx.db().begin();
    if (!runtime::takeRegistration(ctx, name, runtime::Registrations::Staff)) refuse(ctx, kTooManyApplications);
    if (const auto past = runtime::takePortalStore(ctx, name, store)) refuse(ctx, *past);
    ctx.db().execute(
        "INSERT INTO ZQ_UserInfor (UserName, TureName, birthday, UserPassWord, DepartMentID,"
        " IDCard, Sex, Telphone, Mobile, BP, Email, Address, SpeTech, ZIP, UserRemark,"
        " AccountState)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {name, in["TureName"].toText(), birthday ? Value(*birthday) : Value::null(), hash, *department,
         in["IDCard"].toText(),
         in["Sex"].toText(), in["Telphone"].toText(), in["Mobile"].toText(), in["BP"].toText(),
         email.toText(), in["Address"].toText(), in["SpeTech"].toText(), in["ZIP"].toText(),
         "", "0"});
    tx.commit();
  } catch (const db::DbError&) {
    // Two applications for one new name at once: the unique key refuses
    // the second, which is told the name is taken.
    if (isTaken(ctx, name)) refuse(ctx, kTaken);
    throw;
  }
  // A session left from an account of this name removed before ends.
  runtime::endStaffSessions(ctx, name, runtime::OwnSession::Ends);
  runtime::messageBoxClose(ctx, 0, kStored);
}

}  // namespace lumora::core::login
