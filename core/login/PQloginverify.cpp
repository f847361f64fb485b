// The login verification: the one place where a staff session becomes
// signed in. The login form and the notifier's auto-login post here.
#include "core/login/pages.h"

#include <optional>
#include <string>

#include "runtime/access/accounts.h"
#include "runtime/access/customer_session.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/login_throttle.h"
#include "runtime/access/login_token.h"
#include "runtime/access/password.h"
#include "runtime/frame/startup.h"

namespace lumora::core::login {
namespace {

constexpr std::string_view kWrongPassword = "对不起,您输入的用户密码不正确,请重新输入!";
constexpr std::string_view kNonSystem = "对不起,您的账号为非系统账号。";
constexpr std::string_view kDisabled = "对不起,您的账号被禁用。";
constexpr std::string_view kNoAccount = "对不起,您输入的用户账号不正确,请重新输入!";

// Opens the main window full screen for the notifier; a browser that blocks
// the pop-up gets the main window in the posting window instead.
constexpr std::string_view kMonitorScript = R"(<script language="javascript">
var w = window.open("main.asp", "_QuellinFullScreen", "scrollbars");
if (w) {
  w.moveTo(0, 0);
  w.resizeTo(screen.availWidth, screen.availHeight);
} else {
  window.location.href = "main.asp";
}
</script>
)";

constexpr const char* kLoginKeys[] = {"UserName", "DepartMentID", "TureName", "OADuty"};

[[noreturn]] void refuse(runtime::PageContext& ctx, std::string_view msg) {
  ctx.session.set("islongin", "false");
  runtime::messageBoxURL(ctx, 0, msg, "login.asp");
}

// A failure against an existing account counts for it from the address
// and for the address.
[[noreturn]] void refuseAccount(runtime::PageContext& ctx, const std::string& account,
                                const std::string& address, std::string_view msg) {
  runtime::recordLoginFailure(ctx, runtime::LoginKind::Staff, account, address);
  refuse(ctx, msg);
}

// The active account whose name equals the posted one, both lower-cased.
// The unique index on the name finds the candidates (the database compares
// blind to case and trailing blanks); the exact comparison decides.
std::optional<db::Row> findActive(runtime::PageContext& ctx, const std::string& lowerName) {
  const db::Recordset rs = ctx.db().query(
      "SELECT UserName, UserPassWord, DepartMentID, TureName, Duty FROM ZQ_UserInfor"
      " WHERE UserName = ? AND " + runtime::standingSql(runtime::Standing::Acts),
      {lowerName});
  for (const db::Row& row : rs)
    if (toLowerAscii(row["UserName"].toText()) == lowerName) return row;
  return std::nullopt;
}

}  // namespace

void PQloginverify::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx, "PQdbconnI_init");
  runtime::PQuploadclassI_init(ctx);
  // Until the password matches, no page may read a previous user's keys.
  ctx.session.set("islongin", "false");
  for (const char* key : kLoginKeys) ctx.session.set(key, "");

  const std::string name = ctx.request["UserName"].toText();
  const std::string password = ctx.request["password"].toText();
  const std::string address = ctx.request.serverVariable("REMOTE_ADDR");

  const std::optional<db::Row> account = findActive(ctx, toLowerAscii(name));
  if (account) {
    const std::string accountKey = toLowerAscii((*account)["UserName"].toText());
    // One who must wait is told what a wrong password is told, and his
    // password is not tested: waiting tells nothing of it.
    if (runtime::loginPaused(ctx, runtime::LoginKind::Staff, accountKey, address)) refuse(ctx, kWrongPassword);
    const Value& stored = (*account)["UserPassWord"];
    // The notifier's launch page has checked the password already and posts
    // a one-time token in its place.
    const Value source = ctx.request["source"];
    const std::string token = ctx.request["token"].toText();
    const bool tokenLogin = source.isText() && source.text() == "MONITOR" && !token.empty() &&
                            runtime::takeLoginToken(ctx, token) == (*account)["UserName"].toText();
    if (!tokenLogin && (stored.isNull() || !runtime::verifyPassword(password, stored.toText())))
      refuseAccount(ctx, accountKey, address, kWrongPassword);

    ctx.session.set("UserName", (*account)["UserName"]);
    ctx.session.set("DepartMentID", (*account)["DepartMentID"]);
    ctx.session.set("TureName", (*account)["TureName"]);
    ctx.session.set("OADuty", (*account)["Duty"]);
    ctx.session.set("islongin", "true");
    runtime::takeStaffSignIn(ctx);
    // A session is staff or customer, never both.
    runtime::dropCustomer(ctx);
    ctx.session.renewId();
    runtime::clearLoginFailures(ctx, runtime::LoginKind::Staff, accountKey, address);

    const Value hint = ctx.request["tishi"];
    if (hint.isText() && hint.text() == "否")
      ctx.db().execute("UPDATE ZQ_System SET FirstLogin = ?", {"0"});
    ctx.db().execute("UPDATE ZQ_UserInfor SET IPAddress = ? WHERE UserName = ?",
                     {address, ctx.session.get("UserName")});

    if (!(source.isText() && source.text() == "MONITOR")) ctx.response.redirect("main.asp");
    ctx.response.write(kMonitorScript);
    runtime::endPage();
  }

  // The database's comparison may find an active account the lower-cased
  // one missed (trailing blanks): the password was not tested against it.
  const db::Recordset active = ctx.db().query(
      "SELECT UserName FROM ZQ_UserInfor WHERE UserName = ? AND " + runtime::standingSql(runtime::Standing::Acts),
      {name});
  if (!active.eof())
    refuseAccount(ctx, toLowerAscii(active["UserName"].toText()), address, kWrongPassword);

  runtime::recordLoginFailure(ctx, runtime::LoginKind::Staff, "", address);
  const db::Recordset any =
      ctx.db().query("SELECT AccountState FROM ZQ_UserInfor WHERE UserName = ?", {name});
  if (any.eof()) refuse(ctx, kNoAccount);
  const Value state = any["AccountState"];
  refuse(ctx, state.isText() && state.text() == "2" ? kNonSystem : kDisabled);
}

}  // namespace lumora::core::login
