// The tree functions of the shared function library: department and
// request-type option lists (their descendant lists are in
// runtime/frame/descendants), the department and people tree, the people
// option list, the document folder trees, and the start-up of the
// tree-view include they rely on. The calling page writes the top
// level itself and calls a function once per top-level node with level 0.
// Every level runs under the standard error handler named after the
// function, so a failure ends that level and its caller goes on; a loop in
// the stored ParentID links is not followed, and a tree deeper than the
// walk limit is reported. Stored names are encoded for where they land.
#pragma once

#include <map>
#include <string_view>
#include <vector>

#include "runtime/frame/page.h"
#include "runtime/output/namespace.h"

namespace lumora::runtime::output {

// Writes the styles and client script of the collapsible trees: a click on
// an Outline element shows or hides its block, pointing colours entries.
// A page carrying another folder's copy passes that copy's name.
void PQtreeviewjsI_init(PageContext& ctx, std::string_view name = "PQtreeviewjsI_init");

// One <OPTION> per department below `parent`, depth first, indented by
// "|--" level + 1 times; the one whose key is `selected` (none: blank) is
// marked selected.
void tabshowdepartmentchild(PageContext& ctx, const Value& parent, const Value& level,
                            const Value& selected);
// Every department read in one statement, for a page that writes the
// options below each of many departments: with the rows handed in, no call
// reads again.
class DepartmentRows {
 public:
  explicit DepartmentRows(PageContext& ctx);
  DepartmentRows(const DepartmentRows&) = delete;
  DepartmentRows& operator=(const DepartmentRows&) = delete;
  // The rows below a key, in key order; they point into rows_.
  const std::map<long long, std::vector<const db::Row*>>& children() const { return children_; }

 private:
  db::Recordset rows_;
  std::map<long long, std::vector<const db::Row*>> children_;
};
void tabshowdepartmentchild(PageContext& ctx, const DepartmentRows& rows, const Value& parent,
                            const Value& level, const Value& selected);
// The same over the request types.
void tabshowreqtypechild(PageContext& ctx, const Value& parent, const Value& level,
                         const Value& selected);

// The active users of the department (links to the short-message window,
// blue when online, gray otherwise), then one collapsible block per
// sub-department, recursively.
void tabshowdepartmentchildandusername(PageContext& ctx, const Value& department, const Value& level);
// The departments and the staff accounts listed under them, read in two
// queries for a whole option list; sub-departments and users by key.
struct UserOptionTree {
  struct Department {
    long long key = 0;
    Value name;
    long long order = 0;
  };
  struct User {
    Value name, address;
  };
  std::map<long long, std::vector<Department>> children;  // by ParentID
  std::map<long long, std::vector<User>> users;           // by DepartMentID
};
UserOptionTree readUserOptionTree(PageContext& ctx);
// The top-level departments (ParentID 0) by OrderNumber, then by key.
std::vector<UserOptionTree::Department> topDepartments(const UserOptionTree& tree);

// One <OPTION> per staff user of the department (value: the user's address
// or "NONE"), then per sub-department its option and its own options. A
// department met again (a loop in the stored tree) is reported there.
void listuser(PageContext& ctx, const Value& department, const Value& level);
void listuser(PageContext& ctx, const UserOptionTree& tree, const Value& department, const Value& level);

// The browsing tree below a folder: its documents when the user holds
// CHKDOS for it, then a block per sub-folder the user may publish in or view.
void tabshowdocumentstructure(PageContext& ctx, const Value& folder, const Value& level);
// The folder picker below a folder: a block with a radio button per
// sub-folder the user may publish in or view, reporting to ClickS.
void showdoctree(PageContext& ctx, const Value& folder, const Value& level);

}  // namespace lumora::runtime::output
