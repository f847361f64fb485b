// The approval entry of a saved application: the node of the table's
// process at which it starts waiting, chosen by the nodes' entry conditions
// and the applicant's positions. The stored condition ("zqid = 12 and
// ( department <> 0 )") is read by a small parser, never run as SQL.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "runtime/flows/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::flows {

// One held position: its key and its department.
struct HeldPosition {
  long long zqid = 0;
  long long department = 0;
};

// Whether the condition holds for the position. A condition that does not
// follow the builder's form (comparisons of zqid or department with a
// number by "=" or "<>", joined by and, or and brackets) holds for none; an
// empty one too.
bool entryConditionHolds(std::string_view condition, const HeldPosition& position);

// The positions the account holds: the items of its Duty whose key and
// department name an existing position of that department. Each item is
// compared whole, so "12*3" is not held through "112*3".
std::vector<HeldPosition> heldPositions(PageContext& ctx, const Value& account);

// The entry node of an application of the table (a Usr_Table number, -1
// vehicles, -2 meeting rooms) for the account: the first final node whose
// condition the applicant meets; else, walking back from each final node in
// turn (the disagreement branch before the agreement branch), the first
// node met whose condition fits; else the first start node that fits.
// nullopt when no node admits the applicant. Each node is visited once, so
// a loop in the stored graph ends the walk.
std::optional<long long> entryNode(PageContext& ctx, const Value& table, const Value& account);

}  // namespace lumora::runtime::flows
