// Department and position lists of the account forms.
#include "core/users/account_lists.h"

#include "platform/value/vb.h"
#include "runtime/text/html.h"
#include "runtime/output/trees.h"
#include "platform/value/whole.h"

namespace lumora::core::users {

// Builds the department and position choices of the account forms and checks the position list
// they post back. A position travels as an item such as "12*3*"; positionItem makes it both for
// the options and again in checkedDuty, so the posted text has to match character for character.
// dutyItems splits the comma-joined list for marking as well as for checking. positionsIn supplies
// the rows that positionOptions and allPositionOptions render. The two scripts are consecutive
// pieces of one client function, check().
const std::string_view kAccountChecksScript = R"~(function GoBack() { window.history.back(); }
function check() {
	var f = window.form1;
	var strCharNum = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
	if (f.UserName.value.length == 0) { alert("请填写用户账号"); f.UserName.focus(); return false; }
	if (!IsAccount(f.UserName.value)) {
		alert("用户账号含有非法字符！\n合法字符只能是字母(a-z,A-Z)，数字(0-9)，下划线(_)。");
		f.UserName.focus(); return false;
	}
	if (Str1CharAllInStr2(f.UserPassWord.value, strCharNum) == 0) {
		alert("密码中含有非法字符。"); f.UserPassWord.value = ""; f.UserPassWord.focus(); return false;
	}
	if (newPasswordTooLong(f.UserPassWord)) return false;
	if (f.UserPassWord.value != f.PassWord.value) {
		alert("两次输入的密码不一致,请重新输入!");
		f.UserPassWord.value = ""; f.PassWord.value = ""; f.UserPassWord.focus(); return false;
	}
	if (f.TureName.value.length == 0) { alert("请填写用户姓名"); f.TureName.focus(); return false; }
)~";

// Relies on the variable f declared at the top of kAccountChecksScript and leaves check()
// unclosed, so it works only when written after that script and before the one that ends the
// function.
const std::string_view kPlaceChecksScript = R"~(	if (f.DepartMentID.value.length == 0) { alert("请选择用户所在部门"); f.DepartMentID.focus(); return false; }
	if (f.Duty.value.length == 0) { alert("请选择用户职位"); f.Duty.focus(); return false; }
)~";

std::vector<std::string> dutyItems(std::string_view duty) {
  std::vector<std::string> items;
  // "12*3*, ,15*3*" gives the two items "12*3*" and "15*3*"; an empty list gives no items.
  for (const std::string& part : vb::split(duty, ",")) {
    std::string item = vb::trim(part);
    if (!item.empty()) items.push_back(std::move(item));
  }
  return items;
}

std::string positionItem(const Value& id, const Value& department) {
  return id.toText() + "*" + department.toText() + "*";
}

void writeDepartmentOptions(runtime::PageContext& ctx, bool all, const Value& selected) {
  // Without `all` the list starts at the session's department; a session value that is no whole
  // number is replaced by the key -1.
  const db::Recordset roots =
      all ? ctx.db().query("SELECT DepartMentID, DepartName FROM ZQ_Department"
                           " WHERE ParentID = ? ORDER BY OrderNumber, DepartMentID",
                           {0})
          : ctx.db().query("SELECT DepartMentID, DepartName FROM ZQ_Department WHERE DepartMentID = ?",
                           {whole::read(ctx.session.get("DepartMentID"), whole::kSigned).value_or(-1)});
  // Read once as a number, so the root options and the subtree calls mark by the same key; a
  // selection that is no whole number marks nothing.
  const std::optional<long long> chosen = whole::read(selected, whole::kSigned);
  const runtime::DepartmentRows departments(ctx);  // one read for every root's options
  for (const auto& root : roots) {
    const bool marked = chosen && root["DepartMentID"].toInt64() == *chosen;
    ctx.response.write(std::string(marked ? "<option selected value=\"" : "<option value=\"") +
                       root["DepartMentID"].toText() + "\">" + html::text(root["DepartName"]) +
                       "</option>");
    runtime::tabshowdepartmentchild(ctx, departments, root["DepartMentID"], 0, chosen ? Value(*chosen) : Value());
  }
}

db::Recordset positionsIn(runtime::PageContext& ctx, const DepartmentScope& scope) {
  const runtime::search::Condition c = scope.condition("Department");
  std::string sql = "SELECT ZQID, Department, DutyName FROM ZQ_DutyPower";
  if (!c.sql.empty()) sql += " WHERE " + c.sql;
  return ctx.db().query(sql + " ORDER BY ZQID", c.params);
}

std::string positionOptions(const db::Recordset& positions, const Value& department,
                            std::string_view duty) {
  std::string o;
  if (department.isBlank()) return o;
  const std::vector<std::string> held = dutyItems(duty);
  for (const auto& row : positions) {
    // Departments are compared as text, and a blank department has already returned above with no
    // options at all.
    if (row["Department"].toText() != department.toText()) continue;
    const std::string item = positionItem(row["ZQID"], row["Department"]);
    bool marked = false;
    for (const std::string& h : held) marked = marked || h == item;
    o += std::string(marked ? "<option selected value=\"" : "<option value=\"") + html::attr(item) +
         "\">" + html::text(row["DutyName"]) + "</option>";
  }
  return o;
}

std::string allPositionOptions(const db::Recordset& positions) {
  std::string o;
  for (const auto& row : positions)
    o += "<option value=\"" + html::attr(positionItem(row["ZQID"], row["Department"])) + "\">" +
         html::text(row["DutyName"]) + "</option>";
  return o;
}

std::optional<std::string> checkedDuty(runtime::PageContext& ctx, std::string_view posted,
                                       long long department) {
  std::string out;
  for (const std::string& item : dutyItems(posted)) {
    // The key is the text before the first star: 12 for "12*3*". An item without a star is read
    // whole and then fails the comparison with the rebuilt item below.
    const std::optional<long long> id = whole::read(item.substr(0, item.find('*')), whole::kKey);
    if (!id) return std::nullopt;
    const db::Recordset rs = ctx.db().query(
        "SELECT ZQID FROM ZQ_DutyPower WHERE ZQID = ? AND Department = ?", {*id, department});
    // The query proves that the position belongs to the department; the comparison also refuses
    // altered spellings. With department 3, "12*4*" finds row 12 but differs from the rebuilt
    // "12*3*", so the whole list is refused.
    if (rs.eof() || item != positionItem(rs["ZQID"], Value(department))) return std::nullopt;
    if (!out.empty()) out += ",";
    out += item;
  }
  // An empty post arrives here with an empty string, which is a valid result; callers must tell it
  // apart from nullopt. Repeated items are kept.
  return out;
}

bool isOfferedState(std::string_view state) { return state == "0" || state == "1" || state == "2"; }

}  // namespace lumora::core::users
