// The user form: a staff account with its personnel card and employee file
// (photo, signature, family, education, contract dates, work history,
// remarks), for a new account or one of the administrator's departments.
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
    "<html>\n<head>\n"
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
    "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\n"
    "<title></title>\n"
    "<meta name=\"GENERATOR\" content=\"Lumora\">\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"style.css\">\n"
    "<script language=\"javascript\" src=\"type.js\"></script>\n"
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"table.css\">\n"
    "</head>\n";

// The form's own test between the shared ones: a birthday, when typed.
constexpr std::string_view kBirthdayCheck =
    "\tif (f.birthday.value.length != 0 && !IsDate(f.birthday.value, \"-\")) {\n"
    "\t\talert(\"请输入正确的日期格式，格式为：YYYY-MM-DD\"); f.birthday.focus(); return false;\n"
    "\t}\n";

// The loaded values of one account, empty in add mode.
struct Loaded {
  std::optional<db::Row> account, resume;
  bool photo = false, signature = false;
  Value get(std::string_view name) const { return account ? (*account)[name] : Value(); }
  Value file(std::string_view name) const { return resume ? (*resume)[name] : Value(); }
  // A dictionary choice: 0 unless the stored text is not empty.
  Value choice(std::string_view name) const {
    const Value v = file(name);
    return v.isBlank() ? Value(0) : v;
  }
};

std::string sectionHead(std::string_view title, std::string_view id) {
  const std::string hide = html::attr("document.getElementById('" + std::string(id) + "').style.display='none'");
  const std::string show = html::attr("document.getElementById('" + std::string(id) + "').style.display=''");
  return "<tr><td bgcolor=\"Gainsboro\"><table width=\"95%\" border=\"0\" cellpadding=\"0\"><tr>"
         "<td><font color=\"red\">" + std::string(title) + "</font></td><td align=\"right\">"
         "<a style=\"cursor: pointer\" onclick=\"" + hide + "\">最小化</a>&nbsp;"
         "<a style=\"cursor: pointer\" onclick=\"" + show + "\">显示</a></td></tr></table></td></tr>\n";
}

std::string bodyTable(std::string_view id, bool hidden) {
  return "<tr><td><table width=\"100%\" border=\"0\" name=\"" + std::string(id) + "\" id=\"" +
         std::string(id) + "\"" + (hidden ? " style=\"display:none\"" : "") + ">\n";
}
constexpr std::string_view kBodyEnd = "</table></td></tr>\n";

std::string text(std::string_view name, int maxLength, const Value& v,
                 std::string_view cls = "middletext") {
  return runtime::formInput("text", name, cls, maxLength, v);
}
std::string cell(std::string_view label) { return "<td nowrap>" + std::string(label) + "</td>"; }
std::string radios(std::string_view name, std::string_view a, std::string_view b, const std::string& on) {
  auto one = [&](std::string_view v) {
    return "<input type=\"radio\" name=\"" + std::string(name) + "\" value=\"" + std::string(v) + "\"" +
           (on == v ? " checked" : "") + ">" + std::string(v);
  };
  return one(a) + "&nbsp;" + one(b);
}
std::string textarea(std::string_view name, const Value& v) {
  return "<textarea name=\"" + std::string(name) + "\" rows=\"6\" cols=\"105\">" + html::text(v) +
         "</textarea>";
}

// A dictionary list of one type, the stored choice marked by its text.
std::string dictionary(runtime::PageContext& ctx, std::string_view name, std::string_view type,
                       std::string_view placeholder, const Value& choice) {
  std::string o = "<select name=\"" + std::string(name) + "\" id=\"" + std::string(name) +
                  "\"><option value=\"0\">" + std::string(placeholder) + "</option>";
  for (const auto& row : ctx.db().query(
           "SELECT HRID, TypeName FROM HR_Dictionary WHERE ZDType = ? ORDER BY OrderNumber, HRID",
           {type})) {
    o += std::string(row["HRID"].toText() == choice.toText() ? "<option selected value=\"" : "<option value=\"") +
         row["HRID"].toText() + "\">" + html::text(row["TypeName"]) + "</option>";
  }
  return o + "</select>";
}

void writeAccountSection(runtime::PageContext& ctx, const Loaded& l, bool add, bool all,
                         const DepartmentScope& scope) {
  auto& out = ctx.response;
  const Value account = l.get("UserName");
  out.write(sectionHead("基本信息", "inforFoundation"));
  out.write(bodyTable("inforFoundation", false));
  const std::string photo = l.photo ? "showPhoto.asp?UserName=" + url::param(account)
                                    : std::string("images/photo_none.gif");
  out.write("<tr><td colspan=\"2\" rowspan=\"9\" align=\"center\"><img src=\"" + html::attr(photo) +
            "\" width=\"150\" height=\"180\" alt=\"相片大小为150*180.\"><br>相片"
            "<input type=\"file\" name=\"photoimg\" id=\"photoimg\" class=\"middletext\"></td>\n");
  std::string name = "<input type=\"hidden\" name=\"AddOrEdit\" class=\"middletext\" maxlength=\"16\" value=\"" +
                     std::string(add ? "add" : "edit") + "\">";
  if (add)
    name += text("UserName", 16, Value());
  else
    name += html::text(account) + "<input type=\"hidden\" name=\"UserName\" maxlength=\"16\" value=\"" +
            html::attr(account) + "\">";
  out.write(cell(std::string("用户账号") + (add ? std::string(runtime::kRequiredMark) : "")) + "<td>" + name + "</td></tr>\n");
  out.write("<tr>" + cell("用户姓名" + std::string(runtime::kRequiredMark)) + "<td>" + text("TureName", 15, l.get("TureName")) + "</td></tr>\n");
  out.write("<tr>" + cell("生日") + "<td>" + text("birthday", 0, l.get("birthday")) + "(YYYY-MM-DD)</td></tr>\n");
  out.write("<tr>" + cell("用户密码" + std::string(runtime::kRequiredMark)) + "<td>" +
            runtime::newPasswordInput("UserPassWord", "middletext", runtime::InputId::None,
                                      runtime::newPasswordHint(ctx, add ? "不填则为默认密码" : "不填则不变")) +
            "</td></tr>\n");
  out.write("<tr>" + cell("重复密码" + std::string(runtime::kRequiredMark)) + "<td>" +
            runtime::newPasswordInput("PassWord", "middletext") + "</td></tr>\n");
  out.write("<tr>" + cell("部门" + std::string(runtime::kRequiredMark)) +
            "<td><select name=\"DepartMentID\" id=\"DepartMentID\" onchange=\"return fillDuty(form1)\">"
            "<option value=\"\">----选择部门----</option>");
  writeDepartmentOptions(ctx, all, l.get("DepartMentID"));
  out.write("</select></td></tr>\n<tr><td colspan=\"2\">&nbsp;</td></tr>\n");
  const db::Recordset positions = positionsIn(ctx, scope);
  out.write("<tr>" + cell("职务" + std::string(runtime::kRequiredMark)) +
            "<td><select name=\"Duty\" id=\"Duty\" size=\"5\" multiple onchange=\"return filldepart(form1)\">"
            "<option value=\"\">----选择职务----</option>" +
            positionOptions(positions, l.get("DepartMentID"), l.get("Duty").toText()) +
            "</select><select name=\"Dutytotal\" id=\"Dutytotal\" style=\"HEIGHT: 0; WIDTH: 0\">"
            "<option selected value=\"\"></option>" + allPositionOptions(positions) +
            "</select></td></tr>\n");

  const std::string sex = l.account ? l.get("Sex").toText() : "男";
  out.write("<tr>" + cell("身份证") + "<td>" + text("IDCard", 20, l.get("IDCard")) + "</td>" +
            cell("性别<font color=\"#ff0000\">*</font>") + "<td>" + radios("sex", "男", "女", sex) + "</td></tr>\n");
  out.write("<tr>" + cell("电话") + "<td>" + text("Telphone", 30, l.get("Telphone")) + "</td>" + cell("手机") +
            "<td>" + text("Mobile", 15, l.get("Mobile")) + "</td></tr>\n");
  out.write("<tr>" + cell("传呼") + "<td>" + text("BP", 30, l.get("BP")) + "</td>" + cell("电子信箱") + "<td>" +
            text("Email", 100, l.get("Email")) + "</td></tr>\n");
  out.write("<tr>" + cell("邮编") + "<td>" + text("Zip", 6, l.get("ZIP")) + "</td>" + cell("专长") + "<td>" +
            text("SpeTech", 25, l.get("SpeTech")) + "</td></tr>\n");
  out.write("<tr>" + cell("地址") + "<td colspan=\"3\">" + text("Address", 25, l.get("Address"), "longtext") +
            "</td></tr>\n");
  const std::string sign = l.signature ? "showqianming.asp?UserName=" + url::param(account)
                                       : std::string("images/qianming.gif");
  out.write("<tr><td colspan=\"4\" align=\"left\"><img src=\"" + html::attr(sign) +
            "\" alt=\"签名\">签名图片<input type=\"file\" name=\"qianming\" id=\"qianming\" class=\"middletext\"></td></tr>\n");
  out.write("<tr><td colspan=\"4\"><font color=\"#ff0000\">*号要求必须填写</font></td></tr>\n"
            "<tr><td colspan=\"4\"></td></tr>\n");
  out.write(kBodyEnd);
}

void writeFileSections(runtime::PageContext& ctx, const Loaded& l) {
  auto& out = ctx.response;
  out.write(sectionHead("家庭情况", "inforFamily"));
  out.write(bodyTable("inforFamily", true));
  out.write("<tr>" + cell("婚否") + "<td>" +
            radios("isMarried", "是", "否", l.file("isMarried").toText() == "是" ? "是" : "否") + "</td>" +
            cell("籍贯") + "<td>" + dictionary(ctx, "JiGuan", "1", "----选择籍贯----", l.choice("JiGuan")) +
            "</td></tr>\n");
  out.write("<tr>" + cell("民族") + "<td>" + dictionary(ctx, "MinZu", "2", "----选择民族----", l.choice("MinZu")) +
            "</td>" + cell("政治面貌") + "<td>" +
            dictionary(ctx, "ZZMM", "3", "----选择政治面貌----", l.choice("ZZMM")) + "</td></tr>\n");
  out.write(kBodyEnd);

  out.write(sectionHead("教育情况", "inforEducation"));
  out.write(bodyTable("inforEducation", true));
  out.write("<tr><td>" + textarea("UserEducation", l.file("UserEducation")) + "</td></tr>\n");
  out.write(kBodyEnd);

  out.write(sectionHead("合同信息", "inforContact"));
  out.write(bodyTable("inforContact", true));
  auto date = [&](std::string_view name) { return text(name, 25, l.file(name)); };
  out.write("<tr>" + cell("参加工作时间") + "<td>" + date("SWorkDate") + "</td>" + cell("职称") + "<td>" +
            dictionary(ctx, "ZhiCheng", "4", "----选择职称----", l.choice("ZhiCheng")) + "</td></tr>\n");
  out.write("<tr>" + cell("到职日期") + "<td>" + date("ComeDate") + "</td>" + cell("档案调入日期") + "<td>" +
            date("DocDate") + "</td></tr>\n");
  out.write("<tr>" + cell("合同开始日期") + "<td>" + date("ContactSDate") + "</td>" + cell("合同终止日期") +
            "<td>" + date("ContactEDate") + "</td></tr>\n");
  out.write("<tr>" + cell("担保书签订日期") + "<td>" + date("DanBaoDate") + "</td>" + cell("保密协议签订日期") +
            "<td>" + date("BaoMiDate") + "</td></tr>\n");
  out.write(kBodyEnd);

  out.write(sectionHead("工作经历", "inforPractice"));
  out.write(bodyTable("inforPractice", true));
  out.write("<tr><td>" + textarea("UserPractice", l.file("UserPractice")) + "</td></tr>\n");
  out.write(kBodyEnd);
  out.write(sectionHead("备注信息", "inforMark"));
  out.write(bodyTable("inforMark", true));
  out.write("<tr><td>" + textarea("UserRemark", l.get("UserRemark")) + "</td></tr>\n");
  out.write(kBodyEnd);
}

}  // namespace

void PQpeopleinfor::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const bool all = runtime::haspower(ctx, "CHKHRS03");
  if (!all && !runtime::haspower(ctx, "CHKHRS04")) runtime::endPage();
  const std::string mode = ctx.request["AddOrEdit"].toText();
  if (mode != "add" && mode != "edit") runtime::endPage();
  const bool add = mode == "add";
  const std::optional<DepartmentScope> scope = departmentScope(ctx, all);
  if (!scope) redirectNoDepartment(ctx);

  Loaded l;
  if (!add) {
    const Value name = ctx.request["UserName"];
    const db::Recordset account = ctx.db().query(
        "SELECT UserName, AccountState, TureName, birthday, DepartMentID, IDCard, Sex, Telphone,"
        " Mobile, BP, Email, Duty, Address, SpeTech, ZIP, UserRemark FROM ZQ_UserInfor WHERE UserName = ?",
        {name});
    if (!account.eof()) {
      // An account of another department does not open for an administrator of his own.
      if (!scope->covers(account["DepartMentID"])) runtime::endPage();
      l.account = account.row();
    }
    l.photo = !ctx.db().query("SELECT UserName FROM HR_UserPhoto WHERE UserName = ?", {name}).eof();
    l.signature = !ctx.db().query("SELECT UserName FROM HR_QianMing WHERE UserName = ?", {name}).eof();
    const db::Recordset resume = ctx.db().query("SELECT * FROM HR_UserResume WHERE UserName = ?", {name});
    if (!resume.eof()) l.resume = resume.row();
  }
  const std::string state = l.account ? l.get("AccountState").toText() : "1";

  auto& out = ctx.response;
  out.write(kHead);
  out.write("<script language=\"JavaScript\">\n<!--\n");
  out.write(runtime::kIsDateScript);
  out.write(runtime::newPasswordCheckScript(ctx));
  out.write(kAccountChecksScript);
  out.write(kBirthdayCheck);
  out.write(kPlaceChecksScript);
  out.write(runtime::kContactChecksScript);
  out.write("// -->\n</script>\n");
  out.write("<body marginheight=\"25\" marginwidth=\"0\" topmargin=\"10\" leftmargin=\"0\">\n");
  out.write("<form method=\"post\" action=\"PepoleInforDo.asp\" enctype=\"multipart/form-data\" "
            "onsubmit=\"return check()\" id=\"form1\" name=\"form1\">\n"
            "<div align=\"center\"><table width=\"90%\" border=\"0\" cellspacing=\"0\" cellpadding=\"0\">"
            "<tr><td width=\"100%\" bgcolor=\"#F5F5F5\">\n"
            "<table border=\"1\" width=\"100%\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\" "
            "cellspacing=\"0\" cellpadding=\"0\">\n");
  out.write("<tr><td width=\"100%\" height=\"20\" bgcolor=\"#336699\" valign=\"middle\"><font color=\"#FFFFFF\">"
            "&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" + std::string(add ? "新建用户" : "修改用户") +
            "</font></td></tr>\n");
  out.write("<tr><td height=\"30\" bgcolor=\"LightGoldenrodYellow\" nowrap>&nbsp;&nbsp;<font color=\"red\">账号类型："
            "</font><font color=\"blue\">");
  if (l.get("UserName").toText() == "sa") {
    out.write("<input type=\"hidden\" name=\"AccountState\" value=\"1\">系统账号");
  } else {
    auto radio = [&](std::string_view v, std::string_view label) {
      return "<input type=\"radio\" name=\"AccountState\" value=\"" + std::string(v) + "\"" +
             (state == v ? " checked" : "") + ">" + std::string(label);
    };
    out.write(radio("0", "账号禁用（申请状态）") + "&nbsp;" + radio("1", "系统账号") + "&nbsp;" +
              radio("2", "非系统账号"));
  }
  out.write("</font></td></tr>\n<tr><td width=\"100%\" align=\"center\">"
            "<table border=\"1\" width=\"98%\" bordercolorlight=\"#808080\" bordercolordark=\"#FFFFFF\" "
            "cellspacing=\"0\" cellpadding=\"0\">\n");
  writeAccountSection(ctx, l, add, all, *scope);
  writeFileSections(ctx, l);
  out.write("</table></td></tr>\n</table>\n</td></tr>\n"
            "<tr><td width=\"100%\" height=\"10\"></td></tr>\n"
            "<tr><td width=\"100%\"><p align=\"right\"><input type=\"submit\" name=\"btnOK\" value=\"确认\" "
            "class=\"buttons02\">　<input type=\"button\" name=\"btnret\" value=\"返回\" class=\"buttons02\" "
            "onclick=\"GoBack()\"></p></td></tr>\n"
            "</table></div>\n</form>\n</body>\n</html>\n");
}

}  // namespace lumora::core::users
