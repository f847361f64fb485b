// The own information form, shown in the settings window's frame. It reads
// the signed-in user's row; department, positions and state are not on it.
#include "core/PQmyinfor.h"

#include "core/account_form.h"
#include "runtime/helpers.h"
#include "runtime/html.h"
#include "runtime/startup.h"

namespace lumora::core {
namespace {

// An empty password keeps the stored one, so only a typed one is checked
// against its confirmation.
constexpr std::string_view kCheckScript = R"(function check() {
	var f = document.form1;
	if (f.TureName.value.length == 0) {
		alert("请填写用户姓名");
		f.TureName.focus();
		return false;
	}
	if (f.UserPassWord.value != f.UserPassWordOK.value) {
		alert("密码与确定密码不一致");
		f.UserPassWord.focus();
		return false;
	}
	if (!IsDate(f.birthday.value, "-")) {
		alert("请输入正确的日期格式，格式为：YYYY-MM-DD");
		f.birthday.focus();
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

// The mark is ready-made markup that is joined to a label, so it only works where the label is
// written without escaping, as row() does.
constexpr std::string_view kRequired = "<font color=\"#ff0000\">*</font>";

// Builds one input element. Only the value goes through html::attr; name, class and type are
// written as they are, so pass fixed texts there and never user data.
std::string textField(std::string_view name, std::string_view cls, int maxLength,
                      const Value& value, std::string_view type = "text") {
  std::string s = "<input type=\"" + std::string(type) + "\" name=\"" + std::string(name) +
                  "\" class=\"" + std::string(cls) + "\"";
  // Zero or less leaves the attribute out: the birthday call passes 0 and gets no maxlength, while
  // 15 gives maxlength="15".
  if (maxLength > 0) s += " maxlength=\"" + std::to_string(maxLength) + "\"";
  return s + " value=\"" + html::attr(value) + "\">";
}

// Both arguments are written raw because callers hand in finished markup. Stored text has to be
// escaped before it gets here.
std::string row(std::string_view label, const std::string& field) {
  return "<tr>\r\n<td width=\"115\" nowrap>" + std::string(label) + "</td>\r\n<td width=\"495\">" +
         field + "</td>\r\n</tr>\r\n";
}

}  // namespace

// Runs the start-up, reads the row, then writes the page from top to bottom. The pieces open and
// close nested tables across several writes, so their order has to be kept.
void PQmyinfor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const std::string title = "个人信息更改";

  // The account comes from the session and not from the request, so a visitor can't choose whose
  // row is shown. It is bound as a parameter and never becomes part of the SQL text.
  const db::Recordset rs = ctx.db().query(
      "SELECT UserName, TureName, IDCard, Sex, birthday, Telphone, Mobile, BP, Email, Address,"
      " SpeTech, ZIP, UserRemark FROM ZQ_UserInfor WHERE UserName = ?",
      {ctx.session.get("UserName")});
  // With no matching row this gives an empty Value instead of reading past the end, so the form
  // still appears, with blank fields. It refers to rs, and the names passed should be those of the
  // select list.
  auto field = [&](std::string_view name) { return rs.eof() ? Value() : rs[name]; };
  // A blank date skips formatdate and shows as empty text. The script has no exemption for an
  // empty birthday here, which is why the field carries the required mark.
  const Value birthday = field("birthday");
  // Written as year-month-day, so the form's own date check passes it.
  const Value shownBirthday =
      birthday.isBlank() ? Value("") : Value(runtime::formatdate(ctx, birthday));
  // Compared below with 男 and 女; with another value neither button is checked.
  const std::string sex = field("Sex").toText();

  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n");
  out.write("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.write("<title></title>\r\n");
  out.write("<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\r\n");
  out.write("<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\" title=\"style\">\r\n");
  out.write("<script language=\"javascript\" src=\"type.js\"></script>\r\n");
  out.write("<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\r\n");
  out.write("<script language=\"javascript\">\r\n");
  // Supplies the IsDate function that check() calls for the birthday, so both texts belong on the
  // page.
  out.write(crlfLines(kIsDateScript));
  out.write(crlfLines(kCheckScript));
  out.write("</script>\r\n</head>\r\n");
  out.write("<body marginwidth=\"0\" topmargin=\"10\" leftmargin=\"0\">\r\n");
  // The "return" in onsubmit matters: without it a false from check() would not stop the post. The
  // script finds its fields through document.form1, so the form name has to stay the same.
  out.write(
      "<form id=\"form1\" name=\"form1\" method=\"post\" action=\"MyInforDo.asp\" "
      "onsubmit=\"return check()\">\r\n");
  out.write(
      "<table align=\"center\" width=\"90%\" border=\"0\" cellspacing=\"0\" "
      "cellpadding=\"0\">\r\n<tr>\r\n<td bgcolor=\"#F5F5F5\">\r\n");
  out.write(
      "<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\" "
      "bordercolordark=\"#FFFFFF\" cellspacing=\"0\" cellpadding=\"0\">\r\n");
  out.write(
      "<tr>\r\n<td bgcolor=\"#336699\" height=\"19\" valign=\"middle\"><font "
      "color=\"#FFFFFF\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" +
      title + "</font></td>\r\n</tr>\r\n");
  out.write("<tr>\r\n<td>\r\n<table align=\"center\" width=\"100%\" border=\"0\">\r\n");
  // The hidden account name travels inside the label cell, which works because row() doesn't
  // escape its label. The visible box edits TureName, not the account.
  out.write(row("<input type=\"hidden\" name=\"UserName\" maxlength=\"16\" value=\"" +
                    html::attr(field("UserName")) + "\">用户姓名" + std::string(kRequired),
                textField("TureName", "longtext", 15, field("TureName"))));
  // Both password boxes open empty, since the query doesn't read the password. Left that way they
  // compare equal in check() and the form is sent.
  out.write(row("用户密码" + std::string(kRequired),
                textField("UserPassWord", "longtext", 8, "", "password")));
  out.write(row("密码确认" + std::string(kRequired),
                textField("UserPassWordOK", "longtext", 8, "", "password")));
  out.write(row("身份证", textField("IDCard", "longtext", 20, field("IDCard"))));
  // The std::string around the first piece is needed: two plain literals or char pointers can't be
  // joined with +.
  out.write(row("性别" + std::string(kRequired),
                std::string("<input type=\"radio\" name=\"sex\" value=\"男\"") +
                    (sex == "男" ? " checked" : "") +
                    ">男&nbsp;<input type=\"radio\" name=\"sex\" value=\"女\"" +
                    (sex == "女" ? " checked" : "") + ">女"));
  out.write("<tr>\r\n<td nowrap>生日" + std::string(kRequired) + "</td>\r\n<td>" +
            textField("birthday", "middletext", 0, shownBirthday) +
            "(YYYY-MM-DD)</td>\r\n</tr>\r\n");
  out.write(row("电话", textField("Telphone", "longtext", 30, field("Telphone"))));
  out.write(row("手机", textField("Mobile", "longtext", 15, field("Mobile"))));
  out.write(row("传呼", textField("BP", "longtext", 30, field("BP"))));
  out.write(row("电子信箱", textField("Email", "longtext", 100, field("Email"))));
  out.write(row("地址", textField("Address", "longtext", 25, field("Address"))));
  out.write(row("专长", textField("SpeTech", "longtext", 25, field("SpeTech"))));
  // The posted field is called Zip, while the column is read as ZIP.
  out.write(row("邮编", textField("Zip", "longtext", 6, field("ZIP"))));
  // Content between tags takes html::text rather than html::attr, which is for quoted attributes.
  out.write(row("备注", "<textarea name=\"UserRemark\" rows=\"4\" cols=\"50\">" +
                            html::text(field("UserRemark")) + "</textarea>"));
  out.write(row("", ""));
  out.write("</table>\r\n</td>\r\n</tr>\r\n</table>\r\n</td>\r\n</tr>\r\n");
  out.write("<tr>\r\n<td height=\"10\"></td>\r\n</tr>\r\n");
  // The page sits in a frame, so the close button has to close the parent window.
  out.write(
      "<tr>\r\n<td><p align=\"right\"><input type=\"submit\" name=\"btnOK\" value=\"确认\" "
      "class=\"buttons02\"> <input type=\"button\" name=\"btnOK\" value=\"关闭\" "
      "class=\"buttons02\" onclick=\"parent.window.close()\"></p></td>\r\n</tr>\r\n");
  out.write("</table>\r\n</form>\r\n</body>\r\n</html>\r\n");
}

}  // namespace lumora::core
