// The delete of a department with everything filed under it: the
// departments below it, the posts of all of them, and the users of all of
// them with their data. Used by the department delete page.
#pragma once

#include "runtime/frame/page.h"

namespace lumora::core::departments {

enum class CascadeResult { Deleted, NoSuchDepartment };

// Deletes the department, every department below it, their posts and their
// users (each through runtime::removeAccount, so "sa" keeps its row and
// its data), in one transaction; the users' files go once it has
// committed. A key that names no department changes nothing, even where
// rows name it as their parent or department. A database failure throws
// after the rollback, with nothing deleted.
CascadeResult deleteDepartmentTree(runtime::PageContext& ctx, long long department);

}  // namespace lumora::core::departments
