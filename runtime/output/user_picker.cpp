// The department options of the two-list user picker.
#include "runtime/output/user_picker.h"

#include <algorithm>
#include <set>

#include "runtime/access/accounts.h"
#include "runtime/access/funlist.h"
#include "runtime/frame/boxes.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"
#include "runtime/frame/startup.h"
#include "runtime/output/trees.h"

namespace lumora::runtime::output {
namespace {

// A JSON string; "<", ">" and "&" are escaped too, so the text cannot end
// the script element it stands in.
std::string jsonString(std::string_view raw) {
  static const char* hex = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
      out += "\\u00";
      out += hex[c >> 4];
      out += hex[c & 15];
    } else if (c == 0xE2 && i + 2 < raw.size() && static_cast<unsigned char>(raw[i + 1]) == 0x80 &&
               (static_cast<unsigned char>(raw[i + 2]) == 0xA8 || static_cast<unsigned char>(raw[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(raw[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";  // line ends to script
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

constexpr std::string_view kFill = R"~(var TotalCount = PickerUsers.length;
var UserArray = [[], [""], [""]];
for (var k = 1; k <= TotalCount; k++) {
  UserArray[1][k] = PickerUsers[k - 1][0];
  UserArray[2][k] = PickerUsers[k - 1][1];
  addOption(document.getElementById("SourceUser"), UserArray[1][k], UserArray[2][k]);
}
)~";

constexpr std::string_view kTables = R"~(<table width="100%" border="0"><tr><td align="center">
<table width="350" align="center" bgcolor="#f3f3f3" border="1" bordercolor="#000000" bordercolordark="#ffffff" cellpadding="0" cellspacing="0">
)~";
constexpr std::string_view kDepartmentRow = R"~(<tr><td colspan="3" nowrap>用户部门<select name="DepartMentID" id="DepartMentID" onchange="ChangeDepart()"><option value="ALL">----所有部门----</option>)~";

constexpr std::string_view kBodyEnd = R"~(</select></td></tr>
<tr><td height="30" align="center"><b>待选择用户</b></td>)~";
constexpr std::string_view kListsRow = R"~(<td align="center"><b>已选择用户</b></td></tr>
<tr><td align="center"><select name="SourceUser" id="SourceUser" size="12" style="width: 200px" ondblclick="doSeleOne()"></select></td>
<td valign="middle" align="center">
<input type="button" id="bSAll" name="bSAll" value=" >> " title="选择所有用户" class="buttonsShort" onclick="doSeleAll()"><br>
<input type="button" id="bSone" name="bSone" value=" > " title="选择当前用户" class="buttonsShort" onclick="doSeleOne()"><br>
<input type="button" id="bDSone" name="bDSone" value=" < " title="取消当前选定用户" class="buttonsShort" onclick="doDeSeleOne()"><br>
<input type="button" id="bDSAll" name="bDSAll" value=" << " title="取消所有已选定用户" class="buttonsShort" onclick="doDeSeleAll()">
</td>
<td align="center"><select name="TargetUser" id="TargetUser" size="12" style="width: 200px" ondblclick="doDeSeleOne()"></select></td></tr>
<tr><td height="40" colspan="3" align="left"><font color="red">提示：</font>双击当前项可以添加/删除该项。</td></tr>
<tr><td colspan="3" align="center"><input type="button" id="btnSave" name="btnSave" value="保存" class="buttons02" onclick="SaveAndExit()">
<input type="button" id="btnCancle" name="btnCancle" value="取消" class="buttons02" onclick="pickerClose()"></td></tr>
</table>
</td></tr></table>
</body>
</html>
)~";

constexpr std::string_view kSave = R"~(function SaveAndExit() {
  var chosen = chosenUsers();
  if (!chosen) return;
  window.returnValue = chosen[0] + "$#@&!" + chosen[1];
  pickerClose(window.returnValue);
}
)~";

constexpr std::string_view kPersonHead = R"~(<link rel="stylesheet" href="../style.css" type="text/css" title="style">
<script language="javascript" src="../type.js"></script>
<link rel="stylesheet" href="../table.css" type="text/css">
)~";

constexpr std::string_view kPersonDialog = R"~(</head>
<body topmargin="10" leftmargin="10" bgcolor="#6699cc">
<center>
<table border="0" width="100%"><tr><td align="center" width="100%">
<table align="center" bgcolor="#f3f3f3" border="1" bordercolor="#000000" bordercolordark="#ffffff" cellpadding="0" cellspacing="0">
<tr><td height="20" bgcolor="#336699"><p align="center">&nbsp;<font color="#ffffff">选择发布者</font></p></td></tr>
<tr><td nowrap>员工部门<select name="DepartMentID" id="DepartMentID" onchange="ChangeDepart()"><option value="ALL">----所有部门----</option>)~";

constexpr std::string_view kPersonRest = R"~(</select></td></tr>
<tr><td align="center"><select name="SourceUser" id="SourceUser" size="8" style="width: 200px" ondblclick="SaveAndExit()"></select></td></tr>
<tr><td align="left" height="40"><font color="red">提示：</font>双击可以选择选中员工为发布者。</td></tr>
<tr><td>&nbsp;</td></tr>
<tr><td align="center"><input type="button" id="btnSave" name="btnSave" value="确定" class="buttons02" onclick="SaveAndExit()">
<input type="button" id="btnCancle" name="btnCancle" value="取消" class="buttons02" onclick="pickerClose()"></td></tr>
</table>
</td></tr></table>
</center>
</body>
</html>
)~";

// Written after the document, so that the list exists when it runs. The
// options written at load carry the account "#" the department, those of a
// refill the account alone; both hand back the account.
constexpr std::string_view kPersonScript = R"~(var TotalCount = PickerUsers.length;
var UserArray = [[""], [""], [""]];
function addEntry(value, text) {
  var list = document.getElementById("SourceUser");
  list.options[list.options.length] = new Option(text, value);
}
addEntry("0#0", "不设置发布者");
for (var k = 1; k <= TotalCount; k++) {
  UserArray[1][k] = PickerUsers[k - 1][0];
  UserArray[2][k] = PickerUsers[k - 1][1];
  addEntry(UserArray[1][k], UserArray[2][k]);
}
function ChangeDepart() {
  var list = document.getElementById("SourceUser");
  var dept = document.getElementById("DepartMentID").value;
  while (list.options.length > 0) list.remove(0);
  addEntry("0#0", "不设置发布者");
  for (var k = 1; k <= TotalCount; k++) {
    var item = UserArray[1][k], at = item.indexOf("#");
    if (dept == "ALL" || item.substring(at + 1) == dept) addEntry(item.substring(0, at), UserArray[2][k]);
  }
}
function SaveAndExit() {
  var list = document.getElementById("SourceUser");
  if (list.selectedIndex < 0) { alert("请选择员工！"); return; }
  var entry = list.options[list.selectedIndex];
  window.returnValue = entry.value.split("#")[0] + "-" + entry.text;
  pickerClose(window.returnValue);
}
)~";

}  // namespace

void writePersonPicker(PageContext& ctx) {
  auto& out = ctx.response;
  // A request without a session gets the entry script alone.
  PQdbconnI_init(ctx);
  PQuploadclassI_init(ctx);
  PQhtfunctionI_init(ctx);
  out.write("<html>\n<head>\n<title>选择员工</title>\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n");
  out.setExpires(0);
  out.write(std::string(kPersonHead) + pickerScriptTag(1) + "\n");
  out.write(kPersonDialog);
  writeDepartmentOptions(ctx);
  out.write(kPersonRest);
  std::string json;
  for (const auto& u : ctx.db().query(
           "SELECT UserName, TureName, DepartMentID FROM ZQ_UserInfor WHERE AccountState IN (?, ?) ORDER BY UserName",
           {"1", "2"})) {
    json += json.empty() ? "[" : ",\n";
    json += "[" + jsonString(u["UserName"].toText() + "#" + u["DepartMentID"].toText()) + "," +
            jsonString(u["TureName"].toText()) + "]";
  }
  json += json.empty() ? "[]" : "]";
  out.write("<script language=\"javascript\">\nvar PickerUsers = " + json + ";\n" + std::string(kPersonScript) +
            "</script>\n");
}

void writeMultiUserPicker(PageContext& ctx, const std::vector<PickerUser>& users, PickerLayout layout, int depth) {
  const bool handlers = layout == PickerLayout::Handlers;
  std::string up;
  for (int i = 0; i < depth; ++i) up += "../";
  auto& out = ctx.response;
  out.write("<html><head><title>选择用户</title>\r\n"
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n");
  out.setExpires(0);
  if (handlers)
    out.write("<link rel=\"stylesheet\" href=\"" + up + "style.css\" type=\"text/css\" title=\"style\">\r\n"
              "<script language=\"javascript\" src=\"" + up + "type.js\"></script>\r\n"
              "<link rel=\"stylesheet\" href=\"" + up + "table.css\" type=\"text/css\">\r\n" +
              pickerScriptTag(depth) + "\r\n</head>\r\n");
  else
    out.write("<link rel=\"stylesheet\" href=\"" + up + "style.css\" type=\"text/css\">\r\n"
              "<link rel=\"stylesheet\" href=\"" + up + "table.css\" type=\"text/css\">\r\n"
              "<script language=\"javascript\" src=\"" + up + "type.js\"></script>\r\n" +
              pickerScriptTag(depth) + "\r\n</head>\r\n");
  out.write(handlers ? "<body topmargin=\"10\" rightmargin=\"10\" bgcolor=\"#6699cc\">\r\n"
                     : "<body topmargin=\"10\" leftmargin=\"10\" bgcolor=\"#6699cc\">\r\n");
  out.write(crlf(kTables));
  out.write(handlers ? "<tr><td height=\"20\" colspan=\"3\" bgcolor=\"#336699\"><p align=\"center\">&nbsp;<font "
                       "color=\"#ffffff\">选择用户</font></p></td></tr>\r\n"
                     : "<tr><td height=\"20\" colspan=\"3\" bgcolor=\"#336699\" align=\"center\"><font "
                       "color=\"#ffffff\">选择用户</font></td></tr>\r\n");
  out.write(crlf(kDepartmentRow));
  writeDepartmentOptions(ctx);
  out.write(crlf(kBodyEnd));
  out.write(handlers ? "<td>&nbsp;</td>" : "<td></td>");
  out.write(crlf(kListsRow));
  std::string script = "<script language=\"javascript\">\r\n";
  script += "var TotalCount = " + std::to_string(users.size()) + ";\r\n";
  script += "var UserArray = [[], [\"\"], [\"\"]];\r\n";
  std::size_t k = 0;
  for (const PickerUser& u : users) {
    ++k;
    const std::string item = js::str(u.account + "#" + u.department);
    const std::string name = js::str(u.name);
    script += "UserArray[1][" + std::to_string(k) + "] = \"" + item + "\"; UserArray[2][" + std::to_string(k) +
              "] = \"" + name + "\"; addOption(document.getElementById(\"SourceUser\"), \"" + item + "\", \"" +
              name + "\");\r\n";
  }
  script += crlf(kUserPickerRoutines);
  script += crlf(kSave);
  script += "</script>\r\n";
  out.write(script);
}

namespace {

std::string pickerData(const db::Recordset& users) {
  std::string json;
  for (const auto& u : users) {
    json += json.empty() ? "[" : ",\r\n";
    json += "[" + jsonString(u["UserName"].toText() + "#" + u["DepartMentID"].toText()) + "," +
            jsonString(u["TureName"].toText()) + "]";
  }
  json += json.empty() ? "[]" : "]";
  return "var PickerUsers = " + json + ";\r\n" + std::string(kFill);
}

}  // namespace

std::string userPickerData(PageContext& ctx) {
  return pickerData(ctx.db().query("SELECT UserName, TureName, DepartMentID FROM ZQ_UserInfor WHERE " +
                                   standingSql(Standing::Staff) + " ORDER BY UserName"));
}

std::string userPickerData(PageContext& ctx, std::span<const long long> departments) {
  std::string marks;
  std::vector<Value> params;
  for (const long long d : departments) {
    marks += marks.empty() ? "?" : ", ?";
    params.emplace_back(d);
  }
  if (marks.empty()) return pickerData(db::Recordset());
  return pickerData(ctx.db().query("SELECT UserName, TureName, DepartMentID FROM ZQ_UserInfor WHERE " +
                                       standingSql(Standing::Staff) + " AND DepartMentID IN (" + marks + ")"
                                       " ORDER BY UserName",
                                   params));
}

void writeDepartmentOptions(PageContext& ctx) {
  const DepartmentRows departments(ctx);  // one read for every root's options
  for (const auto& root : ctx.db().query(
           "SELECT DepartMentID, DepartName FROM ZQ_Department WHERE ParentID = ? ORDER BY OrderNumber, DepartMentID", {0})) {
    ctx.response.write("<option value=\"" + html::attr(root["DepartMentID"]) + "\">" +
                       html::text(root["DepartName"]) + "</option>");
    tabshowdepartmentchild(ctx, departments, root["DepartMentID"], 0, Value());
  }
}

void writeDepartmentOptions(PageContext& ctx, long long top) {
  for (const auto& root : ctx.db().query(
           "SELECT DepartMentID, DepartName FROM ZQ_Department WHERE DepartMentID = ?", {top})) {
    ctx.response.write("<option value=\"" + html::attr(root["DepartMentID"]) + "\">" +
                       html::text(root["DepartName"]) + "</option>");
    tabshowdepartmentchild(ctx, root["DepartMentID"], 0, Value());
  }
}

namespace {

// The position keys a Duty list names: the text of each item (blanks at
// its ends ignored) before its first "*".
std::set<std::string> positionsNamed(const std::string& duty) {
  std::set<std::string> keys;
  std::size_t from = 0;
  while (from <= duty.size()) {
    const std::size_t comma = std::min(duty.find(',', from), duty.size());
    std::string_view item(duty.data() + from, comma - from);
    from = comma + 1;
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    const std::size_t star = item.find('*');
    if (star != std::string_view::npos) keys.emplace(item.substr(0, star));
  }
  return keys;
}

}  // namespace

std::vector<PickerUser> rightHolderCandidates(db::Connection& db, std::string_view right) {
  std::vector<std::string> positions;
  for (const auto& p : db.query("SELECT ZQID, FunList FROM ZQ_DutyPower WHERE FunList LIKE ? ORDER BY ZQID",
                                {"%" + std::string(right) + "*%"}))
    if (funlist::contains(p["FunList"].toText(), right)) positions.push_back(p["ZQID"].toText());
  // Only active accounts: a work-point save keeps no other.
  struct Staff {
    PickerUser user;
    std::set<std::string> positions;
  };
  std::vector<Staff> staff;
  if (!positions.empty())
    for (const auto& u : db.query("SELECT UserName, TureName, DepartMentID, Duty FROM ZQ_UserInfor WHERE " +
                                  standingSql(Standing::Acts) + " ORDER BY UserName"))
      staff.push_back({{u["UserName"].toText(), u["DepartMentID"].toText(), u["TureName"].toText()},
                       positionsNamed(u["Duty"].toText())});
  std::vector<PickerUser> users;
  std::set<std::string> listed;
  for (const std::string& position : positions)
    for (const Staff& s : staff)
      if (s.positions.count(position) && listed.insert(s.user.account + "#" + s.user.department).second)
        users.push_back(s.user);
  return users;
}

}  // namespace lumora::runtime::output
