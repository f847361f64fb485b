// Who may act on which department and which document folder: the scope
// rules of the department and folder trees, which the position, user and
// catalogue pages test again before they change anything.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "runtime/access/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::access {

// What a page does with the node it names.
enum class Reach {
  Under,  // adds a child below it
  On,     // changes or deletes the node itself
};

// The signed-in user's own department; nullopt when the session holds no
// whole number.
std::optional<long long> ownDepartment(PageContext& ctx);

// The session's own department and every department below it, ascending by
// the tree's walk; empty when the session names no department.
std::vector<long long> ownDepartmentAndBelow(PageContext& ctx);

// Whether the user keeps departments at all: "sa", CHKHRS01 or CHKHRS02.
bool keepsDepartments(PageContext& ctx);
// Whether the user keeps every department: "sa" or CHKHRS01.
bool keepsAllDepartments(PageContext& ctx);
// Whether the department lies in the user's scope. A holder of CHKHRS02
// alone reaches his own department and those below it, adds under any of
// them, and changes or deletes only those strictly below his own.
bool inDepartmentScope(PageContext& ctx, long long department, Reach reach);


// Whether the user administers every folder: "sa" or CHKDOO01.
bool keepsAllFolders(PageContext& ctx);
// The folder keys the CHKDOC codes of the user's positions name, ascending,
// each once; codes whose key is not a whole number are skipped.
std::vector<long long> grantedFolders(PageContext& ctx);
// Of the granted folders, those that exist and have no granted ancestor,
// ascending.
std::vector<long long> topGrantedFolders(PageContext& ctx,
                                         const std::vector<long long>& granted);
// Whether the folder lies in the user's scope: everything for keepsAllFolders;
// otherwise a child may be added under a granted folder or one below it,
// and only a folder strictly below a granted one may be changed or deleted.
bool inFolderScope(PageContext& ctx, long long folder, Reach reach);

}  // namespace lumora::runtime::access
