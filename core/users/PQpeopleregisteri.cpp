// The review form of one account application (or an empty form for a new
// account): the account type, the account data, department and positions.
// Passwords are never shown: an empty field keeps the stored password, or
// gives a new account the default password.
#include "core/users/pages.h"

#include "runtime/access/account_form.h"
#include "runtime/access/new_password.h"
#include "core/users/account_lists.h"
#include "core/users/people_list.h"
#include "runtime/text/html.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"

namespace lumora::core::users {
namespace {

constexpr std::string_view kHead =
    "<html><head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n"
    "<title></title>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\" title=\"style\">\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"table.css\">\n"
    "</head>\n";

std::string textRow(std::string_view label, bool required, std::string_view name, int maxLength,
                    const Value& value) {
  return runtime::formRow(std::string(label) + (required ? std::string(runtime::kRequiredMark) : ""),
                          runtime::formInput("text", name, "longtext", maxLength, value));
}

}  // namespace

void PQpeopleregisteri::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const bool all = runtime::haspower(ctx, "CHKHRS03");
  if (!all && !runtime::haspower(ctx, "CHKHRS04")) runtime::endPage();
  const std::string mode = ctx.request["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();

  std::optional<db::Row> app;
  if (mode == "edit") {
    const db::Recordset rs = ctx.db().query(
        "SELECT UserName, TureName, DepartMentID, IDCard, Sex, Telphone, Mobile, BP, Email, Duty,"
        " Address, SpeTech, ZIP, UserRemark, AccountState FROM ZQ_UserInfor WHERE UserName = ?",
        {ctx.request["UserName"]});
    if (!rs.eof()) {
      // Only an application of the administrator's departments opens here.
      const std::optional<DepartmentScope> scope = departmentScope(ctx, all);
      if (rs["AccountState"].toText() != "0" || !scope || !scope->covers(rs["DepartMentID"]))
        runtime::endPage();
      app = rs.row();
    }
  }
  auto col = [&](std::string_view name) { return app ? (*app)[name] : Value(); };
  const Value sex = app ? (*app)["Sex"] : Value("男");
  const Value dept = col("DepartMentID");

  auto& out = ctx.response;
  out.write(kHead);
  out.write("<script language=\"javascript\">\n");
  out.write(runtime::newPasswordCheckScript(ctx));
  out.write(kAccountChecksScript);
  out.write(kPlaceChecksScript);
  out.write(runtime::kContactChecksScript);
  out.write("</script>\n<body topmargin=\"25\" leftmargin=\"0\">\n");
  out.write(runtime::formFrameTop("PepoleRegisterInforDo.asp", 19, mode == "add" ? "新建用户" : "用户信息"));
  out.write("<tr><td nowrap>账号类型：</td><td><font color=\"red\">"
            "<input type=\"radio\" name=\"AccountState\" value=\"0\" checked>账号禁用（申请状态）&nbsp;"
            "<input type=\"radio\" name=\"AccountState\" value=\"1\">系统账号&nbsp;"
            "<input type=\"radio\" name=\"AccountState\" value=\"2\">非系统账号</font></td></tr>\r\n");
  std::string account = "<input type=\"hidden\" name=\"AddOrEdit\" value=\"" + mode + "\">";
  account += "<input type=\"text\" name=\"UserName\" class=\"longtext\" maxlength=\"16\" value=\"" +
             html::attr(col("UserName")) + "\"" + (mode == "add" ? "" : " readonly") + ">";
  out.write(runtime::formRow(std::string("用户账号") + std::string(runtime::kRequiredMark), account));
  out.write(textRow("用户姓名", true, "TureName", 15, col("TureName")));
  out.write(runtime::formRow("用户密码",
                             runtime::newPasswordInput("UserPassWord", "longtext", runtime::InputId::None,
                                                       runtime::newPasswordHint(ctx, "不填则不变（新账号为默认密码）"))));
  out.write(runtime::formRow("重复密码", runtime::newPasswordInput("PassWord", "longtext")));

  out.write("<tr>\r\n<td width=\"115\" nowrap>部门" + std::string(runtime::kRequiredMark) +
            "</td>\r\n<td width=\"495\"><select name=\"DepartMentID\" id=\"DepartMentID\" "
            "class=\"longtext\" onchange=\"return fillDuty(form1)\">"
            "<option value=\"\">----选择部门----</option>");
  writeDepartmentOptions(ctx, all, dept);
  out.write("</select></td>\r\n</tr>\r\n");
  // The positions of the application's department, whatever the list above allows.
  const db::Recordset positions = positionsIn(ctx, DepartmentScope{true, {}});
  out.write("<tr>\r\n<td width=\"115\" nowrap>职务" + std::string(runtime::kRequiredMark) +
            "</td>\r\n<td width=\"495\"><select name=\"Duty\" id=\"Duty\" size=\"5\" multiple "
            "class=\"longtext\" onchange=\"return filldepart(form1)\">"
            "<option value=\"\">----选择职务----</option>" +
            positionOptions(positions, dept, col("Duty").toText()) +
            "</select><select name=\"Dutytotal\" id=\"Dutytotal\" style=\"HEIGHT: 0; WIDTH: 0\">"
            "<option selected value=\"\"></option>" +
            allPositionOptions(positions) + "</select></td>\r\n</tr>\r\n");

  out.write(textRow("身份证", false, "IDCard", 20, col("IDCard")));
  const std::string sexText = sex.toText();
  out.write(runtime::formRow(std::string("性别") + std::string(runtime::kRequiredMark),
                    std::string("<input type=\"radio\" name=\"sex\" value=\"男\"") +
                        (sexText == "男" ? " checked" : "") + ">男&nbsp;<input type=\"radio\" name=\"sex\" value=\"女\"" +
                        (sexText == "女" ? " checked" : "") + ">女"));
  out.write(textRow("电话", false, "Telphone", 30, col("Telphone")));
  out.write(textRow("手机", false, "Mobile", 15, col("Mobile")));
  out.write(textRow("传呼", false, "BP", 30, col("BP")));
  out.write(textRow("电子信箱", false, "Email", 100, col("Email")));
  out.write(textRow("地址", false, "Address", 25, col("Address")));
  out.write(textRow("专长", false, "SpeTech", 25, col("SpeTech")));
  out.write(textRow("邮编", false, "Zip", 6, col("ZIP")));
  out.write(runtime::formRow("备注", "<textarea name=\"UserRemark\" rows=\"4\" cols=\"50\" class=\"longtext\">" +
                               html::text(col("UserRemark")) + "</textarea>"));
  out.write("</table>\r\n</td>\r\n</tr>\r\n</table>\r\n</td>\r\n</tr>\r\n"
            "<tr>\r\n<td height=\"10\"></td>\r\n</tr>\r\n"
            "<tr>\r\n<td><p align=\"right\"><input type=\"submit\" name=\"btnOK\" value=\"确认\" "
            "class=\"buttons02\">　<input type=\"button\" name=\"btnret\" value=\"返回\" "
            "class=\"buttons02\" onclick=\"GoBack()\"></p></td>\r\n</tr>\r\n"
            "</table>\r\n</form>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::core::users
