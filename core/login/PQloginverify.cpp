// The login verification: the one place where a staff session becomes
// signed in. The login form and the notifier's auto-login post here.
#include "core/login/pages.h"

#include <optional>
#include <string>

#include "runtime/access/accounts.h"
#include "runtime/access/customer_session.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/known_browser.h"
#include "runtime/access/login_throttle.h"
#include "runtime/access/login_token.h"
#include "runtime/access/other_site.h"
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

// The active account whose name equals the posted one, both lower-cased.
// The unique index on the name finds the candidates (the database compares
// blind to case and trailing blanks); the exact comparison decides.
std::optional<db::Row> findActive(runtime::PageContext& ctx, const std::string& lowerName) {
  const db::Recordset rs = ctx.db().query(
      "SELECT UserName, UserPassWord, DepartMentID, TureName, Duty, IPAddress FROM ZQ_UserInfor"
      " WHERE UserName = ? AND " + runtime::standingSql(runtime::Standing::Acts),
      {lowerName});
  for (const db::Row& row : rs)
    if (toLowerAscii(row["UserName"].toText()) == lowerName) return row;
  return std::nullopt;
}

// The account the database's own comparison finds among the active ones
// where the lower-cased one found none (trailing blanks), lower-cased; ""
// for none. Its password is never tested.
std::string activeByDatabase(runtime::PageContext& ctx, const std::string& name) {
  const db::Recordset rs = ctx.db().query(
      "SELECT UserName FROM ZQ_UserInfor WHERE UserName = ? AND " + runtime::standingSql(runtime::Standing::Acts),
      {name});
  return rs.eof() ? std::string() : toLowerAscii(rs["UserName"].toText());
}

bool isMonitorPost(runtime::PageContext& ctx) {
  const Value source = ctx.request["source"];
  return source.isText() && source.text() == "MONITOR";
}

// Whether the notifier's post carries the one-time token its launch page
// issued for the account once it had tested the password.
bool holdsToken(runtime::PageContext& ctx, const db::Row& account) {
  const std::string token = ctx.request["token"].toText();
  return !token.empty() && runtime::takeLoginToken(ctx, token) == account["UserName"].toText();
}

// Whether the posted password is the account's.
bool proves(runtime::PageContext& ctx, const db::Row& account) {
  const std::string password = ctx.request["password"].toText();
  const Value& stored = account["UserPassWord"];
  return stored.isNull() ? runtime::verifyPasswordOfNoAccount(password)
                         : runtime::verifyPassword(password, stored.toText());
}

// The password matched: the session becomes the account's under the
// generation read before the account, and the browser goes to the main
// window, with a new pass unless the account has left its day's bound.
// What changed (the account's address, the first-login hint, the proof
// of the address) is written in one transaction; a sign-in from where the
// account last signed in, proved lately there, writes nothing.
[[noreturn]] void signIn(runtime::PageContext& ctx, const db::Row& account, std::string_view generation,
                         const runtime::Verdict& verdict) {
  ctx.session.set("UserName", account["UserName"]);
  ctx.session.set("DepartMentID", account["DepartMentID"]);
  ctx.session.set("TureName", account["TureName"]);
  ctx.session.set("OADuty", account["Duty"]);
  ctx.session.set("islongin", "true");
  runtime::takeSignIn(ctx, runtime::kStaffSignIns, generation);
  // A session is staff or customer, never both.
  runtime::dropCustomer(ctx);
  ctx.session.renewId();
  if (verdict.newPass)
    runtime::rememberBrowser(ctx, runtime::LoginKind::Staff, account["UserName"].toText(), generation);

  const Value hint = ctx.request["tishi"];
  const bool hintOff = hint.isText() && hint.text() == "否";
  const std::string address = ctx.request.serverVariable("REMOTE_ADDR");
  const bool moved = account["IPAddress"].isNull() || account["IPAddress"].toText() != address;
  std::optional<db::Transaction> tx;
  if (hintOff + moved + verdict.proof.has_value() > 1) tx.emplace(ctx.db().begin());
  runtime::keepProof(ctx, verdict);
  if (hintOff) ctx.db().execute("UPDATE ZQ_System SET FirstLogin = ?", {"0"});
  if (moved)
    ctx.db().execute("UPDATE ZQ_UserInfor SET IPAddress = ? WHERE UserName = ?", {address, ctx.session.get("UserName")});
  if (tx) tx->commit();

  if (!isMonitorPost(ctx)) ctx.response.redirect("main.asp");
  ctx.response.write(kMonitorScript);
  runtime::endPage();
}

}  // namespace

void PQloginverify::I_init(runtime::PageContext& ctx) {
  runtime::PQSysdbconn2I_init(ctx, "PQdbconnI_init");
  runtime::PQuploadclassI_init(ctx);
  // Another site's post changes nothing, the session included.
  if (runtime::isFromOtherSite(ctx)) runtime::messageBoxURL(ctx, 0, runtime::kOtherSiteSignIn, "login.asp");
  // Until the password matches, no page may read a previous user's keys.
  ctx.session.set("islongin", "false");
  for (const char* key : kLoginKeys) ctx.session.set(key, "");

  const std::string name = ctx.request["UserName"].toText();
  // No account has an empty name: such a request costs no test and no count.
  if (name.empty()) refuse(ctx, kNoAccount);
  const std::string generation = runtime::signInBeforeCheck(ctx, runtime::kStaffSignIns, name);
  const std::optional<db::Row> account = findActive(ctx, toLowerAscii(name));
  // The notifier's launch page has tested and counted its password: its
  // post signs in by the token alone. Without one it is refused untested,
  // told nothing of the name, so it is no free way to try names.
  if (isMonitorPost(ctx)) {
    if (account && holdsToken(ctx, *account)) signIn(ctx, *account, generation, {runtime::Judged::Passes, 0, true});
    refuse(ctx, kWrongPassword);
  }
  const std::string accountKey = account ? toLowerAscii((*account)["UserName"].toText()) : activeByDatabase(ctx, name);
  runtime::LoginAttempt attempt = runtime::loginAttempt(ctx, runtime::LoginKind::Staff, accountKey, name);
  attempt.leavesPass = true;
  attempt.proofWithPage = true;
  // With no account to test, the answer costs what a real check costs, and
  // the failure counts as the name's from the address (or the account the
  // database found).
  const runtime::Verdict verdict = runtime::judgeAttempt(ctx, attempt, [&] {
    if (account) return proves(ctx, *account);
    runtime::verifyPasswordOfNoAccount(ctx.request["password"].toText());
    return false;
  });
  if (verdict.judged == runtime::Judged::Passes) signIn(ctx, *account, generation, verdict);
  if (verdict.judged == runtime::Judged::Waits) refuse(ctx, runtime::waitText(verdict, runtime::LoginKind::Staff));
  if (account || !accountKey.empty()) refuse(ctx, kWrongPassword);
  const db::Recordset any =
      ctx.db().query("SELECT AccountState FROM ZQ_UserInfor WHERE UserName = ?", {name});
  if (any.eof()) refuse(ctx, kNoAccount);
  const Value state = any["AccountState"];
  refuse(ctx, state.isText() && state.text() == "2" ? kNonSystem : kDisabled);
}

}  // namespace lumora::core::login
