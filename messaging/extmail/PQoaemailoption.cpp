// The form of one external mail account: add, or edit one of the user's
// own accounts. The password fields always start empty; both left empty
// on an edit keep the stored password.
#include "messaging/extmail/form_end.h"
#include "messaging/extmail/pages.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "platform/value/whole.h"

namespace lumora::messaging::extmail {
namespace {

constexpr std::string_view kHead = R"HTML(<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title></title>
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" href="style.css" type="text/css">
<link rel="stylesheet" href="table.css" type="text/css">
</head>
<script language="javascript">
function GoBack()
{
  window.history.back();
}
function check()
{
  var f = document.form1;
  if (f.DisName.value.length == 0) { alert("请填写帐号名称"); f.DisName.focus(); return false; }
  if (f.EmailAddress.value.length == 0) { alert("请填写电子邮件地址"); f.EmailAddress.focus(); return false; }
  if (!IsValidEmail(f.EmailAddress.value)) { alert("请填写正确的电子邮件地址"); f.EmailAddress.focus(); return false; }
  if (f.EUsername.value.length == 0) { alert("请填写邮件登陆名"); f.EUsername.focus(); return false; }
  if (f.EPassword.value.length == 0 && !(f.AddOrEdit.value == "edit" && f.EPasswordDis.value.length == 0)) {
    alert("请填写邮件登陆密码"); f.EPassword.focus(); return false;
  }
  if (f.EPassword.value != f.EPasswordDis.value) {
    alert("两次输入的密码不一致，请重新输入。");
    f.EPassword.value = ""; f.EPasswordDis.value = ""; f.EPassword.focus(); return false;
  }
  if (f.POPIP.value.length == 0) { alert("请填写接收邮件服务器（POP3）"); f.POPIP.focus(); return false; }
  if (f.PopPort.value.length == 0) { alert("请填写接收服务器（POP3）端口号"); f.PopPort.focus(); return false; }
  if (f.SMTPIP.value.length == 0) { alert("请填写发送邮件服务器（SMTP）"); f.SMTPIP.focus(); return false; }
  if (f.SMTPPort.value.length == 0) { alert("请填写发送服务器（SMTP）端口号"); f.SMTPPort.focus(); return false; }
  return true;
}
</script>
<body marginheight="25" marginwidth="0" topmargin="10" leftmargin="0">
<form id="form1" name="form1" method="post" action="OA_EmailOptionDo.asp" onsubmit="return check()">
<table width="90%" border="0" cellspacing="0" align="center">
<tr><td bgcolor="#F5F5F5">
<table border="1" width="100%" bordercolorlight="#808080" bordercolordark="#FFFFFF" cellspacing="0">
)HTML";

constexpr std::string_view kTail = R"HTML(<tr><td colspan="2"><font color="#ff0000">*号要求必须填写</font></td></tr>
)HTML";

struct Account {
  Value key, disName, address, senderName, login, popHost, popPort, smtpHost, smtpPort, keep, isDefault;
};

std::string textRow(std::string_view label, std::string_view name, std::string_view type, int maxLength,
                    const Value& value) {
  return "<tr><td nowrap>" + std::string(label) + "</td><td><input type=\"" + std::string(type) + "\" name=\"" +
         std::string(name) + "\" class=\"longtext\" maxlength=\"" + std::to_string(maxLength) + "\" value=\"" +
         html::attr(value) + "\"></td></tr>\n";
}

std::string radio(std::string_view name, std::string_view value, bool checked, std::string_view caption) {
  return "<input type=\"radio\" name=\"" + std::string(name) + "\" value=\"" + std::string(value) + "\"" +
         (checked ? " checked" : "") + ">" + std::string(caption);
}

std::string flagRow(std::string_view label, std::string_view name, bool on, std::string_view yes,
                    std::string_view no) {
  return "<tr><td nowrap>" + std::string(label) + "</td><td>" + radio(name, "1", on, yes) + " " +
         radio(name, "0", !on, no) + "</td></tr>\n";
}

}  // namespace

void PQoaemailoption::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::string mode = ctx.request["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  Account a;
  if (mode == "edit") {
    // Text that is no number fails here with the standard error report; a
    // number that is no key names no row (keys start at 1).
    const db::Recordset rs = ctx.db().query(
        "SELECT OAID, DisName, EmailAddress, SenderName, EUsername, POPIP, PopPort, SMTPIP, SMTPPort,"
        " IsBaoLiu, IsDefault FROM SA_Email WHERE OAID = ? AND Username = ?",
        {whole::readKey(ctx.request["OAID"], whole::kFormKey).value_or(0), ctx.session.get("UserName")});
    if (!rs.eof())
      a = {rs["OAID"],   rs["DisName"], rs["EmailAddress"], rs["SenderName"], rs["EUsername"], rs["POPIP"],
           rs["PopPort"], rs["SMTPIP"], rs["SMTPPort"],     rs["IsBaoLiu"],   rs["IsDefault"]};
  }
  if (a.popPort.toText().empty()) a.popPort = Value("110");
  if (a.smtpPort.toText().empty()) a.smtpPort = Value("25");

  auto& out = ctx.response;
  out.write(kHead);
  out.write("<tr><td bgcolor=\"#336699\" height=\"20\" valign=\"middle\"><font color=\"#FFFFFF\">&nbsp;"
            "<img src=\"images/arrow1.gif\">&nbsp;");
  out.write(mode == "add" ? "新建邮件帐号信息" : "修改邮件帐号信息");
  out.write("</font></td></tr>\n<tr><td align=\"center\"><table width=\"98%\" align=\"center\"><tr><td>\n"
            "<table border=\"0\" width=\"100%\">\n");
  out.write("<tr><td colspan=\"2\"><input type=\"hidden\" name=\"AddOrEdit\" value=\"" + mode + "\">");
  if (mode == "edit") out.write("<input type=\"hidden\" name=\"OAID\" value=\"" + html::attr(a.key) + "\">");
  out.write("</td></tr>\n");
  out.write(textRow("帐号名称", "DisName", "text", 50, a.disName));
  out.write(textRow("邮件地址", "EmailAddress", "text", 100, a.address));
  out.write(textRow("姓名/组织", "SenderName", "text", 50, a.senderName));
  out.write(textRow("邮件登陆名", "EUsername", "text", 100, a.login));
  out.write(textRow("密码", "EPassword", "password", 50, Value("")));
  out.write(textRow("确认密码", "EPasswordDis", "password", 50, Value("")));
  out.write(textRow("接收邮件服务器（POP3）", "POPIP", "text", 50, a.popHost));
  out.write(textRow("接收服务器（POP3）端口号", "PopPort", "text", 50, a.popPort));
  out.write(textRow("发送邮件服务器（SMTP）", "SMTPIP", "text", 50, a.smtpHost));
  out.write(textRow("发送服务器（SMTP）端口号", "SMTPPort", "text", 50, a.smtpPort));
  out.write(flagRow("在服务器上保留备份", "IsBaoLiu", a.keep.toText() == "1", "保留", "删除"));
  out.write(flagRow("外部邮件发送默认帐号", "IsDefault", a.isDefault.toText() == "1", "是", "否"));
  out.write(kTail);
  out.write(kFormEnd);
}

}  // namespace lumora::messaging::extmail
