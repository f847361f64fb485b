// The path of a plan up the tree, as the progress list, the report search
// and the report display show it above their content.
#pragma once

#include <string>
#include <vector>

#include "runtime/frame/page.h"

namespace lumora::workplan {

struct PathStep {
  long long key;
  std::string name;
};

// The ancestors starting at `parent`, the parent first; the last step holds
// the top plan's ParentID (0 in a sound tree) with an empty name. A loop or
// a chain past the walk limit ends the path where it was noticed.
std::vector<PathStep> ancestors(runtime::PageContext& ctx, long long parent);

// "当前计划：&nbsp;<a ...>所有计划</a>&nbsp;" and one step per ancestor, a
// link to its progress list for a holder of its view right, ending with the
// plan's own name; the plain "所有计划" for 0 or a key that names no plan.
// `shownName` receives the plan's own name ("" when there is none).
std::string currentPlanPath(runtime::PageContext& ctx, long long plan, std::string& shownName);

}  // namespace lumora::workplan
