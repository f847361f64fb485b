// The self-registration form of the login page's link "新用户注册", shown to
// visitors in a pop-up window; its save stores an application.
#include "core/PQnewregister.h"

#include "core/account_form.h"
#include "runtime/html.h"
#include "runtime/startup.h"
#include "runtime/trees.h"

namespace lumora::core {
namespace {

// Tests run from top to bottom and stop at the first failure, with the cursor put in the field
// concerned. Being a raw literal, the \n in the account message reaches the browser as a
// JavaScript escape and breaks the line in the alert. Account, password, name and department must
// be filled; birthday, phone numbers and mail are tested only when something was typed.
constexpr std::string_view kCheckScript = R"(function check() {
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
	if (Str1CharAllInStr2(f.UserPassWord.value, "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_") == 0) {
		alert("密码中含有非法字符。");
		f.UserPassWord.value = "";
		f.UserPassWord.focus();
		return false;
	}
	if (f.UserPassWord.value != f.PassWord.value) {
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
	if (f.Telphone.value.length != 0 && !IsPhoneNumber(f.Telphone.value)) {
		alert("请填写正确的电话号码！");
		f.Telphone.focus();
		return false;
	}
	if (f.Mobile.value.length != 0 && !IsPhoneNumber(f.Mobile.value)) {
		alert("请填写正确的手机号码！");
		f.Mobile.focus();
		return false;
	}
	if (f.Email.value.length != 0 && !IsValidEmail(f.Email.value)) {
		alert("请填写正确的电子信箱！");
		f.Email.focus();
		return false;
	}
	return true;
}
)";

// Explained to the visitor by the note at the foot of the table.
constexpr std::string_view kRequired = "<font color=\"#ff0000\">*</font>";

// The flag only adds the red mark and enforces nothing: what must be filled in is decided by
// check(), so change the two together. Label and field are written raw.
std::string row(std::string_view label, bool required, const std::string& field) {
  return "<tr>\r\n<td width=\"115\" nowrap>" + std::string(label) +
         (required ? std::string(kRequired) : std::string()) + "</td>\r\n<td width=\"495\">" +
         field + "</td>\r\n</tr>\r\n";
}

// Takes no value, so the boxes open empty. All its text arguments go into the markup unescaped and
// have to be fixed texts.
std::string input(std::string_view type, std::string_view name, std::string_view cls,
                  int maxLength) {
  std::string s = "<input type=\"" + std::string(type) + "\" name=\"" + std::string(name) +
                  "\" class=\"" + std::string(cls) + "\"";
  // For example, 16 for UserName gives maxlength="16", while the birthday's 0 writes no limit.
  if (maxLength > 0) s += " maxlength=\"" + std::to_string(maxLength) + "\"";
  return s + ">";
}

}  // namespace

void PQnewregister::I_init(runtime::PageContext& ctx) {
  // A visitor has no login: the start-up without the session check opens
  // the connection, and a staff login of this browser ends here.
  runtime::PQSysdbconn2I_init(ctx, "PQdbconnI_init");
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  // Stored as the text "false", not as a boolean. It is set whenever the form is opened, not just
  // when it is sent.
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
  out.write(crlfLines(kIsDateScript));
  out.write(crlfLines(kCheckScript));
  out.write("</script>\r\n");
  out.write("<body topmargin=\"10\" leftmargin=\"0\" marginwidth=\"0\" marginheight=\"25\">\r\n");
  // A false from check() holds the post back, and the script reaches its fields by the names given
  // below, so renaming a field means changing the script too.
  out.write(
      "<form id=\"form1\" name=\"form1\" method=\"post\" action=\"NewRegisterDo.asp\" "
      "onsubmit=\"return check()\">\r\n");
  out.write(
      "<table align=\"center\" width=\"90%\" border=\"0\" cellspacing=\"0\" "
      "cellpadding=\"0\">\r\n<tr>\r\n<td bgcolor=\"#F5F5F5\">\r\n");
  out.write(
      "<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\" "
      "bordercolordark=\"#FFFFFF\" cellspacing=\"0\" cellpadding=\"0\">\r\n");
  out.write(
      "<tr>\r\n<td bgcolor=\"#336699\" height=\"20\" valign=\"middle\"><font "
      "color=\"#FFFFFF\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;用户注册</font></td>\r\n</tr>\r\n");
  out.write("<tr>\r\n<td>\r\n<table align=\"center\" width=\"100%\" border=\"0\">\r\n");
  out.write(row("用户账号", true, input("text", "UserName", "longtext", 16)));
  out.write(row("用户姓名", true, input("text", "TureName", "longtext", 15)));
  // No required mark: check() lets an empty birthday pass, but a typed one has to satisfy IsDate
  // in the form shown beside the box.
  out.write(row("生日", false, input("text", "birthday", "middletext", 0) + "(YYYY-MM-DD)"));
  out.write(row("用户密码", true, input("password", "UserPassWord", "longtext", 8)));
  // The confirmation is named PassWord here, and check() compares it with UserPassWord; on a
  // mismatch it clears both.
  out.write(row("密码确认", true, input("password", "PassWord", "longtext", 8)));

  // Written by hand because row() wants the whole field as one string, while these options go out
  // one at a time. The first option has an empty value, so check() refuses the form until a
  // department is chosen.
  out.write("<tr>\r\n<td width=\"115\" nowrap>部门" + std::string(kRequired) +
            "</td>\r\n<td width=\"495\"><select name=\"DepartMentID\" id=\"DepartMentID\" "
            "class=\"longtext\"><option value=\"\">----选择部门----</option>");
  // Starts with the departments whose ParentID is 0, in their order number. If there are none, the
  // list holds only the placeholder and the form can't get past check().
  for (const auto& dept : ctx.db().query(
           "SELECT DepartMentID, DepartName FROM ZQ_Department"
           " WHERE ParentID = ?"
           " ORDER BY OrderNumber",
           {0})) {
    // The ID stands in a quoted attribute and the name between tags, hence the two different
    // escapes.
    out.write("<option value=\"" + html::attr(dept["DepartMentID"]) + "\">" +
              html::text(dept["DepartName"]) + "</option>");
    // Called inside the loop, right after the parent's own option, so that its children come
    // before the next top department: with A, its child A1, and B, the list reads A, A1, B.
    runtime::tabshowdepartmentchild(ctx, dept["DepartMentID"], 0, Value());
  }
  // Closes the select and the row opened before the loop; it must stay outside the loop.
  out.write("</select></td>\r\n</tr>\r\n");

  out.write(row("身份证", false, input("text", "IDCard", "longtext", 20)));
  // 男 is checked from the start, so a choice is there without any action by the visitor, and
  // check() has no test for it.
  out.write(row("性别", true,
                "<input type=\"radio\" name=\"sex\" value=\"男\" checked>男"
                "&nbsp;<input type=\"radio\" name=\"sex\" value=\"女\">女"));
  // Phone and mobile may stay empty; when filled, both go through the same IsPhoneNumber test.
  out.write(row("电话", false, input("text", "Telphone", "longtext", 30)));
  out.write(row("手机", false, input("text", "Mobile", "longtext", 15)));
  out.write(row("传呼", false, input("text", "BP", "longtext", 30)));
  out.write(row("电子信箱", false, input("text", "Email", "longtext", 100)));
  out.write(row("地址", false, input("text", "Address", "longtext", 25)));
  out.write(row("专长", false, input("text", "SpeTech", "longtext", 25)));
  out.write(row("邮编", false, input("text", "Zip", "longtext", 6)));
  out.write(
      "<tr>\r\n<td colspan=\"2\"><font color=\"#ff0000\">*号要求必须填写</font></td>\r\n</tr>\r\n");
  out.write("<tr>\r\n<td colspan=\"2\"></td>\r\n</tr>\r\n");
  out.write("</table>\r\n</td>\r\n</tr>\r\n</table>\r\n</td>\r\n</tr>\r\n");
  out.write("<tr>\r\n<td height=\"10\"></td>\r\n</tr>\r\n");
  // Closes its own window, as this form is the pop-up itself and not a page in a frame.
  out.write(
      "<tr>\r\n<td><p align=\"right\"><input type=\"submit\" name=\"btnOK\" value=\"确认\" "
      "class=\"buttons02\"> <input type=\"button\" name=\"btncancle\" value=\"关闭\" "
      "class=\"buttons02\" onclick=\"window.close()\"></p></td>\r\n</tr>\r\n");
  out.write("</table>\r\n</form>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::core
