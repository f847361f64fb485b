// The self-registration form of the login page's link "新用户注册", shown to
// visitors in a pop-up window; its save stores an application.
#include "core/login/pages.h"

#include "core/login/register_fields.h"
#include "runtime/access/account_form.h"
#include "runtime/access/new_password.h"
#include "core/page_text.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/output/trees.h"

namespace lumora::core::login {
namespace {

// check() up to the password tests, and after them; the contact checks
// follow.
constexpr std::string_view kCheckStart = R"(function check() {
	var f = document.form1;
	if (f.UserName.value.length == 0) {
		alert("请填写用户账号");
		f.UserName.focus();
		return false;
	}
	if (!IsAccount(f.UserName.value)) {
		alert("用户账号含有非法字符！\n合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。");
		f.UserName.focus();
		return false;
	}
	if (f.UserPassWord.value.length == 0) {
		alert("请填写密码");
		f.UserPassWord.focus();
		return false;
	}
)";

// Goes on inside the check() that kCheckStart opens, uses its f, and leaves the function open for
// the contact checks. A password mismatch empties both fields, so the visitor types both again.
// The birthday is optional: an empty one passes, and only typed text must satisfy IsDate, which is
// also how the save treats it.
constexpr std::string_view kCheckEnd = R"(	if (f.UserPassWord.value != f.PassWord.value) {
		alert("两次输入的密码不一致,请重新输入!");
		f.UserPassWord.value = "";
		f.PassWord.value = "";
		f.UserPassWord.focus();
		return false;
	}
	if (f.TureName.value.length == 0) {
		alert("请填写用户姓名");
		f.TureName.focus();
		return false;
	}
	if (f.birthday.value.length != 0 && !IsDate(f.birthday.value, "-")) {
		alert("请输入正确的日期格式，格式为：YYYY-MM-DD");
		f.birthday.value = "";
		f.birthday.focus();
		return false;
	}
	if (f.DepartMentID.value.length == 0) {
		alert("请选择所在部门！");
		f.DepartMentID.focus();
		return false;
	}
)";

// The flag only adds the mark to the label. The demand itself lives in check() and again in
// PQnewregisterdo, so a newly required field needs a change in all three places.
std::string row(std::string_view label, bool required, const std::string& field) {
  return runtime::formRow(std::string(label) + (required ? std::string(runtime::kRequiredMark) : std::string()), field);
}

}  // namespace

void PQnewregister::I_init(runtime::PageContext& ctx) {
  // A visitor has no login: the start-up without the session check opens
  // the connection, and a staff login of this browser ends here.
  runtime::PQSysdbconn2I_init(ctx, "PQdbconnI_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.session.set("islongin", "false");

  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n");
  out.write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.write("<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\r\n");
  out.write("<title>新用户注册</title>\r\n");
  out.write("<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\r\n");
  out.write("<script language=\"javascript\" src=\"type.js\"></script>\r\n");
  out.write("<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\r\n");
  out.write("</head>\r\n<script language=\"javascript\">\r\n");
  out.write(crlf(runtime::kIsDateScript));
  out.write(crlf(runtime::newPasswordCheckScript(ctx)));
  // From here four pieces form one function body and have to keep this order: kCheckStart opens
  // check() and declares f, which kCheckEnd uses. The helpers written before it, such as IsDate,
  // stand outside the function.
  out.write(crlf(kCheckStart));
  out.write(crlf(runtime::kPasswordChecksScript));
  out.write(crlf(kCheckEnd));
  out.write(crlf(runtime::kContactChecksScript));
  out.write("</script>\r\n");
  // Current browsers take the top margin from marginheight, which the old
  // one left to topmargin: the style keeps the buttons inside the window of
  // 450 pixels that the login page opens.
  out.write("<body topmargin=\"10\" leftmargin=\"0\" marginwidth=\"0\" marginheight=\"25\" style=\"margin-top: 10px\">\r\n");
  out.write(runtime::formFrameTop("NewRegisterDo.asp", 20, "用户注册"));
  // The account name has no entry in kRegisterFields, so its length of 16 stands here; the save
  // tests the name with isRegistrableAccount instead of the table's loop.
  out.write(row("用户账号", true, runtime::formInput("text", "UserName", "longtext", 16)));
  // The length comes from the table that the save loops over, so form and save share one bound,
  // here 15. A name missing from the table would yield 0.
  out.write(row("用户姓名", true, runtime::formInput("text", "TureName", "longtext", registerFieldLength("TureName"))));
  out.write(row("生日", false, runtime::formInput("text", "birthday", "middletext", 0) + "(YYYY-MM-DD)"));
  out.write(row("用户密码", true,
                runtime::newPasswordInput("UserPassWord", "longtext", runtime::InputId::None,
                                          runtime::newPasswordHint(ctx))));
  // The confirmation is posted as PassWord, not UserPassWordOK as on the own information form;
  // kCheckEnd and the save both compare under this name.
  out.write(row("密码确认", true, runtime::newPasswordInput("PassWord", "longtext")));

  // The first option has an empty value, so leaving the list untouched trips the length test in
  // check(). The save refuses a post whose DepartMentID gives no number.
  out.write("<tr>\r\n<td width=\"115\" nowrap>部门" + std::string(runtime::kRequiredMark) +
            "</td>\r\n<td width=\"495\"><select name=\"DepartMentID\" id=\"DepartMentID\" "
            "class=\"longtext\"><option value=\"\">----选择部门----</option>");
  const runtime::DepartmentRows departments(ctx);  // one read for every root's options
  // Roots are the departments with ParentID 0. DepartMentID breaks ties, so roots with equal
  // OrderNumber keep a fixed order.
  for (const auto& dept : ctx.db().query(
           "SELECT DepartMentID, DepartName FROM ZQ_Department"
           " WHERE ParentID = ?"
           " ORDER BY OrderNumber, DepartMentID",
           {0})) {
    out.write("<option value=\"" + html::attr(dept["DepartMentID"]) + "\">" +
              html::text(dept["DepartName"]) + "</option>");
    // Called right after the root's own option, so that the departments below it are listed under
    // it and before the next root.
    runtime::tabshowdepartmentchild(ctx, departments, dept["DepartMentID"], 0, Value());
  }
  out.write("</select></td>\r\n</tr>\r\n");

  out.write(row("身份证", false, runtime::formInput("text", "IDCard", "longtext", registerFieldLength("IDCard"))));
  // One choice is checked from the start, so a post from this form carries a sex and neither
  // kCheckStart nor kCheckEnd tests for it.
  out.write(row("性别", true,
                "<input type=\"radio\" name=\"sex\" value=\"男\" checked>男"
                "&nbsp;<input type=\"radio\" name=\"sex\" value=\"女\">女"));
  out.write(row("电话", false, runtime::formInput("text", "Telphone", "longtext", registerFieldLength("Telphone"))));
  out.write(row("手机", false, runtime::formInput("text", "Mobile", "longtext", registerFieldLength("Mobile"))));
  out.write(row("传呼", false, runtime::formInput("text", "BP", "longtext", registerFieldLength("BP"))));
  out.write(row("电子信箱", false, runtime::formInput("text", "Email", "longtext", registerFieldLength("Email"))));
  out.write(row("地址", false, runtime::formInput("text", "Address", "longtext", registerFieldLength("Address"))));
  out.write(row("专长", false, runtime::formInput("text", "SpeTech", "longtext", registerFieldLength("SpeTech"))));
  // The lookup compares exactly, so it needs the table's spelling "ZIP", which gives 6; the
  // input's own "Zip" would give 0.
  out.write(row("邮编", false, runtime::formInput("text", "Zip", "longtext", registerFieldLength("ZIP"))));
  out.write(
      "<tr>\r\n<td colspan=\"2\"><font color=\"#ff0000\">*号要求必须填写</font></td>\r\n</tr>\r\n");
  out.write("<tr>\r\n<td colspan=\"2\"></td>\r\n</tr>\r\n");
  // The form is the pop-up's own document, so the button closes window itself, where the own
  // information form sits in a frame and closes parent.window.
  out.write(runtime::formFrameBottom("btncancle", "window.close()"));
}

}  // namespace lumora::core::login
