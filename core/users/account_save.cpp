// The account row of the two account saves.
#include "core/users/account_save.h"

#include "runtime/access/account_form.h"
#include "runtime/access/accounts.h"
#include "runtime/access/new_password.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/password.h"
#include "runtime/frame/startup.h"

namespace lumora::core::users {

// Writes the account row for both saves and applies the rules that go with it. passwordColumn
// decides whether a password column belongs in the list of columns, storeAccount turns that list
// into one INSERT or UPDATE, and endSessionsAfterSave reads the same list to see which sessions
// must end. Column names go into the SQL as text and must therefore be constants, while values are
// bound as parameters.
bool storeAccount(runtime::PageContext& ctx, bool insert, const std::string& name,
                  const Columns& columns) {
  std::vector<Value> params;
  std::string sql;
  if (insert) {
    std::string names = "UserName", marks = "?";
    params.emplace_back(name);
    for (const auto& [column, value] : columns) {
      names += ", " + std::string(column);
      marks += ", ?";
      params.push_back(value);
    }
    sql = "INSERT INTO ZQ_UserInfor (" + names + ") VALUES (" + marks + ")";
  } else {
    // The first column opens the statement and later ones add a comma, so an update needs at least
    // one column.
    for (const auto& [column, value] : columns) {
      sql += sql.empty() ? "UPDATE ZQ_UserInfor SET " : ", ";
      sql += std::string(column) + " = ?";
      params.push_back(value);
    }
    sql += " WHERE UserName = ?";
    // Bound last because the WHERE placeholder follows those of the SET list.
    params.emplace_back(name);
  }
  return ctx.db().execute(sql, params) > 0;
}

void endSessionsAfterSave(runtime::PageContext& ctx, const std::string& name, const Columns& columns) {
  bool password = false, barred = false;
  for (const auto& [column, value] : columns) {
    if (column == "UserPassWord") password = true;
    if (column == "AccountState") barred = value.toText() != runtime::kStateSystem;
  }
  // Tested before the password: a save that changes both must also end the saver's own session.
  // Without an AccountState column, barred stays false.
  if (barred)
    runtime::endStaffSessions(ctx, name, runtime::OwnSession::Ends);
  else if (password)
    runtime::endStaffSessions(ctx, name, runtime::OwnSession::Stays);
}

void refuse(runtime::PageContext& ctx, std::string_view message) {
  runtime::messageBoxReturn(ctx, 0, message);
}

std::optional<Value> passwordColumn(runtime::PageContext& ctx, bool insert,
                                    const std::string& password, const std::string& repeat) {
  // Only two empty fields count as left empty; one filled field goes on to the checks. Each refuse
  // ends the page, so the hash is reached only when every check has passed.
  if (password.empty() && repeat.empty()) {
    if (!insert) return std::nullopt;
    return Value(runtime::postedPasswordHash(ctx, ctx.env.settings.defaultUserPassword));
  }
  if (!runtime::isPasswordText(password)) refuse(ctx, "密码中含有非法字符。");
  if (const auto tooLong = runtime::newPasswordRefusal(ctx, password)) refuse(ctx, *tooLong);
  if (password != repeat) refuse(ctx, "两次输入的密码不一致,请重新输入!");
  return Value(runtime::postedPasswordHash(ctx, password));
}

void requireNewAccountName(runtime::PageContext& ctx, const std::string& name) {
  if (!runtime::isRegistrableAccount(name))
    refuse(ctx, "用户账号含有非法字符！<br>合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。");
}

}  // namespace lumora::core::users
