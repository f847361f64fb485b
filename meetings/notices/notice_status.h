// The status row of a notice in the organiser's list: who has not read it,
// who has read it without answering, and who has answered, attending or
// not, with the remark.
#pragma once

#include <string>

#include "meetings/meeting_library.h"
#include "platform/db/db.h"

namespace lumora::meetings::notices {

// The inside of the status row's second cell for the notice row: the
// status table with its three group rows. A damaged list (Null, an item
// short of the fields a group reads) throws the subscript error.
std::string statusTable(const db::Row& notice, const Answers& answers, const Names& names);

}  // namespace lumora::meetings::notices
