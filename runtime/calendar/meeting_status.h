// The participant list of a meeting notice (OA_MeetingReg.CanYuRen): items
// separated by "*", fields by "-", the account first, then the read,
// answered and third flags. Used by the meeting pages that show a notice
// and save an answer.
#pragma once

#include <string>

#include "runtime/calendar/namespace.h"
#include "runtime/frame/page.h"

namespace lumora::runtime::calendar {

// Field `index` of the first item whose account is exactly `user`; "" when
// the meeting, the list or the item is missing. A failure (an id that is no
// number, a Null list, an index past the item's fields) is reported under
// "getmeetingstatus" and gives "".
std::string getmeetingstatus(PageContext& ctx, const Value& meetingId, const Value& user,
                             const Value& index);

}  // namespace lumora::runtime::calendar
