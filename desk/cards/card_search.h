// The card search that the card list and the export share: the terms of a
// request (carried and new) and the condition they make on ZQ_AddressList.
#pragma once

#include "runtime/page.h"
#include "runtime/search_bar.h"

namespace lumora::desk::cards {

// The terms of this request: the carried ones for a search in the result,
// then the new term when `kind` is Name, CardClass, Sex, Telphone or Mobile
// (its value the trimmed `CardClass` for CardClass, else `keyword`).
runtime::search::Criteria cardCriteria(const Request& request);

// The AND of the terms. A class that is no whole number matches no card.
runtime::search::Condition cardCondition(const runtime::search::Criteria& terms);

}  // namespace lumora::desk::cards
