// The responsibles of work plans as rows: one OA_Work_PlanUser row per
// account on a plan's UserList (";a;b;"), so that the plans of an account
// are found by index. UserList stays the stored truth, and a reader still
// tests the list; the plan save, the plan deletes and the start-up keep the
// rows equal to it.
#pragma once

#include <string_view>

#include "platform/db/db.h"
#include "runtime/access/namespace.h"

namespace lumora::runtime::access {

// Sets the rows of a plan from its list: each account once, by the
// database's comparison, as the list spells it.
void setPlanUsers(db::Connection& db, long long plan, std::string_view userList);

// Removes the rows of a plan.
void removePlanUsers(db::Connection& db, long long plan);

// Refills every row from the stored plans: the upgrade of a database that
// had none, and plans written outside the save (sample data).
void rebuildPlanUsers(db::Connection& db);

}  // namespace lumora::runtime::access
