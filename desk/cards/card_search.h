// The card search that the card list and the export share: the terms of a
// request (carried and new), their text in `searchcondation`, the condition
// they make on ZQ_AddressList, and the class names the two tables show.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "runtime/frame/page.h"
#include "runtime/output/search_bar.h"

namespace lumora::desk::cards {

// The carried terms as the list writes them: "kind:value" pieces joined by
// ";", each value percent-encoded, so ";" and ":" inside a value stay data.
std::string encodeCardTerms(const runtime::search::Criteria& terms);
// The terms of such a text. A piece without ":" or of a kind other than
// Name, CardClass, Sex, Telphone and Mobile is dropped.
runtime::search::Criteria decodeCardTerms(std::string_view text);

// The terms of this request: the carried ones for a search in the result,
// then the new term when `kind` is one of the five kinds (its value the
// trimmed `CardClass` for CardClass, else `keyword`), even when the same
// term is already there.
runtime::search::Criteria cardCriteria(const Request& request);

// The AND of the terms. A class that is no whole number matches no card.
runtime::search::Condition cardCondition(const runtime::search::Criteria& terms);

// The shown class of every card of `cards` that names one, read in one
// query by key alone (whoever keeps the class).
std::map<long long, std::string> classNames(db::Connection& db, const db::Recordset& cards);
// The class cell's text: the class's name, or "未知分类" for a card without
// a class or one whose class is gone.
std::string classNameOf(const std::map<long long, std::string>& names, const Value& cardClass);

}  // namespace lumora::desk::cards
