// What the lists of help-desk requests share (the own list, the waiting
// list, the query's result): the quick search by subject or number over
// QA_Manage m, and the customer cell that opens the customer's record.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/db/db.h"
#include "platform/value/value.h"
#include "runtime/frame/page.h"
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

// The joins that give each listed request (alias m) the name of its current
// work stage (w.StagName) with the page's rows, not a query a row.
inline constexpr std::string_view kRequestStageJoins =
    "LEFT JOIN QA_Sequence s ON s.QAID = m.CurrentStag LEFT JOIN QA_WorkStag w ON w.QAID = s.WorkStag";

// The state cell of a listed request (CurrentStag, IsDocument, StagName):
// before its flow the button "定义流程" (named `buttonName` unless empty)
// that opens `flowLink`; while it runs its stage as a link to `stageLink`;
// once ended, or when its point or stage has gone, the archive text.
std::string requestStateCell(const db::Row& row, const std::string& flowLink, const std::string& stageLink,
                             std::string_view buttonName = {});

// The requests the account entered (Author), newest first, each with its
// current stage's name: the own lists of staff and of customers.
runtime::search::ListQuery authoredRequests(const Value& author);

// Writes the rows of the page on show by writeRow, then blank rows of
// `columns` cells up to a whole page.
void writeRequestRows(runtime::PageContext& ctx, const runtime::search::Result& result, int columns,
                      const std::function<void(const db::Row&)>& writeRow);

}  // namespace lumora::helpdesk
