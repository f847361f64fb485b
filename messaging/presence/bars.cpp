// Building the panel's bars and the person forms.
#include "messaging/presence/bars.h"

#include <map>

#include "runtime/access/accounts.h"
#include "runtime/text/html.h"
#include "runtime/frame/personal_settings.h"

namespace lumora::messaging::presence {
namespace {

// The people columns every mode selects; Online is the account's presence
// row, if any (its age does not matter).
constexpr std::string_view kPersonColumns =
    "u.UserName, u.TureName, u.IPAddress, u.faceImg, p.UserName AS Online";

Person personOf(const db::Row& row) {
  Person p;
  p.account = row["UserName"].toText();
  p.name = row["TureName"].toText();
  p.address = row["IPAddress"].toText();
  p.face = row["faceImg"].isNull() || row["faceImg"].toText().empty() ? "1" : row["faceImg"].toText();
  p.online = !row["Online"].isNull() && !row["Online"].toText().empty();
  return p;
}

std::string opener(const Person& p) {
  return "onclick=Javascript:OpenSmallWindows('ShortMsg.asp?TrueName=" + url::param(p.name) +
         "&UserName=" + url::param(p.account) + "') title='账号：" + html::attr(p.account) +
         " IP地址：" + html::attr(p.address);
}

void departmentBars(runtime::PageContext& ctx, Panel& panel) {
  const db::Recordset departments =
      ctx.db().query("SELECT DepartMentID, DepartName FROM ZQ_Department ORDER BY OrderNumber, DepartMentID");
  panel.count = departments.recordCount();
  std::map<std::string, std::vector<Person>> byDepartment;
  for (const auto& row : ctx.db().query(
           "SELECT " + std::string(kPersonColumns) + ", u.DepartMentID AS Dept FROM ZQ_UserInfor u"
           " JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID"
           " LEFT JOIN ZQ_PersonOnLine p ON p.UserName = u.UserName"
           " WHERE " + runtime::standingSql(runtime::Standing::Acts, "u.AccountState") + " ORDER BY u.UserName"))
    byDepartment[row["Dept"].toText()].push_back(personOf(row));
  for (const auto& d : departments)
    panel.bars.push_back({d["DepartName"].toText(), byDepartment[d["DepartMentID"].toText()]});
}

std::vector<Person> activeUsers(runtime::PageContext& ctx, bool outsideGroupsOf, const std::string& owner) {
  std::string sql = "SELECT " + std::string(kPersonColumns) + " FROM ZQ_UserInfor u"
                    " LEFT JOIN ZQ_PersonOnLine p ON p.UserName = u.UserName WHERE " +
                    runtime::standingSql(runtime::Standing::Acts, "u.AccountState");
  std::vector<Value> params;
  if (outsideGroupsOf) {
    sql += " AND u.UserName NOT IN (SELECT m.UserName FROM OA_QQGroupUser m"
           " JOIN OA_QQGroup g ON g.OAID = m.GroupID WHERE g.UserName = ? AND m.UserName IS NOT NULL)";
    params.push_back(owner);
  }
  std::vector<Person> people;
  for (const auto& row : ctx.db().query(sql + " ORDER BY u.UserName", params)) people.push_back(personOf(row));
  return people;
}

void groupBars(runtime::PageContext& ctx, const std::string& account, Panel& panel) {
  const db::Recordset groups = ctx.db().query(
      "SELECT OAID, GroupName FROM OA_QQGroup WHERE UserName = ? ORDER BY OrderNumber, OAID", {account});
  panel.count = groups.recordCount();
  if (panel.count == 0) {
    panel.bars.push_back({"全部用户", activeUsers(ctx, false, account)});
    return;
  }
  // Members of every state; one whose department row is missing drops out.
  std::map<std::string, std::vector<Person>> byGroup;
  for (const auto& row : ctx.db().query(
           "SELECT " + std::string(kPersonColumns) + ", m.GroupID AS GroupKey FROM OA_QQGroupUser m"
           " JOIN OA_QQGroup g ON g.OAID = m.GroupID"
           " JOIN ZQ_UserInfor u ON u.UserName = m.UserName"
           " JOIN ZQ_Department d ON d.DepartMentID = u.DepartMentID"
           " LEFT JOIN ZQ_PersonOnLine p ON p.UserName = u.UserName"
           " WHERE g.UserName = ? ORDER BY u.UserName",
           {account}))
    byGroup[row["GroupKey"].toText()].push_back(personOf(row));
  std::size_t memberships = 0;
  for (const auto& g : groups) {
    std::vector<Person>& members = byGroup[g["OAID"].toText()];
    memberships += members.size();
    panel.bars.push_back({g["GroupName"].toText(), members});
  }
  // Memberships, not people, are weighed against the active users.
  const long long active =
      ctx.db().scalar("SELECT COUNT(*) FROM ZQ_UserInfor WHERE " + runtime::standingSql(runtime::Standing::Acts))
          .toInt64();
  if (static_cast<long long>(memberships) < active)
    panel.bars.push_back({"其他用户", activeUsers(ctx, true, account)});
}

}  // namespace

const std::string_view kOpenSmallWindows = R"~(<script language="javascript">
function OpenSmallWindows(strURL) {
  window.open(strURL, "_blank", "status=no,resizable=0,toolbar=no,menubar=no,scrollbars=no,width=404,height=205,left=200,top=150");
}
</script>
)~";

Grouping groupingOf(runtime::PageContext& ctx, const std::string& account) {
  return runtime::onlineListGrouping(runtime::loadPersonalRow(ctx.db(), account)) == '2' ? Grouping::Groups
                                                                                         : Grouping::Departments;
}

Panel buildPanel(runtime::PageContext& ctx, const std::string& account, Grouping grouping) {
  Panel panel;
  panel.grouping = grouping;
  if (grouping == Grouping::Groups)
    groupBars(ctx, account, panel);
  else
    departmentBars(ctx, panel);
  return panel;
}

std::string personIcon(const Person& p) {
  const std::string face = "' src='image/face/" + html::attr(url::param(p.face)) + ".gif'  border=0   ";
  if (p.online)
    return "<img   style='cursor: pointer'  " + opener(p) + face +
           "class='face' onMouseDown=this.className='face-2' onMouseUp=this.className='face-1'"
           " onMouseOver=this.className='face-1' onMouseOut=this.className='face' >";
  return "<img   style='cursor: pointer'  " + opener(p) + face +
         "class='face-a' onMouseDown=this.className='face-c' onMouseUp=this.className='face-b'"
         " onMouseOver=this.className='face-b' onMouseOut=this.className='face-a' >";
}

std::string personCaption(const Person& p) {
  return "<a style='cursor: pointer'  " + opener(p) + (p.online ? "'><font color=blue>" : "'><font color=gray>") +
         html::text(p.name) + "</font></a>";
}

std::string peopleTable(const Bar& bar) {
  std::string out = "<table width=100%  align=center border=0 cellPadding=1 cellSpacing=0><TBODY>";
  for (const Person& p : bar.people)
    out += "<TR><TD align=middle ><TABLE bgColor=#edf2fc border=1 borderColorDark=#edf2fc   "
           "borderColorLight=#edf2fc cellPadding=0 cellSpacing=0  "
           "onmousedown=this.borderColorLight='#000000';this.borderColorDark='#cccccc' "
           "onmouseout=this.borderColorLight='#edf2fc';this.borderColorDark='#edf2fc'  "
           "onmouseover=this.borderColorLight='#cccccc';this.borderColorDark='#000000'  "
           "onmouseup=this.borderColorLight='#ffffff';this.borderColorDark='#ffffff'> <TBODY> "
           "<TR><TD bgColor=#edf2fc borderColorDark=#edf2fc borderColorLight=#edf2fc align=center>" +
           personIcon(p) + "</TD></TR></TBODY></TABLE></TD></TR><TR><TD align=middle>" + personCaption(p) +
           "</TD></TR><TR><TD height=4></TD></TR>";
  out += "</TBODY></table>";
  return out;
}

}  // namespace lumora::messaging::presence
