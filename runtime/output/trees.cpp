// Department and request-type option lists, and the department and people
// tree. Siblings come in key order; each list reads its tree whole.
#include "runtime/output/trees.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "runtime/access/accounts.h"
#include "runtime/frame/descendants.h"
#include "runtime/frame/helpers.h"
#include "runtime/text/html.h"
#include "runtime/output/tree_markup.h"
#include "runtime/frame/tree_walk.h"
#include "platform/value/value.h"

namespace lumora::runtime::output {
namespace {

// The rows of a stored tree by their parent, each parent's in key order
// (the order the per-parent lookup gave).
using ChildRows = std::map<long long, std::vector<const db::Row*>>;

void writeOptions(PageContext& ctx, const StoredTree& tree, const ChildRows& children, TreeWalk& walk,
                  long long parent, long long level, int depth, std::int32_t selected) {
  guard(ctx, tree.writerName, [&] {
    walk.checkDepth(depth);
    const auto found = children.find(parent);
    if (found == children.end()) return;
    for (const db::Row* row : found->second) {
      const Value& key = (*row)[tree.keyColumn];
      if (!walk.reach(key.toInt64())) continue;
      const bool chosen = key.toInt32() == selected;
      ctx.response.write(std::string(chosen ? "<OPTION selected value=" : "<OPTION value=") +
                         key.toText() + ">" + stringcount(ctx, "|--", level) +
                         html::text((*row)[tree.nameColumn]) + "</OPTION>");
      writeOptions(ctx, tree, children, walk, key.toInt64(), level + 1, depth + 1, selected);
    }
  });
}

ChildRows byParent(const db::Recordset& rows) {
  ChildRows children;
  for (const db::Row& row : rows)
    if (!row["ParentID"].isNull()) children[row["ParentID"].toInt64()].push_back(&row);
  return children;
}

// `children` null: the tree is read here, inside the routine's guard.
void tabshowchild(PageContext& ctx, const StoredTree& tree, const ChildRows* children, const Value& parent,
                  const Value& level, const Value& selected) {
  walkFrom(ctx, tree.writerName, parent, [&](TreeWalk& walk, long long from) {
    // A page without a current value may pass an empty request value.
    const std::int32_t chosen = selected.isBlank() ? 0 : selected.toInt32();
    if (children) {
      writeOptions(ctx, tree, *children, walk, from, wholeNumber(level), 1, chosen);
      return;
    }
    const db::Recordset rows = ctx.db().query(tree.wholeTreeSql);
    writeOptions(ctx, tree, byParent(rows), walk, from, wholeNumber(level), 1, chosen);
  });
}

// The opening lines of a department's collapsible block.
void writeDepartmentFolder(PageContext& ctx, const std::string& indent, const std::string& key,
                           const Value& name) {
  ctx.response.write(outlineFolderPicture(indent, key));
  ctx.response.write("<A class=Outline id=Out" + key + "t>" + html::text(name) + "</a></nobr><br>");
  ctx.response.write(outlineBlockStart(key));
}

// The people tree's rows, read once: departments by parent in key order,
// acting staff by department in account order, each with whether a
// presence row names them (one statement, not one per person).
struct PeopleRows {
  db::Recordset departments, users;
  ChildRows children, usersOf;
};

PeopleRows readPeopleRows(PageContext& ctx) {
  PeopleRows t;
  t.departments = ctx.db().query(kDepartmentTree.wholeTreeSql);
  t.users = ctx.db().query(
      "SELECT u.UserName, u.TureName, u.IPAddress, u.DepartMentID,"
      " CASE WHEN EXISTS (SELECT 1 FROM ZQ_PersonOnLine p WHERE p.UserName = u.UserName)"
      " THEN 1 ELSE 0 END AS Online"
      " FROM ZQ_UserInfor u"
      " WHERE u.DepartMentID IS NOT NULL AND " + standingSql(Standing::Acts, "u.AccountState") +
      " ORDER BY u.DepartMentID, u.UserName");
  for (const db::Row& row : t.departments)
    if (!row["ParentID"].isNull()) t.children[row["ParentID"].toInt64()].push_back(&row);
  for (const db::Row& row : t.users) t.usersOf[row["DepartMentID"].toInt64()].push_back(&row);
  return t;
}

void writePeopleUser(PageContext& ctx, const std::string& indent, const db::Row& user) {
  const Value& account = user["UserName"];
  const Value& name = user["TureName"];
  const bool online = user["Online"].toInt64() != 0;
  // The address goes into an unquoted attribute and a script string:
  // URL-encoded it holds neither blanks nor quotes, and ShortMsg.asp
  // receives the names as stored.
  std::string line = "<nobr>" + indent +
                     "<img align=middle src='images/tree_Dot.gif'>&nbsp;<A class=Topic id='Top" +
                     html::attr(account) +
                     "'   style='cursor: hand'  onclick=Javascript:OpenSmallWindows('ShortMsg.asp?TrueName=" +
                     url::param(name) + "&UserName=" + url::param(account) + "') title='账号：" +
                     html::attr(account) + " IP地址：" + html::attr(user["IPAddress"]);
  if (online)
    line += "' ><font color=blue>" + html::text(name) + "</font></a></nobr><BR>";
  else
    line += "'><font color=gray>" + html::text(name) + "</a></nobr><BR>";
  ctx.response.write(line);
}

void writePeople(PageContext& ctx, const PeopleRows& rows, TreeWalk& walk, long long department,
                 long long level, int depth) {
  guard(ctx, "tabshowdepartmentchildandusername", [&] {
    walk.checkDepth(depth);
    const std::string indent = stringcount(ctx, "<img src='images/blank.gif'>", level);
    if (const auto users = rows.usersOf.find(department); users != rows.usersOf.end())
      for (const db::Row* user : users->second) writePeopleUser(ctx, indent, *user);
    const auto found = rows.children.find(department);
    if (found == rows.children.end()) return;
    for (const db::Row* row : found->second) {
      const long long key = (*row)["DepartMentID"].toInt64();
      if (!walk.reach(key)) continue;
      writeDepartmentFolder(ctx, indent, std::to_string(key), (*row)["DepartName"]);
      writePeople(ctx, rows, walk, key, level + 1, depth + 1);
      ctx.response.write("</div>");
    }
  });
}

void writeUserOptions(PageContext& ctx, const UserOptionTree& tree, TreeWalk& walk, long long department,
                      long long level, int depth) {
  guard(ctx, "listuser", [&] {
    walk.checkDepth(depth);
    const std::string indent = stringcount(ctx, "|&nbsp;&nbsp;", level);
    if (const auto it = tree.users.find(department); it != tree.users.end()) {
      for (const UserOptionTree::User& user : it->second) {
        const std::string value = user.address.isBlank() ? std::string("NONE") : html::attr(user.address);
        ctx.response.write("<OPTION VALUE='" + value + "'>" + indent + "*" + html::text(user.name) +
                           "</OPTION> ");
      }
    }
    const auto it = tree.children.find(department);
    if (it == tree.children.end()) return;
    for (const UserOptionTree::Department& d : it->second) {
      // The old walk recursed into a loop until the stack gave out.
      if (!walk.reach(d.key)) throw VbError(28, "Out of stack space");
      ctx.response.write("<OPTION value='NONE'>" + indent + html::text(d.name) + "</OPTION>");
      writeUserOptions(ctx, tree, walk, d.key, level + 1, depth + 1);
    }
  });
}

}  // namespace

void tabshowdepartmentchild(PageContext& ctx, const Value& parent, const Value& level,
                            const Value& selected) {
  tabshowchild(ctx, kDepartmentTree, nullptr, parent, level, selected);
}

DepartmentRows::DepartmentRows(PageContext& ctx)
    : rows_(ctx.db().query(kDepartmentTree.wholeTreeSql)), children_(byParent(rows_)) {}

void tabshowdepartmentchild(PageContext& ctx, const DepartmentRows& rows, const Value& parent,
                            const Value& level, const Value& selected) {
  tabshowchild(ctx, kDepartmentTree, &rows.children(), parent, level, selected);
}

void tabshowreqtypechild(PageContext& ctx, const Value& parent, const Value& level,
                         const Value& selected) {
  tabshowchild(ctx, kRequestTypeTree, nullptr, parent, level, selected);
}

void tabshowdepartmentchildandusername(PageContext& ctx, const Value& department, const Value& level) {
  walkFrom(ctx, "tabshowdepartmentchildandusername", department, [&](TreeWalk& walk, long long from) {
    const PeopleRows rows = readPeopleRows(ctx);
    writePeople(ctx, rows, walk, from, wholeNumber(level), 1);
  });
}

UserOptionTree readUserOptionTree(PageContext& ctx) {
  UserOptionTree tree;
  for (const auto& row : ctx.db().query(
           "SELECT DepartMentID, DepartName, ParentID, OrderNumber FROM ZQ_Department ORDER BY DepartMentID")) {
    const Value& parent = row["ParentID"];
    if (parent.isNull()) continue;
    const Value& order = row["OrderNumber"];
    tree.children[parent.toInt64()].push_back(
        {row["DepartMentID"].toInt64(), row["DepartName"], order.isBlank() ? 0 : order.toInt64()});
  }
  for (const auto& row : ctx.db().query(
           "SELECT DepartMentID, TureName, IPAddress FROM ZQ_UserInfor WHERE DepartMentID IS NOT NULL AND " +
           standingSql(Standing::Staff) + " ORDER BY DepartMentID, UserName"))
    tree.users[row["DepartMentID"].toInt64()].push_back({row["TureName"], row["IPAddress"]});
  return tree;
}

std::vector<UserOptionTree::Department> topDepartments(const UserOptionTree& tree) {
  const auto it = tree.children.find(0);
  if (it == tree.children.end()) return {};
  std::vector<UserOptionTree::Department> top = it->second;
  std::stable_sort(top.begin(), top.end(), [](const auto& a, const auto& b) {
    return a.order < b.order;
  });
  return top;
}

void listuser(PageContext& ctx, const Value& department, const Value& level) {
  guard(ctx, "listuser", [&] {
    const UserOptionTree tree = readUserOptionTree(ctx);
    listuser(ctx, tree, department, level);
  });
}

void listuser(PageContext& ctx, const UserOptionTree& tree, const Value& department, const Value& level) {
  walkFrom(ctx, "listuser", department, [&](TreeWalk& walk, long long from) {
    writeUserOptions(ctx, tree, walk, from, wholeNumber(level), 1);
  });
}

}  // namespace lumora::runtime::output
