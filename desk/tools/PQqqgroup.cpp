// The user-group window: the grouping mode of the tools pane's people list
// (department tree, by department, own groups), and in the own-groups mode
// the user's groups with the member editor of the selected one. The member
// save replaces one own group's members in one transaction.
#include "desk/tools/pages.h"

#include <string>
#include <vector>

#include "desk/tools/group_values.h"
#include "runtime/access/accounts.h"
#include "runtime/frame/personal_settings.h"
#include "runtime/frame/startup.h"
#include "runtime/output/trees.h"
#include "runtime/text/account_lists.h"
#include "runtime/text/crlf.h"
#include "runtime/text/html.h"

namespace lumora::desk::tools {
namespace {

// Stores the chosen mode in position 2, keeping the other nineteen flags;
// the row is written (made when missing) for any non-empty GroupType.
void storeMode(runtime::PageContext& ctx, const std::string& groupType) {
  const Value me = ctx.session.get("UserName");
  std::string flags = runtime::writableSysConfig(runtime::loadPersonalRow(ctx.db(), me));
  if (groupType == "tree") flags = runtime::withSwitch(flags, 2, '0');
  if (groupType == "depart") flags = runtime::withSwitch(flags, 2, '1');
  if (groupType == "user") flags = runtime::withSwitch(flags, 2, '2');
  runtime::savePersonalRow(ctx.db(), me, {{"SysConfig", Value(flags)}});
}

std::string storedMode(runtime::PageContext& ctx) {
  const auto row = runtime::loadPersonalRow(ctx.db(), ctx.session.get("UserName"));
  if (!row) return "0";
  const std::string flags = row->SysConfig.toText();
  return flags.size() < 2 ? std::string() : flags.substr(1, 1);
}

// The posted accounts, each once (accounts compared as everywhere), empty
// items skipped.
std::vector<std::string> postedMembers(std::string_view list) {
  std::vector<std::string> items;
  std::size_t from = 0;
  while (from <= list.size()) {
    const std::size_t end = std::min(list.find(';', from), list.size());
    const std::string item(list.substr(from, end - from));
    bool seen = item.empty();
    for (const std::string& i : items) seen = seen || runtime::sameAccount(i, item);
    if (!seen) items.push_back(item);
    from = end + 1;
  }
  return items;
}

void saveMembers(runtime::PageContext& ctx) {
  const auto& form = ctx.request.form();
  if (form["IsSave"].toText() != "true") return;
  const auto group = ownGroup(ctx, form["GroupID"].toText());
  if (!group) return;
  const std::vector<std::string> posted = postedMembers(form["UserList"].toText());
  auto tx = ctx.db().begin();
  std::vector<std::string> kept;
  for (const auto& row : ctx.db().query("SELECT UserName FROM OA_QQGroupUser WHERE GroupID = ?", {*group})) {
    const std::string member = row["UserName"].toText();
    bool listed = false;
    for (const std::string& p : posted) listed = listed || runtime::sameAccount(p, member);
    if (listed) kept.push_back(member);
    else ctx.db().execute("DELETE FROM OA_QQGroupUser WHERE GroupID = ? AND UserName = ?", {*group, member});
  }
  for (const std::string& p : posted) {
    bool stored = false;
    for (const std::string& k : kept) stored = stored || runtime::sameAccount(p, k);
    if (!stored) ctx.db().execute("INSERT INTO OA_QQGroupUser (GroupID, UserName) VALUES (?, ?)", {*group, p});
  }
  tx.commit();
}

constexpr std::string_view kHead = R"~(<html>
<head>
<title>用户组管理</title>
<meta http-equiv="Content-Type" content="text/html; charset=utf-8">
<link rel="stylesheet" href="main.css" type="text/css">
<link rel="stylesheet" href="style.css" type="text/css" title="style">
<link rel="stylesheet" href="table.css" type="text/css">
<script language="JavaScript" src="type.js"></script>
<style>
.mouse { cursor: pointer }
</style>
<script language="javascript">
function showPane(id, shown) {
	document.getElementById(id).style.display = shown ? "" : "none";
}
function RADGroupType_onchange() {
	var r = document.getElementsByName("groupUser");
	if (r[0].checked) {
		showPane("cust", false); showPane("treegroup", true); showPane("group", false);
		window.location.href = "QQGroup.asp?GroupType=tree";
	} else if (r[1].checked) {
		showPane("cust", false); showPane("treegroup", false); showPane("group", true);
		window.location.href = "QQGroup.asp?GroupType=depart";
	} else {
		showPane("cust", true); showPane("treegroup", false); showPane("group", false);
		window.location.href = "QQGroup.asp?GroupType=user";
	}
}
</script>
</head>
<body topmargin=0 leftmargin=0>
)~";

// The moves between the two lists and the save; the data script after the
// page fills them. An option's account is the text before the first "#".
constexpr std::string_view kEditorScript = R"~(
function addUser(k, value, name) {
	UserArray[1][k] = value;
	UserArray[2][k] = name;
	document.admin.SourceUser.options.add(new Option(name, value));
}
function accountPart(v) {
	var i = v.indexOf("#");
	return i < 0 ? v : v.substring(0, i);
}
function listHolds(list, account) {
	for (var i = 0; i < list.options.length; i++) {
		if (accountPart(list.options[i].value) == account) return true;
	}
	return false;
}
function ChangeDepart() {
	var f = document.admin, chosen = f.DepartMentID.value;
	f.SourceUser.options.length = 0;
	for (var k = 1; k <= TotalCount; k++) {
		var v = UserArray[1][k], i = v.indexOf("#");
		var account = accountPart(v), department = i < 0 ? "" : v.substring(i + 1);
		if ((chosen == department || chosen == "ALL") && !listHolds(f.TargetUser, account))
			f.SourceUser.options.add(new Option(UserArray[2][k], account));
	}
}
function moveOption(option, to, account) {
	if (!listHolds(to, account)) to.options.add(new Option(option.text, account));
}
function doSeleOne() {
	var f = document.admin, i = f.SourceUser.selectedIndex;
	if (i < 0) {
		alert("请选择要增加的用户！");
		return;
	}
	var o = f.SourceUser.options[i];
	moveOption(o, f.TargetUser, accountPart(o.value));
	f.SourceUser.remove(i);
}
function doDeSeleOne() {
	var f = document.admin, i = f.TargetUser.selectedIndex;
	if (i < 0) {
		alert("请选择要删除的用户！");
		return;
	}
	var o = f.TargetUser.options[i];
	moveOption(o, f.SourceUser, o.value);
	f.TargetUser.remove(i);
}
function doSeleAll() {
	var f = document.admin;
	if (f.SourceUser.options.length == 0) return;
	for (var i = 0; i < f.SourceUser.options.length; i++)
		moveOption(f.SourceUser.options[i], f.TargetUser, accountPart(f.SourceUser.options[i].value));
	f.SourceUser.options.length = 0;
}
function doDeSeleAll() {
	var f = document.admin;
	if (f.TargetUser.options.length == 0) return;
	for (var i = 0; i < f.TargetUser.options.length; i++)
		moveOption(f.TargetUser.options[i], f.SourceUser, f.TargetUser.options[i].value);
	f.TargetUser.options.length = 0;
}
)~";

std::string radio(const std::string& mode, std::string_view value, std::string_view label) {
  return "<input type=radio name=groupUser id=groupUser value=" + std::string(value) +
         (mode == value ? " checked" : "") + " onclick=\"RADGroupType_onchange()\">" + std::string(label) + "\n";
}

std::string pane(std::string_view id, bool shown, std::string_view inner) {
  return "<table id=" + std::string(id) + " name=" + std::string(id) + " width=\"100%\" height=\"85%\" cellspacing=5" +
         (shown ? "" : " style=\"display: none\"") + ">" + std::string(inner) + "</table>\n";
}

std::string moveButton(std::string_view label, std::string_view id, std::string_view call, std::string_view title,
                       const std::string& off) {
  return "<input type=button class=buttonsShort value=\"" + std::string(label) + "\" id=" + std::string(id) +
         " name=" + std::string(id) + " onclick=\"" + std::string(call) + "()\" title=\"" + std::string(title) + "\"" +
         off + "><br>\n";
}

}  // namespace

void PQqqgroup::I_init(runtime::PageContext& ctx) {
  runtime::PQdbconnI_init(ctx);
  runtime::PQuploadclassI_init(ctx);
  runtime::PQhtfunctionI_init(ctx);
  ctx.response.setExpires(-1);
  const Value me = ctx.session.get("UserName");
  if (const std::string groupType = ctx.request["GroupType"].toText(); !groupType.empty()) storeMode(ctx, groupType);
  const std::string mode = storedMode(ctx);
  saveMembers(ctx);
  const auto chosen = ownGroup(ctx, ctx.request["ftype"].toText());
  std::string selected = chosen ? std::to_string(*chosen) : "0";

  auto& out = ctx.response;
  std::string o(kHead);
  o += "<table width=\"100%\" height=20 bgcolor=\"#f2f8ff\" style=\"border-bottom: 1px solid #c0d0e0\"><tr>"
       "<td><b><font color=\"#ff6000\">\n" +
       radio(mode, "0", "部门树型结构显示") + radio(mode, "1", "按照部门对用户分类") + radio(mode, "2", "自定义用户组") +
       "</font></b></td>\n<td align=center><input type=button value=\" 关 闭 \" id=button1 name=button1 "
       "class=buttons02 onclick=\"try { opener.location.reload(); } catch (e) {} window.close();\"></td></tr></table>\n";
  o += "<form id=groupSave name=groupSave method=post action=\"\">\n<input type=hidden name=UserList value=\"\">\n"
       "<input type=hidden name=GroupID value=\"\">\n<input type=hidden name=IsSave value=\"true\">\n</form>\n";
  o += pane("treegroup", mode == "0", "<tr><td background=\"images/grouptree.gif\"></td></tr>");
  o += pane("group", mode == "1", "<tr><td background=\"images/group.gif\"></td></tr>");

  // The own-group list; with no explicit choice the first group is selected.
  std::string groups = "<tr><td height=20><b>" + html::text(ctx.session.get("TureName")) + "</b></td></tr>\n";
  int n = 0;
  for (const auto& row : ctx.db().query("SELECT OAID, GroupName FROM OA_QQGroup WHERE " +
                                            runtime::accountIsSql("UserName") + " ORDER BY OrderNumber, OAID",
                                        {me})) {
    const std::string key = row["OAID"].toText();
    if (++n == 1 && selected == "0") selected = key;
    groups += "<tr><td class=mouse width=150 nowrap onclick=\"window.location.href='QQGroup.asp?ftype=" + key + "'\"" +
              (key == selected ? " style=\"background:#08246b; color:#ffffff\"" : "") +
              "><img src=\"image/skin/folder.gif\" width=47 height=17 align=absmiddle>" + html::text(row["GroupName"]) +
              "</td></tr>\n";
  }
  if (n == 0) {
    selected = "0";
    groups += "<tr><td width=150 nowrap><img src=\"image/skin/folder.gif\" width=47 height=17 align=absmiddle>"
              "没有对用户分组</td></tr>\n";
  }
  const std::string off = selected == "0" ? " disabled" : "";
  const std::string open = "window.open('QQGroupInfor.asp?action=";
  const std::string features = "','','width=250,height=110,top=130,left=250')";
  groups += "<tr><td align=center valign=bottom>"
            "<input type=button class=buttonsShort value=\"增加\" id=btnSave name=btnSave onclick=\"" + open +
            "addclass" + features + "\"> <input type=button class=buttonsShort value=\"修改\" id=btnSave name=btnSave "
            "onclick=\"" + open + "editclass&OAID=" + selected + features + "\"" + off +
            "> <input type=button class=buttonsShort value=\"删除\" id=btnSave name=btnSave onclick=\"" + open +
            "delclass&OAID=" + selected + features + "\"" + off + "></td></tr>\n";
  out.write(runtime::crlf(o));

  out.write(runtime::crlf(
      "<form id=admin name=admin method=post action=\"\">\n" +
      std::string("<table id=cust name=cust width=\"100%\" height=\"85%\" cellspacing=5") +
      (mode == "2" ? "" : " style=\"display: none\"") +
      "><tr><td valign=top bgcolor=white><table width=\"100%\" height=\"100%\">\n" + groups +
      "</table></td>\n<td valign=top bgcolor=\"#f3f3f3\" width=\"100%\"><table>\n"
      "<tr><td colspan=3><b><font color=\"#ff6000\">选择用户</font></b></td></tr>\n"
      "<tr><td colspan=3>用户部门 <select id=DepartMentID name=DepartMentID onchange=\"ChangeDepart()\">"
      "<option value=\"ALL\">----所有部门----</option>"));
  // The tree is read once for all top departments, not once for each.
  const runtime::DepartmentRows departments(ctx);
  for (const auto& row : ctx.db().query(
           "SELECT DepartMentID, DepartName FROM ZQ_Department WHERE ParentID = 0 ORDER BY OrderNumber, DepartMentID")) {
    out.write("<option value=\"" + row["DepartMentID"].toText() + "\">" + html::text(row["DepartName"]) + "</option>");
    runtime::tabshowdepartmentchild(ctx, departments, row["DepartMentID"], 0, Value());
  }
  out.write(runtime::crlf(
      "</select></td></tr>\n<tr><td>待选择用户</td><td></td><td>已选择用户</td></tr>\n"
      "<tr><td><select id=SourceUser name=SourceUser size=12 style=\"width: 160px\" ondblclick=\"doSeleOne()\"" + off +
      "></select></td>\n<td align=center>\n" + moveButton(" >> ", "bSAll", "doSeleAll", "选择所有用户", off) +
      moveButton(" > ", "bSone", "doSeleOne", "选择当前用户", off) +
      moveButton(" < ", "bDSone", "doDeSeleOne", "取消当前选定用户", off) +
      moveButton(" << ", "bDSAll", "doDeSeleAll", "取消所有已选定用户", off) +
      "</td>\n<td><select id=TargetUser name=TargetUser size=12 style=\"width: 160px\" ondblclick=\"doDeSeleOne()\"" + off +
      "></select></td></tr>\n<tr><td colspan=3 align=center><input type=button value=\" 确 定 \" class=buttons02 "
      "id=btnSave name=btnSave onclick=\"SaveAndExit()\"" + off + "></td></tr>\n"
      "</table></td></tr></table>\n</form>\n</body>\n</html>\n"));

  // The data script: every account, department key, name and the group key
  // as script strings, so no stored text can leave the script.
  std::string data = "<script language=javascript>\n" + std::string(kEditorScript);
  data += "function SaveAndExit() {\n\tvar t = document.admin.TargetUser, list = [];\n"
          "\tif (t.options.length == 0) {\n\t\talert(\"请选择用户！\");\n\t\treturn;\n\t}\n"
          "\tfor (var i = 0; i < t.options.length; i++) list.push(t.options[i].value);\n"
          "\tdocument.groupSave.GroupID.value = \"" + js::str(selected) + "\";\n"
          "\tdocument.groupSave.UserList.value = list.join(\";\");\n\tdocument.groupSave.submit();\n}\n";
  std::vector<std::string> users;
  for (const auto& row : ctx.db().query(
           "SELECT UserName, TureName, DepartMentID FROM ZQ_UserInfor WHERE " + runtime::standingSql(runtime::Standing::Acts) +
           " AND UserName NOT IN (SELECT m.UserName FROM OA_QQGroupUser m JOIN OA_QQGroup g ON g.OAID = m.GroupID"
           " WHERE " + runtime::accountIsSql("g.UserName") + ") ORDER BY UserName",
           {me}))
    users.push_back("\"" + js::str(row["UserName"]) + "#" + js::str(row["DepartMentID"]) + "\", \"" +
                    js::str(row["TureName"]) + "\"");
  data += "var TotalCount = " + std::to_string(users.size()) + ";\nvar UserArray = [[], [\"\"], [\"\"]];\n";
  for (std::size_t k = 1; k <= users.size(); ++k)
    data += "addUser(" + std::to_string(k) + ", " + users[k - 1] + ");\n";
  if (selected != "0")
    for (const auto& row : ctx.db().query("SELECT m.UserName, u.TureName FROM OA_QQGroupUser m"
                                          " JOIN ZQ_UserInfor u ON u.UserName = m.UserName WHERE m.GroupID = ?"
                                          " ORDER BY m.UserName",
                                          {std::stoll(selected)}))
      data += "document.admin.TargetUser.options.add(new Option(\"" + js::str(row["TureName"]) + "\", \"" +
              js::str(row["UserName"]) + "\"));\n";
  out.write(runtime::crlf(data + "</script>\n"));
}

}  // namespace lumora::desk::tools
