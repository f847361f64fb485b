// The own information form, shown in the settings window's frame. It reads
// the signed-in user's row; department, positions and state are not on it.
#include "core/login/pages.h"

#include "runtime/access/account_form.h"
#include "runtime/access/new_password.h"
#include "core/page_text.h"
#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"

namespace lumora::core::login {
namespace {

// check() up to the password tests, and after them. An empty password
// keeps the stored one, so only a typed one is checked: its characters,
// the bound, the confirmation. The contact checks follow.
constexpr std::string_view kCheckStart = R"(function check() {
	var f = document.form1;
	if (f.TureName.value.length == 0) {
		alert("请填写用户姓名");
		f.TureName.focus();
		return false;
	}
)";

constexpr std::string_view kCheckEnd = R"(	if (f.UserPassWord.value != f.UserPassWordOK.value) {
		alert("密码与确定密码不一致");
		f.UserPassWord.focus();
		return false;
	}
	if (!IsDate(f.birthday.value, "-")) {
		alert("请输入正确的日期格式，格式为：YYYY-MM-DD");
		f.birthday.focus();
		return false;
	}
)";

std::string textField(std::string_view name, int maxLength, const Value& value) {
  return runtime::formInput("text", name, "longtext", maxLength, value);
}

}  // namespace

void PQmyinfor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  const std::string title = "个人信息更改";

  const db::Recordset rs = ctx.db().query(
      "SELECT UserName, TureName, IDCard, Sex, birthday, Telphone, Mobile, BP, Email, Address,"
      " SpeTech, ZIP, UserRemark FROM ZQ_UserInfor WHERE UserName = ?",
      {ctx.session.get("UserName")});
  auto field = [&](std::string_view name) { return rs.eof() ? Value() : rs[name]; };
  const Value birthday = field("birthday");
  // Written as year-month-day, so the form's own date check passes it.
  const Value shownBirthday =
      birthday.isBlank() ? Value("") : Value(runtime::formatdate(ctx, birthday));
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
  out.write(crlf(runtime::kIsDateScript));
  out.write(crlf(runtime::newPasswordCheckScript(ctx)));
  out.write(crlf(kCheckStart));
  out.write(crlf(runtime::kPasswordChecksScript));
  out.write(crlf(kCheckEnd));
  out.write(crlf(runtime::kContactChecksScript));
  out.write("</script>\r\n</head>\r\n");
  out.write("<body marginwidth=\"0\" topmargin=\"10\" leftmargin=\"0\">\r\n");
  out.write(runtime::formFrameTop("MyInforDo.asp", 19, title));
  const std::string required(runtime::kRequiredMark);
  out.write(runtime::formRow("<input type=\"hidden\" name=\"UserName\" maxlength=\"16\" value=\"" +
                        html::attr(field("UserName")) + "\">用户姓名" + required,
                    textField("TureName", 15, field("TureName"))));
  out.write(runtime::formRow("用户密码" + required,
                             runtime::newPasswordInput("UserPassWord", "longtext", runtime::InputId::None,
                                                       runtime::newPasswordHint(ctx))));
  out.write(runtime::formRow("密码确认" + required, runtime::newPasswordInput("UserPassWordOK", "longtext")));
  out.write(runtime::formRow("身份证", textField("IDCard", 20, field("IDCard"))));
  out.write(runtime::formRow("性别" + required,
                    std::string("<input type=\"radio\" name=\"sex\" value=\"男\"") +
                        (sex == "男" ? " checked" : "") +
                        ">男&nbsp;<input type=\"radio\" name=\"sex\" value=\"女\"" +
                        (sex == "女" ? " checked" : "") + ">女"));
  out.write("<tr>\r\n<td nowrap>生日" + required + "</td>\r\n<td>" +
            runtime::formInput("text", "birthday", "middletext", 0, shownBirthday) +
            "(YYYY-MM-DD)</td>\r\n</tr>\r\n");
  out.write(runtime::formRow("电话", textField("Telphone", 30, field("Telphone"))));
  out.write(runtime::formRow("手机", textField("Mobile", 15, field("Mobile"))));
  out.write(runtime::formRow("传呼", textField("BP", 30, field("BP"))));
  out.write(runtime::formRow("电子信箱", textField("Email", 100, field("Email"))));
  out.write(runtime::formRow("地址", textField("Address", 25, field("Address"))));
  out.write(runtime::formRow("专长", textField("SpeTech", 25, field("SpeTech"))));
  out.write(runtime::formRow("邮编", textField("Zip", 6, field("ZIP"))));
  // Fifty columns of the browser's fixed font are wider than the settings
  // window's frame wherever that font is not a half-width Chinese one: the
  // box takes its cell's width, so that the form and its buttons fit.
  out.write(runtime::formRow("备注", "<textarea name=\"UserRemark\" rows=\"4\" cols=\"50\" style=\"width: 100%\">" +
                                html::text(field("UserRemark")) + "</textarea>"));
  out.write(runtime::formRow("", ""));
  out.write(runtime::formFrameBottom("btnOK", "parent.window.close()"));
}

}  // namespace lumora::core::login
