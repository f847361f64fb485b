// The one entry and edit form of a record of every engine table: the fixed
// rows of customers, assets and the two application kinds, one row per
// field definition (each input numbered by its definition's position and
// carrying the definition's name, which the save matches again), the
// closing rows and the client checks that follow the definitions.
#include "usertables/entry/pages.h"

#include <string>
#include <vector>

#include "platform/value/vb.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/html.h"
#include "runtime/frame/lookups.h"
#include "runtime/access/rights.h"
#include "runtime/frame/startup.h"
#include "runtime/output/trees.h"
#include "usertables/engine_tables.h"
#include "usertables/record_access.h"

namespace lumora::usertables {
namespace {

constexpr std::string_view kNoTable = "表已经不存在！";
constexpr std::string_view kNoInfoRight = "对不起，您没有维护该信息表的权限";
constexpr std::string_view kNotYours = "对不起，您不能修改该记录。";

struct Form {
  runtime::PageContext& ctx;
  RecordTable table;
  bool edit = false;
  std::optional<db::Row> record;  // edit mode only
  std::vector<std::string> columns;
  Value stored(std::string_view column) const { return record ? (*record)[column] : Value(); }
  std::string text(std::string_view column) const { return stored(column).toText(); }
};

// The checks of the fixed fields: the block of the page's own type.
std::string fixedChecks(const std::string& type) {
  if (type == "CAR")
    return R"(  if (vbTrim(f.ApplyReason.value) == "") return refuse("请填写申请事由", f.ApplyReason);
  if (vbTrim(f.Sdate.value) == "") return refuse("请填写开始时间", f.Sdate);
  if (!IsDate(vbTrim(f.Sdate.value))) return refuse("请输入正确的开始时间，时间输入格式为 YYYY-MM-DD HH:MM", f.Sdate);
  if (vbTrim(f.Edate.value) == "") return refuse("请填写结束时间", f.Edate);
  if (!IsDate(vbTrim(f.Edate.value))) return refuse("请输入正确的结束时间，时间输入格式为 YYYY-MM-DD HH:MM", f.Edate);
  if (vbTrim(f.Persons.value) == "") return refuse("请填写乘车人数", f.Persons);
  if (!IsNumeric(vbTrim(f.Persons.value))) return refuse("乘车人数必须为数字", f.Persons);
)";
  if (type == "MeetingRoom")
    return R"(  if (vbTrim(f.ApplyReason.value) == "") return refuse("请填写申请事由", f.ApplyReason);
  if (vbTrim(f.MeetingRoomID.value) == "") return refuse("选择会议室", null);
  if (vbTrim(f.Sdate.value) == "") return refuse("请填写开始时间", f.Sdate);
  if (!IsDate(vbTrim(f.Sdate.value))) return refuse("请输入正确的开始时间，时间输入格式为 YYYY-MM-DD HH:MM", f.Sdate);
  if (vbTrim(f.Edate.value) == "") return refuse("请填写结束时间", f.Edate);
  if (!IsDate(vbTrim(f.Edate.value))) return refuse("请输入正确的结束时间，时间输入格式为 YYYY-MM-DD HH:MM", f.Edate);
)";
  if (type == "C")
    return R"(  var legal = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
  if (f.UserName.value == "") return refuse("请填写客户账号", f.UserName);
  if (!allIn(f.UserName.value, legal)) return refuse("客户账号含有非法字符！\n合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。", f.UserName);
  if (f.addoreditinfo.value == "add" && f.UserPassWord.value == "") return refuse("请填写密码", f.UserPassWord);
  if (!allIn(f.UserPassWord.value, legal)) return refuse("密码中含有非法字符！\n合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。", f.UserPassWord);
  if (f.UserPassWord.value != f.PassWord.value) {
    alert("两次输入的密码不一致，请重新输入！");
    f.UserPassWord.value = "";
    f.PassWord.value = "";
    f.UserPassWord.focus();
    return false;
  }
  if (f.TureName.value == "") return refuse("请填写客户姓名", f.TureName);
  if (f.EmailAddress.value != "" && !IsValidEmail(f.EmailAddress.value)) return refuse("请填写正确的邮件地址！", f.EmailAddress);
)";
  if (type == "S") return "  if (f.TagTitle.value == \"\") return refuse(\"请填写资产编号\", f.TagTitle);\n";
  return {};
}

// The loop over the defined fields is the same text for every table: all
// that varies is read from each field's hidden definition inputs.
constexpr std::string_view kFieldChecks = R"JS(  var count = CInt(f.myzdsm.value) || 0;
  for (var i = 1; i <= count; i++) {
    var el = function (name) { return f.elements[name + i]; };
    var t = el("myzdlx").value, name = el("myxsmc").value, required = el("mybnwk").value == "1";
    var empty = "对不起,“" + name + "”不能为空！";
    if (t == "字符型" || t == "下载导航型") {
      var v = el("zd").value, rule = el("myzdcd").value;
      if (required && v == "") return refuse(empty, el("zd"), true);
      if (el("xdcd").value == "1" && rule != "" && !lengthFits(v.length, rule)) return refuse("对不起,“" + name + "”的有效长度为：" + rule, null);
      if (el("xdcd").value != "1" && v.length > CInt(rule)) { el("zd").focus(); return refuse("对不起,“" + name + "”的有效长度为：" + rule, null); }
    } else if (t == "备注型") {
      if (required && el("zd").value == "") return refuse(empty, el("zd"), true);
    } else if (t == "日期时间型") {
      if (el("mybhrq").value == "1") {
        var y = el("zdyear"), m = el("zdmonth"), d = el("zdday");
        if (required && (y.value == "" || m.value == "" || d.value == "")) return refuse("对不起,“年、月、日”不能为空！", y, true);
        if (y.value != "" && !IsNumeric(y.value)) return refuse("对不起,“年”必须为数字。", y, true);
        if (m.value != "" && !IsNumeric(m.value)) return refuse("对不起,“月”必须为数字。", m, true);
        if (m.value != "" && (CInt(m.value) < 1 || CInt(m.value) > 12)) return refuse("对不起,“月”的有效范围1-12。", m, true);
        if (d.value != "" && !IsNumeric(d.value)) return refuse("对不起,“日”必须为数字。", d, true);
        if (d.value != "" && (CInt(d.value) < 1 || CInt(d.value) > 31)) return refuse("对不起,“日”的有效范围1-31。", d, true);
      }
      if (el("mybhsj").value == "1") {
        var h = el("zdhour"), n = el("zdminute"), s = el("zdsecond");
        if (required && (h.value == "" || n.value == "" || s.value == "")) return refuse("对不起,“时、分、秒”不能为空！", h, true);
        if (h.value != "" && !IsNumeric(h.value)) return refuse("对不起,“小时”必须为数字。", h, true);
        if (h.value != "" && (CInt(h.value) < 0 || CInt(h.value) > 24)) return refuse("对不起,“小时”的有效范围0-24。", h, true);
        if (n.value != "" && !IsNumeric(n.value)) return refuse("对不起,“分”必须为数字。", n, true);
        if (n.value != "" && (CInt(n.value) < 0 || CInt(n.value) > 60)) return refuse("对不起,“分”的有效范围0-60。", n, true);
        if (s.value != "" && !IsNumeric(s.value)) return refuse("对不起,“秒”必须为数字。", s, true);
        if (s.value != "" && (CInt(s.value) < 0 || CInt(s.value) > 60)) return refuse("对不起,“秒”的有效范围0-60。", s, true);
      }
    } else if (t == "图片型") {
      if (f.addoreditinfo.value == "add" && required && el("zd").value == "") return refuse(empty, null);
    } else if (t == "数字型") {
      if (required && el("zd").value == "") return refuse(empty, el("zd"), true);
      if (vbTrim(el("zd").value) != "" && !IsNumeric(vbTrim(el("zd").value))) return refuse("对不起,“" + name + "”必须为数字。", el("zd"), true);
    } else if (t == "电子邮件型") {
      if (required && el("zd").value == "") return refuse(empty, el("zd"), true);
      if (vbTrim(el("zd").value) != "" && !IsValidEmail(vbTrim(el("zd").value))) { el("zd").focus(); return refuse("对不起,电子邮件不合法。", null); }
    } else if (t == "逻辑型") {
      var r = el("zd");
      if (required && !r[0].checked && !r[1].checked) return refuse("对不起,“" + name + "”必须选择其中一项！", null);
    } else if (t == "下拉列表型" || t == "省市网点型") {
      var single = el("yxdx").value == "0";
      if (single) {
        if (required && el("zdxlSx").value == "") return refuse(empty, null);
        el("xlxl").value = el("zdxlSx").value;
      } else {
        var list = el("zdxlMX"), chosen = [], any = false;
        for (var k = 0; k < list.options.length; k++)
          if (list.options[k].selected) { chosen.push(list.options[k].value); any = true; }
        if (required && !any) return refuse(empty, null);
        el("xlxl").value = chosen.join("&");
      }
    }
  }
  return true;
}
)JS";

constexpr std::string_view kHelpers = R"JS(<script id="clientEventHandlersJS" language="javascript">
<!--
function vbTrim(s) { return String(s).replace(/^ +| +$/g, ""); }
function allIn(text, legal) {
  for (var i = 0; i < text.length; i++) if (legal.indexOf(text.charAt(i)) < 0) return false;
  return true;
}
// The message, then the focus where the check names an input.
function refuse(message, input, focusAfter) {
  alert(message);
  if (input) input.focus();
  return false;
}
// The permitted lengths: items split at ",", each a length or a range
// "a-b"; an item that reads as neither permits nothing.
function lengthFits(n, rule) {
  var items = String(rule).split(",");
  for (var i = 0; i < items.length; i++) {
    var item = items[i];
    if (IsNumeric(item)) { if (n == CInt(item)) return true; continue; }
    var parts = item.split("-");
    if (parts.length < 2 || !IsNumeric(parts[0]) || !IsNumeric(parts[1])) continue;
    if (n >= CInt(parts[0]) && n <= CInt(parts[1])) return true;
  }
  return false;
}
function ToType(number) {
  var cells = {"1": "ToR", "2": "ToB", "3": "ToA"};
  if (!cells[number]) return;
  for (var k in cells) document.getElementById(cells[k]).style.display = k == number ? "block" : "none";
  document.formnewrow.OwnerType.value = number;
}
function openWin(url) {
  var w = window.open(url, "newWinDis", "directories=no,scrollbars=yes,location=no,resizable=yes,left=120,top=135,menubar=no,width=520,height=330");
  w.creator = self;
  w.focus();
}
function openWinPeople(url) {
  pickerOpen(url, {width: 250, height: 300}, function (value) {
    if (!value) return;
    var at = value.indexOf("#");
    document.formnewrow.UserName.value = at < 0 ? value : value.substring(0, at);
    document.formnewrow.UserNameDis.value = at < 0 ? "" : value.substring(at + 1);
  });
}
function IsNotOkNewRecord() {
  var f = document.formnewrow;
)JS";

std::string title(const std::string& type, bool edit, bool heading) {
  if (type == "A") return edit ? "修 改 申 请 单" : heading ? "填写申请单" : "填写新申请";
  if (type == "C") return edit ? "修 改 客 户 信 息" : "新建客户资料";
  if (type == "S") return edit ? "修 改 资 产 信 息" : "新建资产信息";
  if (type == "CAR") return edit ? "修改用车申请" : "新增用车申请";
  if (type == "MeetingRoom") return edit ? "修改会议申请" : "添加会议申请";
  return edit ? (heading ? " 修 改 记 录" : " 修 改 记 录 ") : "添加新记录";
}

// One fixed row: the label (with the red mark of a required row) and the cell.
class FixedRows {
 public:
  FixedRows(Form& f) : f_(f) {}
  void row(std::string_view label, bool mark, const std::string& cell) {
    ++n_;
    const bool odd = n_ % 2 == 1;
    std::string input = cell;
    if (n_ == 1)
      input += "<input type=\"hidden\" name=\"AddOrEdit\" maxlength=\"" +
               std::string(f_.table.type == "S" ? "50" : "16") + "\" value=\"" +
               html::attr(f_.ctx.request["addoreditinfo"]) + "\">";
    f_.ctx.response.write(std::string("<tr bgcolor=\"") + (odd ? "#E1E1E1\" height=\"21\"" : "#C2D4E9\" height=\"23\"") +
                          "><td nowrap>&nbsp;<font color=\"ff6000\">" + std::string(label) + "</font>" +
                          (mark ? "&nbsp;<font color=\"#ff0000\">*</font>" : "") + "</td><td>" + input +
                          "</td></tr>\r\n");
  }
  std::string text(std::string_view name, std::string_view cls, int maxlength) {
    return "<input type=\"text\" name=\"" + std::string(name) + "\" class=\"" + std::string(cls) +
           "\" maxlength=\"" + std::to_string(maxlength) + "\" value=\"" + html::attr(f_.text(name)) + "\">";
  }
  std::string area(std::string_view name) {
    return "<textarea id=\"" + std::string(name) + "\" name=\"" + std::string(name) +
           "\" rows=\"3\" cols=\"50\" class=\"longtext\">" + html::text(f_.text(name)) + "</textarea>";
  }

 private:
  Form& f_;
  int n_ = 0;
};

constexpr std::string_view kHint = " YYYY-MM-DD HH:MM";

void writeCustomerRows(Form& f) {
  FixedRows r(f);
  if (f.edit) {
    r.row("客户账号", false, html::text(f.text("UserName")) + "<input type=\"hidden\" name=\"UserName\" "
          "class=\"longtext\" maxlength=\"16\" value=\"" + html::attr(f.text("UserName")) + "\">");
  } else {
    r.row("客户账号", true, "<input type=\"text\" name=\"UserName\" class=\"longtext\" maxlength=\"16\" value=\"\">");
  }
  r.row("客户姓名", true, r.text("TureName", "longtext", 15));
  // The stored password never reaches the page.
  r.row("客户密码", true, "<input type=\"password\" name=\"UserPassWord\" class=\"longtext\" maxlength=\"8\" value=\"\">");
  r.row("重复密码", true, "<input type=\"password\" name=\"PassWord\" class=\"longtext\" maxlength=\"8\" value=\"\">");
  r.row("电子邮件", false, r.text("EmailAddress", "longtext", 100));
}

void writeAssetRows(Form& f) {
  FixedRows r(f);
  r.row("资产编号", !f.edit, r.text("TagTitle", "longtext", 50) +
        "<input type=\"hidden\" name=\"OAID\" class=\"longtext\" maxlength=\"50\" value=\"" +
        html::attr(f.edit ? f.text("OAID") : "") + "\">");
  r.row("资产名称", false, r.text("Name", "longtext", 50));
}

void writeApplicationRows(Form& f) {
  FixedRows r(f);
  const bool car = f.table.type == "CAR";
  r.row("申请事由", !f.edit, r.area("ApplyReason"));
  if (car) {
    r.row("行车路线", false, r.area("RouteLine"));
    r.row("乘车人数", true, r.text("Persons", "longtext", 8));
  } else {
    const std::string room = f.text("MeetingRoomID");
    std::string name;
    if (f.edit && !vb::trim(room).empty())
      name = f.ctx.db().scalar("SELECT Name FROM OA_MeetingRoom_Infor WHERE OAID = ?",
                               {Value(room).toInt64()}).toText();
    r.row("会议室", true, "<input type=\"hidden\" id=\"MeetingRoomID\" name=\"MeetingRoomID\" value=\"" +
          html::attr(room) + "\"><input type=\"text\" readonly id=\"MeetingRoomDis\" name=\"MeetingRoomDis\" "
          "class=\"middletext\" value=\"" + html::attr(name) + "\"><input type=\"button\" id=\"button2\" "
          "name=\"button2\" class=\"buttons02\" value=\"选择\" "
          "onclick=\"openWin('meetingroom/MeetingRoom_ListShortMain.asp')\">");
  }
  r.row("开始时间", true, r.text("Sdate", "middletext", 50) + std::string(kHint));
  r.row("结束时间", true, r.text("Edate", "middletext", 50) + std::string(kHint));
  r.row("备注", false, r.area("Remark"));
}

void writeAssetOwner(Form& f) {
  auto& ctx = f.ctx;
  auto& out = ctx.response;
  std::string kind = "1", owner;
  if (f.edit) {
    const db::Recordset a = ctx.db().query(
        "SELECT OwnerType, OwnerValue FROM AssetAssignment WHERE AssetID = ?", {f.stored("OAID")});
    if (!a.eof()) {
      kind = a["OwnerType"].toText();
      owner = a["OwnerValue"].toText();
    }
  }
  auto shown = [&](const char* k) { return std::string(kind == k ? "block" : "none"); };
  auto radio = [&](const char* k, const char* label) {
    return std::string("<input type=\"radio\" name=\"rad\" onclick=\"ToType('") + k + "')\"" +
           (kind == k ? " checked" : "") + ">" + label;
  };
  out.write("<br><fieldset align=\"center\" style=\"border:1px solid #6699cc;height:90\"><legend><b>分配信息</b>"
            "</legend><br>\r\n<table style=\"border-collapse:collapse\" bordercolor=\"#003466\" cellspacing=\"0\" "
            "cellpadding=\"1\" width=\"98%\" align=\"center\" border=\"1\">\r\n<tr height=\"21\" bgcolor=\"#E1E1E1\"><td>" +
            radio("1", "员工") + radio("2", "部门") + radio("3", "资产") + "</td></tr>\r\n<tr height=\"50\"><td>"
            "<input type=\"hidden\" id=\"OwnerType\" name=\"OwnerType\" value=\"" + html::attr(kind) + "\">"
            "<div id=\"ToA\" name=\"ToA\" style=\"display:" + shown("3") + "\">资产编号：<input type=\"text\" "
            "id=\"AssetID\" name=\"AssetID\" maxlength=\"50\" class=\"longtext\" value=\"" + html::attr(owner) +
            "\"></div><div id=\"ToR\" name=\"ToR\" style=\"display:" + shown("1") + "\"><input type=\"button\" "
            "id=\"button4\" name=\"button4\" class=\"buttons02\" title=\"选择员工\" value=\"选择员工\" "
            "onclick=\"openWinPeople('AssetPeopleSelect.asp')\"><input type=\"text\" readonly id=\"UserNameDis\" "
            "name=\"UserNameDis\" maxlength=\"20\" class=\"longtext\" value=\"" +
            html::attr(runtime::showusername(ctx, Value(owner))) + "\"><input type=\"hidden\" id=\"UserName\" "
            "name=\"UserName\" maxlength=\"20\" class=\"longtext\" value=\"" + html::attr(owner) + "\"></div>"
            "<div id=\"ToB\" name=\"ToB\" style=\"display:" + shown("2") + "\"><select name=\"DepartMentID\" "
            "id=\"DepartMentID\"><option value=\"\">----选择部门----</option>");
  const std::string selected = kind == "2" && vb::isNumeric(Value(owner)) && !owner.empty() ? vb::trim(owner) : "";
  const bool all = runtime::haspower(ctx, Value("CHKASS01"));
  const db::Recordset tops =
      all ? ctx.db().query("SELECT DepartMentID, DepartName FROM ZQ_Department WHERE ParentID = 0 ORDER BY OrderNumber, DepartMentID")
          : ctx.db().query("SELECT DepartMentID, DepartName FROM ZQ_Department WHERE DepartMentID = ?",
                           {ctx.session.get("DepartMentID").toInt64()});
  for (const auto& d : tops) {
    const std::string id = d["DepartMentID"].toText();
    out.write("<option value=\"" + id + "\"" + (id == selected ? " selected" : "") + ">" +
              html::text(d["DepartName"]) + "</option>");
    runtime::tabshowdepartmentchild(ctx, d["DepartMentID"], Value(2LL),
                                    selected.empty() ? Value() : Value(std::stoll(selected)));
  }
  out.write("</select></div></td></tr>\r\n</table><br></fieldset><br>\r\n");
  out.write("<fieldset align=\"center\" style=\"border:1px solid #6699cc;height:90\"><legend><b>资产使用情况</b>"
            "</legend><br>\r\n<table style=\"border-collapse:collapse\" bordercolor=\"#003466\" cellspacing=\"0\" "
            "cellpadding=\"1\" width=\"100%\" align=\"center\" border=\"1\"><tr><td><div id=\"testDiv\" "
            "class=\"resizeMe\"><div id=\"innerNice\">" +
            // The log is the system's own markup, kept as stored; its
            // typed parts were encoded when each entry was written.
            (f.edit ? f.text("AssetNotes") : std::string()) +
            "</div></div></td><td>输入资产使用记录<br><textarea name=\"assetnotes\" rows=\"12\" cols=\"100%\" "
            "wrap=\"on\"></textarea></td></tr></table><br></fieldset>\r\n");
}

// The last n characters of s starting k from the end; "" when s is shorter.
std::string fromEnd(const std::string& s, long long k, long long n) {
  const long long len = vb::len(s);
  if (len < k) return {};
  return vb::mid(s, len - k + 1, n);
}

void writeListCell(Form& f, const db::Row& d, int i, const std::string& value) {
  auto& out = f.ctx.response;
  const bool multiple = flag(d["yxdx"]);
  out.write(std::string("<select name=\"") + (multiple ? "zdxlMX" : "zdxlSx") + std::to_string(i) + "\"" +
            (multiple ? " multiple" : "") + " style=\"width:260\"><option value=\"\"></option>");
  const std::vector<std::pair<std::string, std::string>> options = listOptions(f.ctx, d);
  std::vector<std::string> chosen;
  if (f.edit && !vb::trim(value).empty())
    for (const auto& p : vb::split(vb::trim(value), "&")) chosen.push_back(vb::trim(p));
  for (const auto& [v, t] : options) {
    const bool on = std::find(chosen.begin(), chosen.end(), vb::trim(v)) != chosen.end();
    out.write("<option value=\"" + html::attr(v) + "\"" + (on ? " selected" : "") + ">" + html::text(t) + "</option>");
  }
  out.write("</select>");
}

void writeFieldCell(Form& f, const db::Row& d, int i, const Value& stored) {
  auto& out = f.ctx.response;
  const std::string n = std::to_string(i);
  const std::string type = d["zdlx"].toText();
  const std::string value = f.edit ? stored.toText() : type == "数字型" ? "" : d["zdqsz"].toText();
  auto textInput = [&](const std::string& extra) {
    return "<input type=\"text\" name=\"zd" + n + "\" id=\"zd" + n + "\"" + extra + " size=\"50\" value=\"" +
           html::attr(value) + "\">";
  };
  if (type == "字符型" || type == "下载导航型") {
    out.write(textInput(" class=\"longtext\""));
  } else if (type == "环视影像型") {
    out.write(textInput("") +
              "<script language=\"javascript\">function openWinUpload(url) { var w = window.open(url, \"newWin\", "
              "\"toolbar=no,directories=no,status=no,location=no,resizable=no,scrollbars=no,menubar=no,width=500,"
              "height=200\"); w.creator = self; w.focus(); }</script><input type=\"button\" id=\"button3\" "
              "name=\"button3\" value=\"上传\" onclick=\"openWinUpload('TWup.asp?zd=zd" + n + "')\">");
    if (f.edit && !value.empty())
      out.write("<br><applet name=\"ptviewer\" archive=\"ptx.jar\" code=\"ptviewer.class\" width=\"380\" "
                "height=\"310\" id=\"Applet1\"><param name=\"num\" value=\"" + html::attr(value) + "\"></applet>");
  } else if (type == "备注型") {
    out.write("<textarea name=\"zd" + n + "\" id=\"zd" + n + "\" rows=\"5\" cols=\"50\">" + html::text(value) +
              "</textarea>");
  } else if (type == "日期时间型") {
    const bool date = flag(d["bhrq"]), time = flag(d["bhsj"]);
    const std::string s = f.edit ? stored.toText() : "";
    std::string y, mo, dd, h, mi, se;
    if (!s.empty() && date) {
      const long long k = time ? 15 : 7;
      y = vb::len(s) > k ? vb::left(s, vb::len(s) - k) : "";
      mo = fromEnd(s, time ? 14 : 6, 2);
      dd = fromEnd(s, time ? 11 : 3, 2);
    }
    if (!s.empty() && time) {
      h = fromEnd(s, 8, 2);
      mi = fromEnd(s, 5, 2);
      se = fromEnd(s, 2, 2);
    }
    auto part = [&](const char* name, const char* cls, int max, const std::string& v) {
      return std::string("<input type=\"text\" name=\"") + name + n + "\" id=\"" + name + n + "\" class=\"" + cls +
             "\" maxlength=\"" + std::to_string(max) + "\" size=\"" + std::to_string(max) + "\" value=\"" +
             html::attr(v) + "\">";
    };
    if (date)
      out.write(part("zdyear", "yeartext", 4, y) + "年" + part("zdmonth", "monthtext", 2, mo) + "月" +
                part("zdday", "monthtext", 2, dd) + "日&nbsp;&nbsp;");
    if (time)
      out.write(part("zdhour", "monthtext", 2, h) + "时" + part("zdminute", "monthtext", 2, mi) + "分" +
                part("zdsecond", "monthtext", 2, se) + "秒");
  } else if (type == "图片型") {
    const bool fixed = flag(d["xdtp"]);
    if (f.edit && !stored.isNull() && !stored.toText().empty()) {
      const std::string src = "Usr_showpic.asp?CurrentUsrID=" + url::param(f.ctx.request["CurrentUsrID"]) +
                              "&TableType=" + url::param(f.table.type) + "&UsrID=" +
                              url::param(f.ctx.request["UsrID"]) + "&zdmc=" + url::param(vb::mid(d["zdmc"].toText(), 3));
      out.write("<img src=\"" + html::attr(src) + "\" alt=\"如果您看不到该图片,请您点击下面的刷新按钮.\"" +
                (fixed ? " width=\"" + html::attr(d["photowidth"]) + "\" height=\"" + html::attr(d["photoheight"]) + "\""
                       : std::string()) + "><br>");
    }
    out.write("<br>请选择需要上传的图片" +
              (fixed ? html::text(d["photowidth"]) + "*" + html::text(d["photoheight"]) : std::string()) +
              "<input type=\"file\" name=\"zd" + n + "\" id=\"zd" + n + "\" style=\"font-size:10pt;\">");
  } else if (type == "数字型") {
    out.write(textInput(" maxlength=\"20\" class=\"longtext\""));
  } else if (type == "电子邮件型") {
    out.write(textInput(" class=\"longtext\" maxlength=\"" + html::attr(d["zdcd"]) + "\""));
  } else if (type == "逻辑型") {
    std::vector<std::string> choices = vb::split(vb::trim(d["zdqsz"].toText()), "&");
    choices.resize(2);
    const std::string s = stored.toText();
    for (int k = 0; k < 2; ++k) {
      const bool on = f.edit && (k == 0 ? vb::trim(s) == vb::trim(choices[0]) : s == choices[1]);
      out.write(std::string(k == 1 ? "&nbsp;&nbsp;" : "") + "<input type=\"radio\" id=\"zd" + n + "\" name=\"zd" + n +
                "\" value=\"" + html::attr(choices[k]) + "\"" + (on ? " checked" : "") + ">" + html::text(choices[k]));
    }
  } else if (type == "下拉列表型" || type == "省市网点型") {
    writeListCell(f, d, i, stored.toText());
  } else {
    runtime::endPage();  // a definition of no known type ends the form here
  }
}

int writeDefinedFields(Form& f) {
  auto& out = f.ctx.response;
  int i = 0;
  for (const auto& d : fieldDefinitions(f.ctx, f.table.table)) {
    ++i;
    const std::string n = std::to_string(i);
    const std::string zdmc = d["zdmc"].toText();
    // The column the definition names, from the second column on.
    bool found = false;
    for (std::size_t c = 1; c < f.columns.size(); ++c) found = found || f.columns[c] == zdmc;
    if (!found) throw db::DbError(db::kNoSuchField, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
    out.write(std::string("<tr height=\"23\" bgcolor=\"") + (i % 2 ? "#f2f8ff" : "#C2D4E9") +
              "\"><td nowrap>&nbsp;<font color=\"ff6000\">" + html::text(d["XSMC"]) + "</font>" +
              (flag(d["bnwk"]) ? "<font color=\"#ff0000\">&nbsp;*</font>" : "") + "</td><td nowrap>");
    const bool sqlSource = d["cszly"].toText() != "0" &&
                           (d["zdlx"].toText() == "下拉列表型" || d["zdlx"].toText() == "省市网点型");
    const std::pair<const char*, std::string> hidden[] = {
        {"myzdlx", d["zdlx"].toText()}, {"myzdmc", vb::mid(zdmc, 3)}, {"myxsmc", d["XSMC"].toText()},
        {"mybnwk", d["bnwk"].toText()}, {"myzdcd", d["zdcd"].toText()}, {"xdcd", d["xdcd"].toText()},
        // A list's statement stays on the server.
        {"zdqsz", sqlSource ? std::string() : d["zdqsz"].toText()},
        {"mybhrq", d["bhrq"].toText()}, {"mybhsj", d["bhsj"].toText()}, {"yxdx", d["yxdx"].toText()},
        {"xlxl", ""}};
    for (const auto& [prefix, value] : hidden)
      out.write(std::string("<input type=\"hidden\" id=\"") + prefix + n + "\" name=\"" + prefix + n +
                "\" value=\"" + html::attr(value) + "\">");
    writeFieldCell(f, d, i, f.record ? (*f.record)[zdmc] : Value());
    out.write("</td></tr>\r\n");
  }
  return i;
}

void writeEnd(Form& f, int fields) {
  auto& ctx = f.ctx;
  auto& out = ctx.response;
  const std::string& type = f.table.type;
  if (type == "A" || type == "CAR" || type == "MeetingRoom")
    out.write("<tr bgcolor=\"#f2f8ff\"><td align=\"right\"><input type=\"checkbox\" id=\"Workstag\" "
              "name=\"Workstag\" value=\"1\"></td><td>开始进入审批流程</td></tr>\r\n");
  if (type != "S")
    out.write("<tr height=\"30\" bgcolor=\"#f2f8ff\"><td colspan=\"2\">加&nbsp;<font color=\"#ff0000\">*</font>"
              "&nbsp;为必填项</td></tr>\r\n");
  out.write("</table>\r\n");
  if (type == "S") {
    out.write("<br></fieldset><br>\r\n");
    writeAssetOwner(f);
  }
  out.write("<p align=\"right\">");
  for (const auto& [name, value] : std::vector<std::pair<const char*, std::string>>{
           {"CurrentUsrID", ctx.request["CurrentUsrID"].toText()},
           {"addoreditinfo", ctx.request["addoreditinfo"].toText()},
           {"UsrID", ctx.request["UsrID"].toText()},
           {"myzdsm", std::to_string(fields)}})
    out.write(std::string("<input type=\"hidden\" id=\"") + name + "\" name=\"" + name + "\" value=\"" +
              html::attr(value) + "\">");
  out.write("<input type=\"submit\" id=\"submit1\" name=\"submit1\" class=\"buttons02\" value=\"保存\">");
  if (type == "C" || type == "S") {
    if (f.edit)
      out.write("&nbsp;&nbsp;<input type=\"button\" id=\"button2\" name=\"button2\" class=\"buttons02\" "
                "value=\"返回\" onclick=\"history.back()\">");
  } else {
    out.write("<input type=\"button\" id=\"button2\" name=\"button2\" class=\"buttons02\" value=\"刷新\" "
              "onclick=\"window.location.reload()\"><input type=\"button\" id=\"button1\" name=\"button1\" "
              "class=\"buttons02\" value=\"关闭\" onclick=\"parent.window.close()\">&nbsp;");
  }
  out.write("</p>\r\n</form>\r\n</body>\r\n</html>\r\n");
}

void checkRights(runtime::PageContext& ctx, const std::string& type, const std::string& mode) {
  if (type == "C" && !runtime::haspower(ctx, Value(mode == "add" ? "CHKQAA01" : "CHKQAA10"))) runtime::endPage();
  if (type == "S" && !runtime::haspower(ctx, Value("CHKASS01")) && !runtime::haspower(ctx, Value("CHKASS02")))
    runtime::endPage();
  if (type.empty()) runtime::endPage();
}

}  // namespace

void PQusrnewrow::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  const std::string type = ctx.request["TableType"].toText();
  const std::string mode = ctx.request["addoreditinfo"].toText();
  checkRights(ctx, type, mode);
  const std::optional<RecordTable> table = recordTableOf(ctx, type, ctx.request["CurrentUsrID"]);
  if (!table) {
    ctx.response.write(kNoTable);
    runtime::endPage();
  }
  if (table->info && !runtime::haspower(ctx, Value("CHKINF" + std::to_string(table->number)))) {
    ctx.response.write(kNoInfoRight);
    runtime::endPage();
  }
  if (mode != "add" && mode != "edit") throw VbError(vberr::kInvalidCall, "addoreditinfo must be add or edit");
  Form f{ctx, *table, mode == "edit"};
  if (f.edit) {
    const db::Recordset rs = ctx.db().query(
        "SELECT * FROM " + ctx.db().driver().quoteIdent(table->table) + " WHERE " + table->key + " = ?",
        {table->key == "UserName" ? ctx.request["UsrID"] : Value(ctx.request.number("UsrID").value_or(0))});
    if (rs.eof()) throw db::DbError(db::kNoCurrentRecord, "Either BOF or EOF is True, or the current record has been deleted.");
    f.record = rs.row();
    for (int c = 0; c < rs.fieldCount(); ++c) f.columns.push_back(rs.fieldName(c));
    // The list offers an application for changing to its applicant while
    // it waits to be submitted (or was refused); an asset within the
    // user's scope.
    if ((table->application && !mayChangeApplication(ctx, *f.record)) ||
        (type == "S" && !assetInScope(ctx, f.record->operator[]("OAID")))) {
      ctx.response.write(kNotYours);
      runtime::endPage();
    }
  } else {
    f.columns = ctx.db().columnsOf(table->table);
    if (type == "C" || type == "S" || type == "CAR" || type == "MeetingRoom")
      ctx.session.set("CurrentURL", "Usr_NewRow.asp?addoreditinfo=add&UserName=&TableType=" + type);
  }

  auto& out = ctx.response;
  out.write("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
            "<script language=\"javascript\" src=\"PQQUELLIN.js\"></script>\r\n<title>" +
            html::text(title(type, f.edit, false)) + "</title>\r\n</head>\r\n"
            "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\r\n"
            "<script language=\"javascript\" src=\"type.js\"></script>\r\n" + runtime::pickerScriptTag() +
            "\r\n<link rel=\"stylesheet\" href=\"table.css\" type=\"text/css\">\r\n"
            "<STYLE>#testDiv{border:2px outset white;padding:2px;margin:0px;left:30px;z-index:2;width:300px;"
            "height:200px;overflow:hidden;color:#3969a5;background-color:buttonface}#innerNice{border:2px inset "
            "white;padding:8px;width:100%;height:100%;overflow:auto;color:#3969a5;background-color:white}</STYLE>\r\n");
  out.write(kHelpers);
  out.write(fixedChecks(type));
  out.write(kFieldChecks);
  out.write("//-->\r\n</script>\r\n");
  out.write("<body leftmargin=5 topmargin=0 >\r\n<form action=\"Usr_NewRowDo.asp\" enctype=\"multipart/form-data\" "
            "method=\"post\" id=\"formnewrow\" name=\"formnewrow\" onsubmit=\"return IsNotOkNewRecord()\">\r\n");
  if (type == "S")
    out.write("<fieldset align=\"center\" style=\"border:1px solid #6699cc;height:120\"><legend><b>资产信息</b>"
              "</legend><br>\r\n");
  out.write("<table style=\"border-collapse:collapse\" bordercolor=\"#003466\" cellspacing=\"0\" cellpadding=\"1\" "
            "width=\"98%\" align=\"center\" bgcolor=\"#5e9ec2\" border=\"1\">\r\n<tr bgcolor=\"#336699\" "
            "height=\"23\"><td colspan=\"2\"><font color=\"#ffffff\">&nbsp;<img src=\"images/arrow1.gif\">&nbsp;" +
            html::text(title(type, f.edit, true)) + "</font><input type=\"hidden\" id=\"TableType\" "
            "name=\"TableType\" value=\"" + html::attr(type) + "\"></td></tr>\r\n");
  if (type == "C") writeCustomerRows(f);
  if (type == "S") writeAssetRows(f);
  if (type == "CAR" || type == "MeetingRoom") writeApplicationRows(f);
  writeEnd(f, writeDefinedFields(f));
}

}  // namespace lumora::usertables
