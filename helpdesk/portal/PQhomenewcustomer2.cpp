// Saves the registration and profile form: a new customer account, or the
// signed-in customer's own row (a posted account never chooses the row, and
// the session keeps its customer). The server checks what the form's
// script checks; the row, fixed columns and defined fields, is written in
// one statement, so a failure stores nothing. A registration counts for
// its client network, and the record with its pictures for the customer's
// day and his network's, in the transaction of that statement.
#include "helpdesk/portal/pages.h"

#include <optional>
#include <string>

#include "platform/value/vb.h"
#include "runtime/access/account_names.h"
#include "runtime/access/customer_session.h"
#include "runtime/access/new_password.h"
#include "runtime/access/password.h"
#include "runtime/files/panoramas.h"
#include "runtime/files/portal_bounds.h"
#include "runtime/files/upload.h"
#include "runtime/frame/boxes.h"
#include "runtime/frame/helpers.h"
#include "runtime/frame/startup.h"
#include "runtime/output/field_inputs.h"
#include "runtime/text/html.h"

namespace lumora::helpdesk::portal {
namespace {

constexpr std::string_view kTaken = "对不起，系统已经存在该客户名，请重新输入。";
constexpr std::string_view kTooManyRegistrations = "对不起，您所在的网络注册的帐号已经太多，请稍后再试。";
constexpr std::string_view kLegal = "合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。";

[[noreturn]] void refuse(runtime::PageContext& ctx, std::string_view msg) {
  runtime::messageBoxReturn(ctx, 0, msg);
}

bool isTaken(runtime::PageContext& ctx, const std::string& account) {
  return !ctx.db().query("SELECT UserName FROM ZQ_Customer WHERE UserName = ?", {account}).eof();
}

// The fixed fields' checks of the form's script, in its order.
std::optional<std::string> fixedRefusal(const runtime::PageContext& ctx, runtime::UpLoadClass& up, bool add) {
  const std::string account = up.Form("UserName").toText();
  const std::string password = up.Form("UserPassWord").toText();
  if (add && account.empty()) return "请填写客户账号";
  if (add && !runtime::isRegistrableAccount(account)) return "客户账号含有非法字符！<br>" + std::string(kLegal);
  const std::string name = up.Form("TureName").toText();
  if (name.empty()) return "请填写客户姓名";
  if (vb::len(name) > 15) return "对不起,“客户姓名”的有效长度为：15";
  if (add || !password.empty() || !up.Form("PassWord").toText().empty()) {
    if (password.empty()) return "请填写密码";
    if (!runtime::isPasswordText(password)) return "密码中含有非法字符！<br>" + std::string(kLegal);
    if (auto tooLong = runtime::newPasswordRefusal(ctx, password)) return tooLong;
    if (password != up.Form("PassWord").toText()) return "两次输入的密码不一致，请重新输入！";
  }
  const std::string email = up.Form("EmailAddress").toText();
  if (email.size() > 100 || !runtime::isEmailAddress(email)) return "请填写正确的邮件地址！";
  return std::nullopt;
}

}  // namespace

void PQhomenewcustomer2::I_init(runtime::PageContext& ctx) {
  ctx.server.setScriptTimeout(99999);
  runtime::openPageConnection(ctx);
  runtime::UpLoadClass up(ctx);
  up.SavePath(Value("file/"));
  up.AutoSave(Value(2LL));
  up.UpLoadDo();
  const std::string mode = up.Form("addoreditinfo").toText();
  if (mode != "add" && mode != "edit") throw VbError(vberr::kInvalidCall, "addoreditinfo must be add or edit");
  const bool add = mode == "add";
  if (!add) runtime::requireCustomer(ctx, "");
  // A network past its registrations is told so before any password is
  // hashed; the save's transaction decides.
  if (add && !runtime::mayRegister(ctx)) refuse(ctx, kTooManyRegistrations);
  if (const std::optional<std::string> why = fixedRefusal(ctx, up, add)) refuse(ctx, *why);
  const db::Recordset definitions = runtime::fieldDefinitions(ctx, "ZQ_Customer");
  int n = 0;
  for (const db::Row& d : definitions)
    if (const std::optional<std::string> why = runtime::fieldRefusal(up, d, std::to_string(++n), add))
      refuse(ctx, *why);

  const std::string account = add ? up.Form("UserName").toText() : runtime::currentCustomer(ctx);
  if (add && isTaken(ctx, account)) refuse(ctx, kTaken);
  db::Recordset record = ctx.db().openForUpdate("ZQ_Customer", "UserName = ?", {account});
  if (add) {
    record.addNew();
    record.set("UserName", account);
  } else if (record.eof()) {
    throw db::DbError(db::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
  }
  record.set("TureName", up.Form("TureName").toText());
  // An empty pair on the profile keeps the stored password.
  const std::string password = up.Form("UserPassWord").toText();
  if (!password.empty()) record.set("UserPassWord", runtime::postedPasswordHash(ctx, password));
  record.set("EmailAddress", up.Form("EmailAddress").toText());
  record.set("AccountState", "1");
  n = 0;
  std::vector<std::string> panoramas, before;
  const auto pictureBytes = static_cast<std::size_t>(std::max(ctx.env.settings.portalPictureBytes, 1));
  // The record's text and its pictures count for the account's day and his
  // network's.
  runtime::PortalStore store = runtime::postedStore(up);
  store.files = 0;
  for (const db::Row& d : definitions) {
    const std::string number = std::to_string(++n);
    const bool panorama = d["zdlx"].toText() == "环视影像型";
    if (panorama && !add) before.push_back(record[d["zdmc"].toText()].toText());
    runtime::storeFieldValue(record, up, ctx.request, d, number, pictureBytes);
    if (panorama) panoramas.push_back(record[d["zdmc"].toText()].toText());
    if (d["zdlx"].toText() != "图片型") continue;
    if (runtime::postedPicture(up, "zd" + number, pictureBytes)) ++store.files;
  }
  try {
    auto tx = ctx.db().begin();
    if (add && !runtime::takeRegistration(ctx, account)) refuse(ctx, kTooManyRegistrations);
    if (const auto past = runtime::takePortalStore(ctx, account, store)) refuse(ctx, *past);
    record.update();
    tx.commit();
  } catch (const db::DbError&) {
    // Two registrations of one new name at once: the unique key refuses
    // the second, which is told the name is taken.
    if (add && isTaken(ctx, account)) refuse(ctx, kTaken);
    throw;
  }
  runtime::listPanoramas(ctx, panoramas, before);
  // The customer's other sessions end with the old password; this one stays.
  if (!password.empty()) runtime::endCustomerSessions(ctx, account, runtime::OwnSession::Stays);
  runtime::messageBoxNone(ctx, 0, add ? "恭喜你，注册成功！" : "成功更新个人资料！", {.page = "MessageBoxNone.asp"});
}

}  // namespace lumora::helpdesk::portal
