// The card of one staff account, open to every signed-in user, with a short
// internal-mail form addressed to that account below it.
#include "core/users/pages.h"

#include "runtime/output/attach_rows.h"
#include "runtime/output/editor/editor.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/frame/startup.h"

namespace lumora::core::users {
namespace {

constexpr std::string_view kHead = R"~(<html><head>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<title>用户信息</title>
<script language="javascript" src="PQQUELLIN.js"></script>
<script language="javascript" src="type.js"></script>
<link rel="stylesheet" type="text/css" href="style.css">
<link rel="stylesheet" type="text/css" href="table.css">
<script language="javascript">
function GoBack() { window.history.back(); }
function openWin(url, name, features) {
  var w = window.open(url, name || "newWin", features ||
      "directories=no,scrollbars=yes,location=no,resizable=no,menubar=no,width=450,height=350");
  if (w) { w.creator = window; w.focus(); }
}
)~";
constexpr std::string_view kHeadTail = R"~(function check() {
  var f = document.form1;
  f.EmailContent.value = frames.message.document.body.innerHTML;
  if (f.EmailSubject.value.length == 0) {
    alert("邮件主题不能为空！"); f.EmailSubject.focus(); return false;
  }
  for (var i = 0; i < f.elements.length; i++) {
    var e = f.elements[i];
    if (e.type != "file") continue;
    if (e.value.replace(/^\s+|\s+$/g, "") == "") { alert("请选择附件！"); e.focus(); return false; }
    var title = document.getElementById("AttachTitle" + e.name.substring(6));
    if (title && title.value.replace(/^\s+|\s+$/g, "") == "") {
      alert("请填写附件标题"); title.focus(); return false;
    }
  }
  document.getElementById("wait1").style.visibility = "visible";
  document.getElementById("a1").style.display = "none";
  return true;
}
</script>
</head>
<body>
<div id="wait1" style="position: absolute; top: 0; left: 0; visibility: hidden">
<table border="0" width="546" height="363"><tr><td align="center"><font color="red">系统正在发送，请稍候...</font><br><font color="blue">Going...</font></td></tr></table>
</div>
<div align="center" id="a1">
<form name="form1" id="form1" method="post" enctype="multipart/form-data" action="MessageInforDo.asp" onsubmit="return check()">
)~";

std::string pair(std::string_view label, const std::string& value, std::string_view attrs = "") {
  return "<td width=\"60\" align=\"right\" nowrap>" + std::string(label) + "</td><td width=\"200\"" +
         std::string(attrs) + ">" + value + "</td>";
}

void userinfo(runtime::PageContext& ctx, const db::Recordset& rs, const Value& account) {
  runtime::guard(ctx, "userinfo", [&] {
    auto v = [&](std::string_view name) { return rs.eof() ? std::string() : html::text(rs[name]); };
    std::string o =
        "<tr><td><div align=\"left\"><table width=\"100%\"><tr><td bgcolor=\"#F5F5F5\">"
        "<table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\">"
        "<tr><td height=\"19\" bgcolor=\"#336699\"><font color=\"#FFFFFF\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" +
        html::text(runtime::showusername(ctx, account)) + "信息</font></td></tr><tr><td><table width=\"100%\">\n";
    o += "<tr>" + pair("用户账号：", v("UserName")) + pair("用户姓名：", v("TureName")) + "</tr>\n";
    std::string dept;
    if (!rs.eof() && !rs["DepartMentID"].isBlank()) {
      const db::Recordset d = ctx.db().query("SELECT DepartName FROM ZQ_Department WHERE DepartMentID = ?",
                                             {rs["DepartMentID"]});
      if (!d.eof()) dept = " " + html::text(d["DepartName"]) + " ";
    }
    o += "<tr>" + pair("部门：", dept) + "</tr>\n";
    o += "<tr>" + pair("身份证：", v("IDCard")) + pair("性别：", v("Sex")) + "</tr>\n";
    o += "<tr>" + pair("电话：", v("Telphone")) + "</tr>\n";
    o += "<tr>" + pair("手机：", v("Mobile")) + pair("传呼：", v("BP")) + "</tr>\n";
    const std::string mail = rs.eof() ? std::string() : html::attr(rs["Email"]);
    o += "<tr>" + pair("电子信箱：", "<a href=\"mailto:" + mail + "\">" + v("Email") + "</a>") +
         pair("职务：", rs.eof() ? std::string() : html::text(runtime::showduty(ctx, rs["Duty"]))) + "</tr>\n";
    o += "<tr>" + pair("地址：", v("Address")) + pair("专长：", v("SpeTech")) + "</tr>\n";
    o += "<tr>" + pair("邮编：", v("ZIP"), " colspan=\"2\"") + "</tr>\n";
    o += "<tr>" + pair("备注：", v("UserRemark")) + "<td></td><td></td></tr>\n";
    o += "</table></td></tr></table></td></tr></table></div></td></tr>\n";
    ctx.response.write(o);
  });
}

}  // namespace

void PQpeopleinfordis::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const Value requested = ctx.request["UserName"];
  if (requested.isBlank()) runtime::endPage();
  const db::Recordset rs = ctx.db().query(
      "SELECT UserName, TureName, DepartMentID, IDCard, Sex, Telphone, Mobile, BP, Email, Duty,"
      " Address, SpeTech, ZIP, UserRemark FROM ZQ_UserInfor WHERE UserName = ?",
      {requested});
  // The stored spelling of the account, as the mail is addressed.
  const Value account = rs.eof() ? Value("") : rs["UserName"];
  const std::string heading = "向<font color=\"red\">" + html::text(runtime::showusername(ctx, account)) +
                              "</font>发送内部邮件";

  auto& out = ctx.response;
  out.write(kHead);
  out.write(runtime::attachRowScripts());
  out.write(kHeadTail);
  out.write("<input type=\"hidden\" name=\"TypeNumber\" value=\"0\">"
            "<input type=\"hidden\" name=\"EmailTo\" value=\"" + html::attr(account) + "\">"
            "<input type=\"hidden\" name=\"EmailStatus\" value=\"1\">\n"
            "<table width=\"90%\" border=\"0\">\n");
  userinfo(ctx, rs, account);
  out.write("<tr><td width=\"115\"></td><td width=\"495\"></td></tr>\n");
  out.write("<tr><td bgcolor=\"#F5F5F5\"><table width=\"100%\" border=\"1\" bordercolorlight=\"#808080\" "
            "bordercolordark=\"#FFFFFF\"><tr><td height=\"19\" bgcolor=\"#336699\"><font color=\"#FFFFFF\">"
            "&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" + heading + "</font></td></tr><tr><td><table width=\"100%\">\n");
  out.write("<tr><td width=\"100\" nowrap>优先级</td><td width=\"495\">"
            "<input type=\"radio\" name=\"ImpDegree\" value=\"A\"><font color=\"red\">！</font>非常紧急 "
            "<input type=\"radio\" name=\"ImpDegree\" value=\"B\"><font color=\"blue\">！</font>紧急 "
            "<input type=\"radio\" name=\"ImpDegree\" value=\"C\" checked>一般</td></tr>\n");
  out.write("<tr><td width=\"100\" nowrap>邮件标题<font color=\"red\">*</font></td><td width=\"495\">"
            "<input type=\"text\" name=\"EmailSubject\" size=\"50\" maxlength=\"50\" class=\"longtext\"></td></tr>\n");
  out.write(std::string("<tr><td width=\"100\" nowrap>") +
            (ctx.request["TypeNumber"].toText() == "0" ? "邮件内容" : "内容") +
            "<font color=\"red\">*</font></td><td width=\"495\"></td></tr>\n");
  out.write("<tr><td colspan=\"2\" width=\"610\">");
  runtime::writeEditorBlock(ctx, {"", "EmailContent", 600, 180});
  out.write("</td></tr>\n");
  out.write("<tr><td width=\"115\"></td><td id=\"bottomFJ\" width=\"495\"></td></tr>\n<tr><td></td></tr>\n");
  out.write("</table></td></tr></table></td></tr>\n<tr><td height=\"10\"></td></tr>\n");
  out.write("<tr><td align=\"right\"><input type=\"button\" name=\"Addatt\" value=\"新增附件\" class=\"buttons02\" "
            "onclick=\"AddAttach()\">&nbsp;&nbsp;&nbsp;<input type=\"submit\" name=\"btnOK\" value=\" 确认 \" "
            "class=\"buttons02\">　<input type=\"button\" name=\"btnret\" value=\" 返回 \" class=\"buttons02\" "
            "onclick=\"GoBack()\"></td></tr>\n");
  out.write("</table>\n</form>\n</div>\n</body>\n</html>\n");
}

}  // namespace lumora::core::users
