// What the lists of official documents share (the author's list, the
// waiting list): the quick search by subject or number over OD_Manage m.
// The priority picture of a row is runtime::priorityIcon.
#pragma once

#include <string>
#include <string_view>

#include "runtime/output/record_sheet.h"
#include "runtime/output/search_bar.h"

namespace lumora::documents {

inline constexpr runtime::search::Field kDocumentSearchFields[] = {
    {"ODSubject", "m.ODSubject", runtime::search::Match::Contains},
    {"ODNumber", "m.ODNumber", runtime::search::Match::Contains}};
inline constexpr runtime::search::KindOption kDocumentSearchKinds[] = {{"ODSubject", "主题"}, {"ODNumber", "公文编号"}};

}  // namespace lumora::documents
