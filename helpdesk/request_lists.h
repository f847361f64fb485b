// What the lists of help-desk requests share (the own list, the waiting
// list, the query's result): the quick search by subject or number over
// QA_Manage m, and the customer cell that opens the customer's record.
#pragma once

#include <string>
#include <string_view>

#include "platform/value/value.h"
#include "runtime/output/search_bar.h"

namespace lumora::helpdesk {

inline constexpr runtime::search::Field kRequestSearchFields[] = {
    {"ODSubject", "m.ODSubject", runtime::search::Match::Contains},
    {"QANumber", "m.QANumber", runtime::search::Match::Contains}};
inline constexpr runtime::search::KindOption kRequestSearchKinds[] = {{"ODSubject", "主题"}, {"QANumber", "请求编号"}};

// The terms in their first order, a term the result carries already not
// added a second time.
runtime::search::Criteria withoutRepeats(runtime::search::Criteria terms);

// The customer's name and account ("name［account］") as a link that opens
// the customer's record in a window of its own.
std::string customerLink(const Value& name, const Value& account);

}  // namespace lumora::helpdesk
