// Saves the user form: the account row, the photo, the signature and the
// employee file, in one transaction.
#include "core/users/pages.h"

#include <cmath>

#include "runtime/access/account_form.h"
#include "core/users/account_lists.h"
#include "core/users/account_save.h"
#include "core/users/people_list.h"
#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/files/upload.h"
#include "runtime/people/user_removal.h"
#include "platform/value/whole.h"

namespace lumora::core::users {
namespace {

// A dictionary choice as its key; anything else is no choice.
Value dictionaryKey(const Value& posted) {
  if (posted.isBlank() || !vb::isNumeric(posted)) return 0;
  const double d = posted.toDouble();
  return d == std::floor(d) && std::fabs(d) < 2e9 ? Value(static_cast<long long>(d)) : Value(0);
}

bool hasFile(const Value& v) { return v.kind() == Value::Kind::Bytes && !v.rawBytes().empty(); }

// Replaces the one picture row of the account in the table.
void storePicture(runtime::PageContext& ctx, std::string_view table, std::string_view column,
                  const std::string& name, const Value& bytes) {
  const std::string t(table), c(column);
  if (ctx.db().execute("UPDATE " + t + " SET " + c + " = ? WHERE UserName = ?", {bytes, name}) == 0)
    ctx.db().execute("INSERT INTO " + t + " (UserName, " + c + ") VALUES (?, ?)", {name, bytes});
}

void storeResume(runtime::PageContext& ctx, const std::string& name, const runtime::UpLoadClass& up) {
  static constexpr std::string_view kTexts[] = {"isMarried", "UserEducation", "UserPractice",
                                                "SWorkDate", "DocDate",      "ContactSDate",
                                                "ContactEDate", "DanBaoDate", "BaoMiDate", "ComeDate"};
  static constexpr std::string_view kChoices[] = {"JiGuan", "MinZu", "ZZMM", "ZhiCheng"};
  Columns columns;
  for (std::string_view c : kTexts) columns.emplace_back(c, up.Form(c).toText());
  for (std::string_view c : kChoices) columns.emplace_back(c, dictionaryKey(up.Form(c)));
  std::string set, names = "UserName", marks = "?";
  std::vector<Value> params;
  for (const auto& [column, value] : columns) {
    set += (set.empty() ? "" : ", ") + std::string(column) + " = ?";
    names += ", " + std::string(column);
    marks += ", ?";
    params.push_back(value);
  }
  params.emplace_back(name);
  if (ctx.db().execute("UPDATE HR_UserResume SET " + set + " WHERE UserName = ?", params) > 0) return;
  params.pop_back();
  params.insert(params.begin(), Value(name));
  ctx.db().execute("INSERT INTO HR_UserResume (" + names + ") VALUES (" + marks + ")", params);
}

}  // namespace

void PQpepoleinfordo::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const bool all = runtime::haspower(ctx, "CHKHRS03");
  if (!all && !runtime::haspower(ctx, "CHKHRS04")) runtime::endPage();
  ctx.response.write("<HTML>\r\n <HEAD>\r\n <title>系统提示</title>\r\n ");
  runtime::UpLoadClass up(ctx);
  up.AutoSave(2);
  up.UpLoadDo();

  const std::string mode = up.Form("AddOrEdit").toText();
  const std::string name = up.Form("UserName").toText();
  const db::Recordset rs = ctx.db().query(
      "SELECT AccountState, DepartMentID FROM ZQ_UserInfor WHERE UserName = ?", {name});
  const bool insert = mode == "add";
  if (insert && !rs.eof())
    runtime::messageBoxReturn(ctx, 0, "对不起，系统已经存在该用户名，请重新输入。");
  if (mode == "edit" && rs.eof())
    runtime::messageBoxURL(ctx, 0, "对不起，您要修改的记录不存在。", "PeopleList.asp", {.page = "MessageboxUrl.asp"});
  if (!insert && mode != "edit") runtime::endPage();
  if (insert) requireNewAccountName(ctx, name);

  // The account, its department and its positions must all lie in the
  // administrator's departments; the positions belong to the department.
  const std::optional<DepartmentScope> scope = departmentScope(ctx, all);
  const std::optional<long long> dept = whole::read(up.Form("DepartMentID"), whole::kSigned);
  if (!scope || !dept || !scope->covers(*dept)) runtime::endPage();
  if (!insert && !scope->covers(rs["DepartMentID"])) runtime::endPage();
  const std::optional<std::string> duty = checkedDuty(ctx, up.Form("Duty").toText(), *dept);
  if (!duty) runtime::endPage();

  const std::string birthdayText = up.Form("birthday").toText();
  const std::optional<Date> birthday = runtime::readFormDate(birthdayText);
  if (!birthdayText.empty() && !birthday) refuse(ctx, "请输入正确的日期格式，格式为：YYYY-MM-DD");

  Columns columns = {{"TureName", up.Form("TureName")},
                     {"birthday", birthday ? Value(*birthday) : Value::null()},
                     {"DepartMentID", *dept},
                     {"IDCard", up.Form("IDCard")},
                     {"Sex", up.Form("Sex")},
                     {"Telphone", up.Form("Telphone")},
                     {"Mobile", up.Form("Mobile")},
                     {"BP", up.Form("BP")},
                     {"Email", up.Form("Email")},
                     {"Duty", *duty},
                     {"Address", up.Form("Address")},
                     {"SpeTech", up.Form("SpeTech")},
                     {"ZIP", up.Form("ZIP")},
                     {"UserRemark", up.Form("UserRemark")}};
  // The form offers "0", "1" and "2"; a stored state it does not offer
  // (a departed account) stays, and sa stays a system account.
  const std::string state = up.Form("AccountState").toText();
  const bool sa = !insert && runtime::isBuiltInAdmin(name);
  if (insert)
    columns.emplace_back("AccountState", isOfferedState(state) ? state : "1");
  else if (isOfferedState(state) && !sa)
    columns.emplace_back("AccountState", state);
  // Only sa itself sets sa's password.
  if (!sa || ctx.session.get("UserName").toText() == "sa") {
    if (const auto pw = passwordColumn(ctx, insert, up.Form("UserPassWord").toText(),
                                       up.Form("PassWord").toText()))
      columns.emplace_back("UserPassWord", *pw);
  }

  const Value photo = up.GetData("photoimg");
  const Value signature = up.GetData("qianming");
  {
    auto tx = ctx.db().begin();
    if (!storeAccount(ctx, insert, name, columns))
      runtime::messageBoxURL(ctx, 0, "对不起，您要修改的记录不存在。", "PeopleList.asp", {.page = "MessageboxUrl.asp"});
    if (hasFile(photo)) storePicture(ctx, "HR_UserPhoto", "photoImg", name, photo);
    if (hasFile(signature)) storePicture(ctx, "HR_QianMing", "qianmingImg", name, signature);
    storeResume(ctx, name, up);
    tx.commit();
  }
  // A session signed in under the old password or state ends at its next
  // page.
  endSessionsAfterSave(ctx, name, columns);
  runtime::messageBoxURL(ctx, 0, insert ? "新建用户信息成功" : "更新用户信息成功", "PeopleList.asp");
}

}  // namespace lumora::core::users
