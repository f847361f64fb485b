// What the lists of official documents share (the author's list, the
// waiting list): the quick search by subject or number over OD_Manage m,
// and the priority picture of a row.
#pragma once

#include <string>
#include <string_view>

#include "runtime/output/search_bar.h"

namespace lumora::documents {

inline constexpr runtime::search::Field kDocumentSearchFields[] = {
    {"ODSubject", "m.ODSubject", runtime::search::Match::Contains},
    {"ODNumber", "m.ODNumber", runtime::search::Match::Contains}};
inline constexpr runtime::search::KindOption kDocumentSearchKinds[] = {{"ODSubject", "主题"}, {"ODNumber", "公文编号"}};

// The picture of priority "A", "B" or "C"; nothing for another value.
std::string priorityIcon(std::string_view degree);

}  // namespace lumora::documents
