// The transfer and application work lists (finance, managers, storekeepers):
// one list over the bills of kinds "3" and "5" that the role works on,
// newest first, sixteen a page, each row linking to the page that works the
// bill. They answer a user who keeps a store room or holds a materials
// right.
#pragma once

#include <string_view>

#include "runtime/frame/page.h"

namespace lumora::materials::rooms {

enum class WorkRole { Finance, Manager, Keeper };

// The whole page of the role's list (the start-ups have run).
void writeWorkList(runtime::PageContext& ctx, WorkRole role, std::string_view address);

}  // namespace lumora::materials::rooms
