// Stores the posted external mail account of the signed-in user: a new row,
// or over the user's own row on an edit; an edit whose row has gone is
// reported, never stored again under a new key. The password
// is stored enciphered; an empty one keeps what an existing row holds. A
// user has one default sending account: storing one clears the others.
#include "messaging/extmail/pages.h"
#include "runtime/frame/boxes.h"
#include "runtime/messages/mail_password.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::messaging::extmail {
namespace {

constexpr std::string_view kAccountGone = "对不起，您要修改的邮件帐户已经不存在。";

}  // namespace

void PQoaemailoptiondo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const Value user = ctx.session.get("UserName");
  bool found = false;
  long long key = 0;
  if (ctx.request["AddOrEdit"].toText() == "edit") {
    // A key that is no whole number fails here with the standard error report.
    key = Value(ctx.request["OAID"].toText()).toInt64();  // a missing key counts as empty
    found = !ctx.db().query("SELECT OAID FROM SA_Email WHERE OAID = ? AND Username = ?", {key, user}).eof();
    if (!found) {
      ctx.conn.reset();
      runtime::messageBoxURL(ctx, 0, kAccountGone, "ZQ_EmailOption.asp");
    }
  }
  auto field = [&](const char* name) { return ctx.request[name]; };
  const std::string password = field("EPassword").toText();
  std::vector<Value> values{field("DisName"), user,           field("POPIP"),     field("PopPort"),
                            field("SMTPIP"),  field("SMTPPort"), field("EUsername"), field("IsBaoLiu"),
                            field("IsDefault"), field("EmailAddress"), field("SenderName")};
  auto tx = ctx.db().begin();
  if (found) {
    std::string sql =
        "UPDATE SA_Email SET DisName = ?, Username = ?, POPIP = ?, PopPort = ?, SMTPIP = ?, SMTPPort = ?,"
        " EUsername = ?, IsBaoLiu = ?, IsDefault = ?, EmailAddress = ?, SenderName = ?";
    if (!password.empty()) {
      sql += ", EPassword = ?";
      values.emplace_back(runtime::protectMailPassword(ctx, password));
    }
    sql += " WHERE OAID = ?";
    values.emplace_back(key);
    ctx.db().execute(sql, values);
  } else {
    values.emplace_back(runtime::protectMailPassword(ctx, password));
    ctx.db().execute(
        "INSERT INTO SA_Email (DisName, Username, POPIP, PopPort, SMTPIP, SMTPPort, EUsername, IsBaoLiu,"
        " IsDefault, EmailAddress, SenderName, EPassword) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        values);
    key = ctx.db().lastInsertId("SA_Email").toInt64();
  }
  if (field("IsDefault").toText() == "1")
    ctx.db().execute("UPDATE SA_Email SET IsDefault = '0' WHERE Username = ? AND OAID <> ? AND IsDefault = '1'",
                     {user, key});
  tx.commit();
  ctx.conn.reset();
  ctx.response.redirect("ZQ_EmailOption.asp");
}

}  // namespace lumora::messaging::extmail
